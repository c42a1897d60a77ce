#include "register/RegisterRows.h"

#include "register/RegisterMoneyText.h"

#include "base/Clock.h"
#include "base/FailureLog.h"
#include "base/localizations.h"
#include "data/AccountType.h"
#include "data/ModYearSplit.h"
#include "data/PayeeInfo.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace RegisterRows {

namespace {

// The columns a row is built from, by position.
// The last one is the date's storage class as SQLite orders it, for merging.
const QString kFields = QStringLiteral(
    "ID, TransactionAttachedTo, AccountFrom, AccountTo, Payee, DateCreated, Amount, ExchangeRate, Currency, "
    "Reconciled, CheckNumber, CASE typeof(DateCreated) WHEN 'null' THEN 0 WHEN 'integer' THEN 1 "
    "WHEN 'real' THEN 1 WHEN 'text' THEN 3 ELSE 4 END");
enum Field { FID, FAttached, FFrom, FTo, FPayee, FDate, FAmount, FRate, FCurrency, FReconciled, FCheck, FDateClass };
// Only what orders the rows: read from the two indexes alone, without
// reaching the rows themselves.
const QString kOrderFields = QStringLiteral(
    "ID, DateCreated, CASE typeof(DateCreated) WHEN 'null' THEN 0 WHEN 'integer' THEN 1 "
    "WHEN 'real' THEN 1 WHEN 'text' THEN 3 ELSE 4 END");
// Where a cursor's statements hold the columns that order them.
struct OrderColumns {
    int id;
    int date;
    int dateClass;
};
constexpr OrderColumns kRowOrder{FID, FDate, FDateClass};
constexpr OrderColumns kOrderOnly{0, 1, 2};

// The rows of a load in the register's order. An account's rows come as two
// halves, those it receives and those it only gives, each in date and ID
// order from its own index; merging them gives the first rows at once, where
// one query over both sides would have SQLite sort the whole account first.
class RowCursor {
public:
    RowCursor(db::Statement received, db::Statement given, bool newestFirst, OrderColumns columns)
        : columns_(columns), newestFirst_(newestFirst) {
        halves_.push_back({std::move(received)});
        halves_.push_back({std::move(given)});
    }

    bool step() {
        if (!started_) {
            started_ = true;
            for (Half& h : halves_)
                h.live = h.st.step();
        } else if (current_ >= 0) {
            Half& h = halves_[size_t(current_)];
            h.live = h.st.step();
        }
        current_ = -1;
        for (int i = 0; i < int(halves_.size()); ++i) {
            if (!halves_[size_t(i)].live)
                continue;
            if (current_ < 0 || before(halves_[size_t(i)].st, halves_[size_t(current_)].st))
                current_ = i;
        }
        return current_ >= 0;
    }
    const db::Statement& row() const { return halves_[size_t(current_)].st; }

private:
    struct Half {
        db::Statement st;
        bool live = false;
    };
    // Whether a comes before b in the register's order: by date as SQLite
    // orders it (storage class, then value; text byte by byte), then by ID.
    bool before(const db::Statement& a, const db::Statement& b) const {
        const OrderColumns& k = columns_;
        int order = compare(a.intValue(k.dateClass), b.intValue(k.dateClass));
        if (order == 0) {
            const int storage = int(a.intValue(k.dateClass));
            if (storage == 1)
                order = compare(a.doubleValue(k.date), b.doubleValue(k.date));
            else if (storage != 0) {
                const QByteArray x = a.blobValue(k.date);
                const QByteArray y = b.blobValue(k.date);
                order = x < y ? -1 : (y < x ? 1 : 0);
            }
        }
        if (order == 0)
            order = compare(a.intValue(k.id), b.intValue(k.id));
        return newestFirst_ ? order > 0 : order < 0;
    }
    template <typename T>
    static int compare(T x, T y) {
        return x < y ? -1 : (y < x ? 1 : 0);
    }

    std::vector<Half> halves_;
    OrderColumns columns_;
    bool newestFirst_ = false;
    bool started_ = false;
    int current_ = -1;
};

struct Account {
    QString name;
    int type = -1;
};

// What one load reads once and keeps: names and types of the accounts and
// people met, and the currency table copied in.
class LoadCache {
public:
    LoadCache(db::Database& db, const LoadInputs& in) : db_(db), table_(in.currencies) {}

