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

// The rows of a load in the register's order. An account's rows come as two
// halves, those it receives and those it only gives, each in date and ID
// order from its own index; merging them gives the first rows at once, where
// one query over both sides would have SQLite sort the whole account first.
class RowCursor {
public:
    explicit RowCursor(db::Statement one) { halves_.push_back({std::move(one)}); }
    RowCursor(db::Statement received, db::Statement given, bool newestFirst) : newestFirst_(newestFirst) {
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
        int order = compare(a.intValue(FDateClass), b.intValue(FDateClass));
        if (order == 0) {
            const int storage = int(a.intValue(FDateClass));
            if (storage == 1)
                order = compare(a.doubleValue(FDate), b.doubleValue(FDate));
            else if (storage != 0) {
                const QByteArray x = a.blobValue(FDate);
                const QByteArray y = b.blobValue(FDate);
                order = x < y ? -1 : (y < x ? 1 : 0);
            }
        }
        if (order == 0)
            order = compare(a.intValue(FID), b.intValue(FID));
        return newestFirst_ ? order > 0 : order < 0;
    }
    template <typename T>
    static int compare(T x, T y) {
        return x < y ? -1 : (y < x ? 1 : 0);
    }

    std::vector<Half> halves_;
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
    auto openRows = [&]() {
        if (transactionID != kAllTransactions) {
            auto one = db.prepare(select + QStringLiteral("ID = ?"));
            one.bindInt(1, transactionID);
            return RowCursor(std::move(one));
        }
        QString year;
        QVariantList yearParams;
        if (in.fiscalYear > 0) {
            year = QStringLiteral(" AND FiscalYear = ?");
            yearParams << in.fiscalYear;
        }
        const bool newestFirst = in.displayOrder != 0;
        const QString order = newestFirst ? QStringLiteral(" ORDER BY DateCreated DESC, ID DESC")
                                          : QStringLiteral(" ORDER BY DateCreated, ID");
        auto received = db.prepare(select + QStringLiteral("AccountTo = ?") + year + order);
        received.bindAll(QVariantList{account} + yearParams);
        // A transfer from the account to itself is one row, on the receiving side.
        auto given = db.prepare(select + QStringLiteral("AccountFrom = ? AND AccountTo IS NOT ?") + year + order);
        given.bindAll(QVariantList{account, account} + yearParams);
        return RowCursor(std::move(received), std::move(given), newestFirst);
    };

    // Rows share dates: reading one as local time and writing its short form
    // cost more than the rest of a row, so each is done once per load.
    QHash<QString, QDateTime> moments;
    QHash<QDate, QString> shortDates;
    const auto momentOf = [&](const QString& text) {
        auto it = moments.constFind(text);
        if (it == moments.constEnd())
            it = moments.insert(text, DateHelper::fromSqlText(text));
        return *it;
    };
    const auto shortDateOf = [&](const QDate& day) {
        auto it = shortDates.constFind(day);
        if (it == shortDates.constEnd())
            it = shortDates.insert(day, DateHelper::shortDateText(day));
        return *it;
    };
    qint64 futuresLineID = -1;
    qint64 previousID = 0;
    bool seenFuture = false;
    try {
        RowCursor rows = openRows();
        while (rows.step()) {
            if (cancelled && cancelled())
                break;
            const db::Statement& st = rows.row();
            const qint64 id = st.intValue(FID);
            const qint64 attached = st.intValue(FAttached);
            const qint64 to = st.intValue(FTo);
            const qint64 from = st.intValue(FFrom);
            const QString rowCurrency = st.textValue(FCurrency);
            double a = 0;
            double c = 0;
            bool editable = true;
            bool summed = false;
            QString label;
            if (attached == -2) {
                // A split head stands for its whole group, summed by its side.
                const bool headTo = to == account && from != account;
                a = st.doubleValue(FAmount);
                c = currencies ? cache.converted(a, rowCurrency, st.doubleValue(FRate), registerCurrency) : 0.0;
                bool anyPart = false;
                try {
                    auto parts = db.prepare(QStringLiteral(
                        "SELECT Amount, AccountTo, AccountFrom, Currency, ExchangeRate FROM Transactions "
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
                            c += sign * cache.converted(amount, parts.textValue(3), parts.doubleValue(4),
                                                        registerCurrency);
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
                    continue;  // the head's row carries it
                label = splitLabel;
                editable = false;
            }

            Row row;
            row.id = id;
            row.tags[0] = id;
            row.tags[1] = editable;
            const QDateTime date = momentOf(st.textValue(FDate));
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
            const qint64 check = st.intValue(FCheck);
            if (check != 0)
                row.texts[2] = QString::number(check);
            const qint64 payee = st.intValue(FPayee);
            row.texts[3] = cache.person(payee);
            row.tags[3] = payee;
            row.texts[8] = cache.label(rowCurrency);
            row.tags[8] = rowCurrency;
            row.reconciled = st.intValue(FReconciled) != 0;
            const bool toSide = to == account;
            const qint64 other = toSide ? from : to;
            row.tags[4] = other;
            const Account& otherAccount = cache.account(other);
            row.texts[4] = label.isEmpty() ? otherAccount.name : otherAccount.name + QLatin1Char(' ') + label;
            if (!summed) {
                a = st.doubleValue(FAmount);
                c = currencies ? cache.converted(a, rowCurrency, st.doubleValue(FRate), registerCurrency) : 0.0;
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
                break;
            previousID = id;
            sink.addRow(std::move(row));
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