    const Account& account(qint64 id) {
        auto it = accounts_.find(id);
        if (it != accounts_.end())
            return *it;
        Account a;
        try {
            auto st = db_.prepare(QStringLiteral("SELECT Name, Type FROM Dorivori WHERE ID = ?"));
            st.bindInt(1, id);
            if (st.step()) {
                a.name = st.textValue(0);
                a.type = int(st.intValue(1));
            }
        } catch (const db::DatabaseError& e) {
            FailureLog::swallowed(lcData(), "RegisterRows::account", e);
            failed_ = true;
        }
        return *accounts_.insert(id, a);
    }

    QString person(qint64 id) {
        auto it = people_.find(id);
        if (it != people_.end())
            return *it;
        QString name;
        if (id != 0) {
            try {
                name = PayeeInfo::ReadName(db_, id);
            } catch (const db::DatabaseError& e) {
                FailureLog::swallowed(lcData(), "RegisterRows::person", e);
                failed_ = true;
            }
        }
        return *people_.insert(id, name);
    }

    // Whether a split part's head touches the account; a head that is gone
    // does not, so the part shows on its own row. One that could not be read
    // fails the load rather than put the part on a row of its own.
    bool headTouches(qint64 head, qint64 account) {
        try {
            auto st = db_.prepare(QStringLiteral("SELECT AccountTo, AccountFrom FROM Transactions WHERE ID = ?"));
            st.bindInt(1, head);
            if (st.step())
                return st.intValue(0) == account || st.intValue(1) == account;
        } catch (const db::DatabaseError& e) {
            FailureLog::swallowed(lcData(), "RegisterRows::headTouches", e);
            failed_ = true;
        }
        return false;
    }

    // A look-up failed: its row would show a name or an account missing.
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

    double converted(double amount, const QString& currency, double rate, const QString& target) {
        return table_.rowtotalincurrency(amount, currency, rate, target);
    }
    QString label(const QString& currency) {
        auto it = labels_.constFind(currency);
        if (it == labels_.constEnd())
            it = labels_.insert(currency, table_.getcurrencydescriptivestring(currency));
        return *it;
    }

private:
    db::Database& db_;
    CurrencyTable table_;
    QHash<qint64, Account> accounts_;
    QHash<qint64, QString> people_;
    QHash<QString, QString> labels_;  // the same few currencies on every row
    bool failed_ = false;
};

}  // namespace

int displayOrder(qint64 stored) { return stored == 0 ? 0 : 1; }

LoadInputs CurrentInputs(qint64 account, int accountType) {
    LoadInputs in;
    in.account = account;
    in.accountType = accountType;
    in.displayOrder = displayOrder(ModPrefs::DisplayOrder);
    in.fiscalYear = ModYearSplit::CurrentSelectedFiscalYear;
    in.colors = ModPrefs::CurrentColors();
    in.currencies = ModCurrency::snapshot();
    in.now = Clock::now();
    return in;
}

QString amountText(double amount) {
    return Formatters::formatmoney(ModDataDoers::cstb(amount, false), false, false, QString());
}

namespace {
AmountCells amountCells(int accountType, bool toSide, double amount, double converted, bool currenciesEnabled,
                        const RegisterMoneyText& money) {
    AmountCells out;
    const bool positive = amount >= 0;
    auto put = [&](std::optional<QString>& text, QVariant& tag, double sign) {
        text = money(sign * amount + 0.0);  // never "-.00"
        if (currenciesEnabled)
            tag = sign * converted;
    };
    switch (accountType) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 8:
    case 9: {
        // Money coming in goes to column 7 for the first group, to column 5
        // for liabilities and equity.
        const bool bankRule = accountType <= 2 || accountType == 7;
        const bool intoAccount = toSide == positive;  // To with a >= 0, or From with a < 0
        const double sign = positive ? 1.0 : -1.0;
        const bool inSeven = bankRule ? intoAccount : !intoAccount;
        if (inSeven) {
            put(out.seven, out.sevenTag, sign);
            out.five = QString();
        } else {
            put(out.five, out.fiveTag, sign);
            out.seven = QString();
        }
        out.payment = !intoAccount;
        break;
    }
    case 3:
    case 6:
        put(out.five, out.fiveTag, toSide ? -1.0 : 1.0);
        out.payment = toSide == positive;
        break;
    case 4:
    case 5:
        put(out.five, out.fiveTag, toSide ? 1.0 : -1.0);
        out.payment = toSide == positive;
        break;
    default:
        break;
    }
    return out;
}
}  // namespace

AmountCells amountColumns(int accountType, bool toSide, double amount, double converted, bool currenciesEnabled) {
    return amountCells(accountType, toSide, amount, converted, currenciesEnabled, RegisterMoneyText());
}

namespace {

// A row as read from the file, kept small: a load of a whole account holds
// all of its rows at once while it reads them in the file's order.
struct StoredRow {
    qint64 id = 0;
    qint64 attached = 0;
    qint64 from = 0;
    qint64 to = 0;
    qint64 payee = 0;
    qint64 check = 0;
    double amount = 0;
    double rate = 0;
    qint32 date = 0;      // in the load's dates
    qint32 currency = 0;  // in the load's currency codes
    bool reconciled = false;
};

// The few distinct texts many rows share, each kept once.
class SharedTexts {
public:
    qint32 of(const QString& text) {
        auto it = index_.constFind(text);
        if (it == index_.constEnd()) {
            it = index_.insert(text, qint32(texts_.size()));
            texts_.push_back(text);
        }
        return *it;
    }
    const QString& text(qint32 at) const { return texts_[size_t(at)]; }

private:
    QHash<QString, qint32> index_;
    std::vector<QString> texts_;
};

// The rows a screen shows first are read in the register's order and handed
// on at once; the rest are read in the order they lie in the file.
constexpr int kRowsReadInOrder = 200;

}  // namespace

qint64 DoActualAccountLoad(db::Database& db, const LoadInputs& in, qint64 transactionID, RowSink& sink,
                           const std::function<bool()>& cancelled) {
    LoadCache cache(db, in);
    // The look-ups of a row's names swallow their failures; the watch sees
    // the failed reads behind them, the cache those of any other reason.
    const db::ReadWatch watch(db);
    const RegisterMoneyText money;
    const qint64 account = in.account;
    QString registerCurrency;
    try {
        registerCurrency = db.scalar(QStringLiteral("SELECT Currency FROM Dorivori WHERE ID = ?"), {account}).toString();
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "RegisterRows::DoActualAccountLoad", e);
        cache.fail();
    }
    const QDateTime todayAtOne(in.now.date(), QTime(1, 0, 0));
    const bool currencies = in.currencies.enablecurrencies;
    const QString splitLabel = QStringLiteral("[") + localizations::getlocalstring(QStringLiteral("split")) +
                               QStringLiteral("]");

    const QString select = QStringLiteral("SELECT ") + kFields + QStringLiteral(" FROM Transactions WHERE ");
    const bool newestFirst = in.displayOrder != 0;
    // The account's rows in the register's order, reading the given fields.
    auto openRows = [&](const QString& fields, OrderColumns columns) {
        QString year;
        QVariantList yearParams;
        if (in.fiscalYear > 0) {
            year = QStringLiteral(" AND FiscalYear = ?");
            yearParams << in.fiscalYear;
        }
        const QString from = QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM Transactions WHERE ");
        const QString order = newestFirst ? QStringLiteral(" ORDER BY DateCreated DESC, ID DESC")
                                          : QStringLiteral(" ORDER BY DateCreated, ID");
        auto received = db.prepare(from + QStringLiteral("AccountTo = ?") + year + order);
        received.bindAll(QVariantList{account} + yearParams);
        // A transfer from the account to itself is one row, on the receiving side.
        auto given = db.prepare(from + QStringLiteral("AccountFrom = ? AND AccountTo IS NOT ?") + year + order);
        given.bindAll(QVariantList{account, account} + yearParams);
        return RowCursor(std::move(received), std::move(given), newestFirst, columns);
    };

    // Rows share dates: reading one as local time and writing its short form
    // cost more than the rest of a row, so each is done once per load.
    SharedTexts dates;
    std::vector<QDateTime> moments;  // by date
    SharedTexts rowCurrencies;
    QHash<QDate, QString> shortDates;
    const auto shortDateOf = [&](const QDate& day) {
        auto it = shortDates.constFind(day);
        if (it == shortDates.constEnd())
            it = shortDates.insert(day, DateHelper::shortDateText(day));
        return *it;
    };
    const auto stored = [&](const db::Statement& st) {
        StoredRow r;
        r.id = st.intValue(FID);
        r.attached = st.intValue(FAttached);
        r.from = st.intValue(FFrom);
        r.to = st.intValue(FTo);
        r.payee = st.intValue(FPayee);
        r.check = st.intValue(FCheck);
        r.amount = st.doubleValue(FAmount);
        r.rate = st.doubleValue(FRate);
        r.date = dates.of(st.textValue(FDate));
        if (r.date == qint32(moments.size()))
            moments.push_back(DateHelper::fromSqlText(dates.text(r.date)));
        r.currency = rowCurrencies.of(st.textValue(FCurrency));
        r.reconciled = st.intValue(FReconciled) != 0;
        return r;
    };

    qint64 futuresLineID = -1;
    qint64 previousID = 0;
    bool seenFuture = false;
    // Builds the row and hands it to the sink; false when the load has
    // failed and is to end.
    const auto build = [&](const StoredRow& st) {
        const qint64 id = st.id;
        const qint64 attached = st.attached;
        const qint64 to = st.to;
        const qint64 from = st.from;
        const QString& rowCurrency = rowCurrencies.text(st.currency);
        double a = 0;
        double c = 0;
        bool editable = true;
        bool summed = false;
        QString label;
        if (attached == -2) {
            // A split head stands for its whole group, summed by its side.
            const bool headTo = to == account && from != account;
            a = st.amount;
            c = currencies ? cache.converted(a, rowCurrency, st.rate, registerCurrency) : 0.0;
            bool anyPart = false;
            try {
                auto parts = db.prepare(
                    QStringLiteral("SELECT Amount, AccountTo, AccountFrom, Currency, ExchangeRate FROM Transactions "
                                   "WHERE TransactionAttachedTo = ?"));
                parts.bindInt(1, id);
                while (parts.step()) {
                    anyPart = true;
                    const double amount = parts.doubleValue(0);
                    double sign = 0;
                    if (parts.intValue(1) == account)
                        sign = headTo ? 1 : -1;
                    else if (parts.intValue(2) == account)
                        sign = headTo ? -1 : 1;
                    a += sign * amount;
                    if (currencies && sign != 0)
                        c += sign * cache.converted(amount, parts.textValue(3), parts.doubleValue(4), registerCurrency);
                }
            } catch (const db::DatabaseError& e) {
                FailureLog::swallowed(lcData(), "RegisterRows::parts", e);
                cache.fail();
                anyPart = false;
            }
            if (anyPart) {
                label = splitLabel;
                editable = false;
                summed = true;
            }
        } else if (attached != 0) {
            if (cache.headTouches(attached, account))
                return !(cache.failed() || watch.failed());  // the head's row carries it
            label = splitLabel;
            editable = false;
        }

        Row row;
        row.id = id;
        row.tags[0] = id;
        row.tags[1] = editable;
        const QDateTime& date = moments[size_t(st.date)];
        row.texts[1] = shortDateOf(date.date());
        row.tags[2] = date;
        if (futuresLineID == -1 && date.isValid()) {
            if (in.displayOrder == 0) {
                if (date > todayAtOne)
                    futuresLineID = previousID;
            } else if (date > todayAtOne) {
                seenFuture = true;
            } else if (seenFuture && date < todayAtOne) {
                futuresLineID = previousID;
            }
        }
        if (st.check != 0)
            row.texts[2] = QString::number(st.check);
        row.texts[3] = cache.person(st.payee);
        row.tags[3] = st.payee;
        row.texts[8] = cache.label(rowCurrency);
        row.tags[8] = rowCurrency;
        row.reconciled = st.reconciled;
        const bool toSide = to == account;
        const qint64 other = toSide ? from : to;
        row.tags[4] = other;
        const Account& otherAccount = cache.account(other);
        row.texts[4] = label.isEmpty() ? otherAccount.name : otherAccount.name + QLatin1Char(' ') + label;
        if (!summed) {
            a = st.amount;
            c = currencies ? cache.converted(a, rowCurrency, st.rate, registerCurrency) : 0.0;
        }
        const AmountCells cells = amountCells(in.accountType, toSide, a, c, currencies, money);
        row.texts[5] = cells.five;
        row.texts[7] = cells.seven;
        if (cells.fiveTag.isValid())
            row.tags[5] = cells.fiveTag;
        if (cells.sevenTag.isValid())
            row.tags[7] = cells.sevenTag;
        row.payment = cells.payment;
        if (in.colors.colorMode >= 0 && in.colors.colorMode <= 3) {
            ModPrefs::RowFacts facts;
            facts.isSplit = attached != 0;
            facts.registerAccountType = in.accountType;
            facts.otherAccountType = otherAccount.type;
            facts.inOutflowColumn = cells.payment;
            row.tags[6] = ModPrefs::RowColor(in.colors, facts);
        }
        // A row with a name that could not be read is not shown, nor are
        // the rows after it: the load has failed.
        if (cache.failed() || watch.failed())
            return false;
        previousID = id;
        sink.addRow(std::move(row));
        return true;
    };

    try {
        if (transactionID != kAllTransactions) {
            auto one = db.prepare(select + QStringLiteral("ID = ?"));
            one.bindInt(1, transactionID);
            if (one.step())
                build(stored(one));
        } else {
            // One snapshot for both passes: no row moves between them.
            const db::ReadScope snapshot(db);
            int inOrder = 0;
            bool more = true;
            {
                RowCursor rows = openRows(kFields, kRowOrder);
                while (inOrder < kRowsReadInOrder && (more = rows.step())) {
                    ++inOrder;
                    if ((cancelled && cancelled()) || !build(stored(rows.row()))) {
                        more = false;
                        break;
                    }
                }
            }
            if (more) {
                // The rest of a large account lies all over the file: read in
                // the register's order, nearly every row would be a read of
                // its own from the disk. Their places come from the indexes
                // alone, then the rows are read in the file's order and
                // built in the register's.
                std::vector<qint64> ids;
                {
                    RowCursor places = openRows(kOrderFields, kOrderOnly);
                    for (int skipped = 0; skipped < inOrder && places.step(); ++skipped) {
                    }
                    while (places.step()) {
                        if ((ids.size() & 1023) == 0 && cancelled && cancelled())
                            return -1;
                        ids.push_back(places.row().intValue(0));
                    }
                }
                std::vector<qint32> byPlace(ids.size());
                for (size_t i = 0; i < byPlace.size(); ++i)
                    byPlace[i] = qint32(i);
                std::sort(byPlace.begin(), byPlace.end(), [&ids](qint32 x, qint32 y) { return ids[x] < ids[y]; });
                std::vector<StoredRow> rest(ids.size());
                auto one = db.prepare(select + QStringLiteral("ID = ?"));
                for (size_t n = 0; n < byPlace.size(); ++n) {
                    if ((n & 1023) == 0 && cancelled && cancelled())
                        return -1;
                    const qint32 at = byPlace[n];
                    one.reset();
                    one.bindInt(1, ids[size_t(at)]);
                    if (one.step())
                        rest[size_t(at)] = stored(one);
                }
                for (const StoredRow& r : rest) {
                    if (cancelled && cancelled())
                        break;
                    // A row the snapshot still listed is never gone; ID 0
                    // names no row.
                    if (r.id != 0 && !build(r))
                        break;
                }
            }
        }
    } catch (const db::DatabaseError& e) {
        FailureLog::swallowed(lcData(), "RegisterRows::DoActualAccountLoad", e);
        sink.loadFailed();
        return -1;
    }
    if (cache.failed() || watch.failed()) {
        sink.loadFailed();
        return -1;
    }
    return futuresLineID;
}

}  // namespace RegisterRows
