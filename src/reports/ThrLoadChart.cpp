#include "reports/ThrLoadChart.h"

#include "base/BackgroundJob.h"
#include "base/Clock.h"
#include "base/UiService.h"
#include "data/AccountType.h"
#include "data/CompanySettings.h"
#include "data/LedgerDates.h"
#include "data/ModFiscalDates.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

const QString kExpenseVsIncome = QStringLiteral("expensevsincome");

// R: to the nearest whole number, halves away from zero, in double (an int
// would overflow on large amounts).
double R(double x) { return std::round(x); }

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The account query of a chart key: the account type and, where the key asks
// for it, the taxable mark every account must have.
struct KeyQuery {
    const char* key;
    AccountType type;
    std::optional<int> taxable;
};
const KeyQuery kKeyQueries[] = {
    {"allexpense", AccountType::Expense, std::nullopt},  {"taxexpense", AccountType::Expense, 1},
    {"nontaxexpense", AccountType::Expense, 0},          {"allincome", AccountType::Income, std::nullopt},
    {"taxincome", AccountType::Income, 1},               {"nontaxincome", AccountType::Income, 0},
};

// A chart key that is no key text names an account by its ID: a whole number,
// held as a number or written as text. Anything else names no account.
std::optional<qint64> accountIdOf(const QVariant& key) {
    switch (key.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return key.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = key.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e15)
            return qint64(d);
        return std::nullopt;
    }
    default:
        break;
    }
    bool ok = false;
    const qint64 id = key.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// A part of a historical row's DateInfo as a whole number (decimal, cut
// toward zero); nothing when it is no number.
std::optional<int> wholePart(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 1.0e6)
        return std::nullopt;
    return int(std::trunc(value));
}

// The date a historical row is filed under: the first of its month (by
// month) or of January of its year (by year), at the time of day of `now`.
// A part that is no number keeps now's, so every row gets a valid date.
QDateTime historicalRowDate(const QString& dateInfo, int mode, const QDateTime& now) {
    const QDate today = now.date();
    int year = today.year();
    int month = today.month();
    if (mode == 0) {
        const QStringList parts = dateInfo.split(QLatin1Char('-'));
        year = wholePart(parts.value(0)).value_or(year);
        month = wholePart(parts.value(1)).value_or(month);
    } else if (mode == 1) {
        year = wholePart(dateInfo).value_or(year);
        month = 1;
    }
    QDate day = DateHelper::makeDate(year, month, 1);
    if (!day.isValid() || day.year() < 1)
        day = DateHelper::makeDate(today.year(), today.month(), 1);
    return QDateTime(day, now.time());
}

// Moves the day to the first of the given month, keeping the year and the
// time of day.
QDateTime withMonthStart(const QDateTime& moment, int month) {
    return QDateTime(QDate(moment.date().year(), month, 1), moment.time());
}

}  // namespace

// ---- one pass of LoadData --------------------------------------------------

namespace {

// A local day and time, ordered as moments are outside the hour a clock
// change repeats.
struct LocalMoment {
    QDate date;
    QTime time;
    qint64 order = 0;

    LocalMoment() = default;
    LocalMoment(const QDate& d, const QTime& t)
        : date(d), time(t), order(d.toJulianDay() * 86400000 + t.msecsSinceStartOfDay()) {}
};

}  // namespace

struct ThrLoadChart::Pass {
    bool second = false;
    QStringList* keys = nullptr;
    QList<double>* totals = nullptr;
    int type = 0;  // the account type of the pass
    // Where each key of the series stands. The keys are digits and "-", so
    // equal ignoring case is plain equality.
    QHash<QString, qsizetype> index;
    // DateCreated texts met so far: many rows share a day.
    struct Day {
        bool dated = false;  // false: the text holds no date
        LocalMoment moment;
        QString key;  // null: the grouping has no key
    };
    QHash<QString, Day> days;
    std::vector<qint64> accounts;
    // The bounds kept as local day and time while the pass runs: a QDateTime
    // in local time costs a zone lookup for every comparison.
    std::optional<LocalMoment> oldest;
    std::optional<LocalMoment> newest;
    bool boundsMoved = false;

    void widen(const LocalMoment& moment) {
        if (!oldest || moment.order < oldest->order) {
            oldest = moment;
            boundsMoved = true;
        }
        if (!newest || moment.order > newest->order) {
            newest = moment;
            boundsMoved = true;
        }
    }
};

void ThrLoadChart::checkpoint() {
    if (checkpointProbe)
        checkpointProbe();
    if (cancelRequested && cancelRequested())
        throw LoadCancelled{};
}

namespace {


qsizetype periodIndex(QStringList& keys, QList<double>& totals, QHash<QString, qsizetype>& index,
                      const QString& key) {
    const auto found = index.constFind(key);
    if (found != index.constEnd())
        return *found;
    keys.append(key);
    totals.append(0);
    index.insert(key, keys.size() - 1);
    return keys.size() - 1;
}

}  // namespace

void ThrLoadChart::LoadData(bool second) {
    if (!second) {
        mydataintervalamount.clear();
        mydataintervalinfo.clear();
        mydataintervalamountb.clear();
        mydataintervalinfob.clear();
        OldestDate = QDateTime();
        NewestDate = QDateTime();
        MaxAmount = 0;
        MinAmount = 0;
    }
    Pass pass;
    pass.second = second;
    pass.keys = second ? &mydataintervalinfob : &mydataintervalinfo;
    pass.totals = second ? &mydataintervalamountb : &mydataintervalamount;
    pass.type = AccountType;
    for (qsizetype i = 0; i < pass.keys->size(); ++i)
        pass.index.insert(pass.keys->at(i), i);
    if (OldestDate.isValid())
        pass.oldest = LocalMoment(OldestDate.date(), OldestDate.time());
    if (NewestDate.isValid())
        pass.newest = LocalMoment(NewestDate.date(), NewestDate.time());

    readAccounts(pass);
    for (const qint64 account : pass.accounts) {
        addTransactions(pass, account);
        addHistoricalData(pass, account);
        checkpoint();
    }
    if (pass.boundsMoved) {
        OldestDate = QDateTime(pass.oldest->date, pass.oldest->time);
        NewestDate = QDateTime(pass.newest->date, pass.newest->time);
    }
    endPass(pass);
}

void ThrLoadChart::readAccounts(Pass& pass) {
    const QString key = myaccountvar.toString();
    QString sql = QStringLiteral("SELECT ID FROM Dorivori WHERE Type = ? AND Taxable = ?");
    QVariantList values;
    if (sameText(key, kExpenseVsIncome)) {
        pass.type = AccountTypes::code(pass.second ? ::AccountType::Income : ::AccountType::Expense);
        values = {pass.type, 1};
    } else if (const auto q = std::find_if(std::begin(kKeyQueries), std::end(kKeyQueries),
                                           [&](const KeyQuery& q) { return sameText(key, QLatin1String(q.key)); });
               q != std::end(kKeyQueries)) {
        values = {AccountTypes::code(q->type)};
        if (q->taxable)
            values << *q->taxable;
        else
            sql = QStringLiteral("SELECT ID FROM Dorivori WHERE Type = ?");
    } else if (const std::optional<qint64> id = accountIdOf(myaccountvar)) {
        // One account, without its sub-accounts.
        sql = QStringLiteral("SELECT ID FROM Dorivori WHERE ID = ?");
        values = {*id};
    } else {
        return;  // names no account
    }
    auto st = db->prepare(sql);
    st.bindAll(values);
    while (st.step())
        pass.accounts.push_back(st.intValue(0));
}

void ThrLoadChart::addTransactions(Pass& pass, qint64 accountID) {
    // Two index walks rather than one OR: the OR makes SQLite keep every row
    // ID it has met to drop repeats, which costs more than the rest of the
    // pass on a large ledger.
    auto st = db->prepare(QStringLiteral(
        "SELECT DateCreated, AccountTo, Amount, Currency, ExchangeRate FROM Transactions WHERE AccountTo = ?1 "
        "UNION ALL "
        "SELECT DateCreated, AccountTo, Amount, Currency, ExchangeRate FROM Transactions "
        "WHERE AccountFrom = ?1 AND AccountTo IS NOT ?1"));
    st.bindInt(1, accountID);
    QStringList& keys = *pass.keys;
    QList<double>& totals = *pass.totals;
    const bool expenseVsIncome = AccountType == ExpenseVsIncomeType;
    const bool incomeSigns = pass.type == AccountTypes::code(::AccountType::Income) || expenseVsIncome;
    const bool expenseSigns = pass.type == AccountTypes::code(::AccountType::Expense);
    while (st.step()) {
        const QString text = st.textValue(0);
        auto day = pass.days.constFind(text);
        if (day == pass.days.constEnd()) {
            Pass::Day d;
            QDate date;
            QTime time;
            if (DateHelper::sqlTextParts(text, date, time)) {
                d.dated = true;
                d.moment = LocalMoment(date, time);
                d.key = ChartPeriods::periodKey(mycharttype, date, settings.fiscalStartMonth);
            }
            day = pass.days.insert(text, d);
        }
        if (day->dated) {
            pass.widen(day->moment);
            if (!day->key.isNull()) {
                const qsizetype i = periodIndex(keys, totals, pass.index, day->key);
                const double stored = st.doubleValue(2);
                const bool intoAccount = st.intValue(1) == accountID ? stored > 0 : stored < 0;
                const double v =
                    std::abs(settings.currency.rowtotalincurrency(stored, st.textValue(3), st.doubleValue(4), QString()));
                if (incomeSigns)
                    totals[i] += intoAccount ? -v : v;
                else if (expenseSigns)
                    totals[i] += intoAccount ? v : -v;
            }
        }
        checkpoint();
    }
}

void ThrLoadChart::addHistoricalData(Pass& pass, qint64 accountID) {
    auto st = db->prepare(QStringLiteral("SELECT * FROM HistoricalData WHERE AccountFor = ?"));
    st.bindInt(1, accountID);
    const int dateColumn = st.columnIndex(QStringLiteral("DateInfo"));
    const int amountColumn = st.columnIndex(QStringLiteral("Amount"));
    const bool subtract =
        AccountType == ExpenseVsIncomeType && pass.type == AccountTypes::code(::AccountType::Expense);
    while (st.step()) {
        const QDateTime when = historicalRowDate(st.textValue(dateColumn), settings.historicalDataMode, settings.now);
        pass.widen(LocalMoment(when.date(), when.time()));
        const QString key = ChartPeriods::periodKey(mycharttype, when.date(), settings.fiscalStartMonth);
        if (!key.isNull()) {
            const qsizetype i = periodIndex(*pass.keys, *pass.totals, pass.index, key);
            const double amount = st.doubleValue(amountColumn);
            (*pass.totals)[i] += subtract ? -amount : amount;
        }
        checkpoint();
    }
}

void ThrLoadChart::endPass(Pass& pass) {
    QStringList& keys = *pass.keys;
    QList<double>& totals = *pass.totals;
    for (const double total : std::as_const(totals)) {
        if (total > MaxAmount)
            MaxAmount = total;
        if (total < MinAmount)
            MinAmount = total;
        checkpoint();
    }
    fixmaxmins(MinAmount, MaxAmount);
    fixcolumnstodo();

    // Ascending key text, each total moved along with its key: chronological
    // with these key forms.
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    QStringList sortedKeys;
    QList<double> sortedTotals;
    sortedKeys.reserve(keys.size());
    sortedTotals.reserve(totals.size());
    for (const qsizetype i : order) {
        sortedKeys.append(keys[i]);
        sortedTotals.append(totals[i]);
    }
    keys = std::move(sortedKeys);
    totals = std::move(sortedTotals);

    if (!sameText(myaccountvar.toString(), kExpenseVsIncome))
        return;
    if (!pass.second)
        LoadData(true);
    else
        buildNetSeries();
}

// The net per period: the first series' periods in their order, then the
// periods only the second series has; left unsorted.
void ThrLoadChart::buildNetSeries() {
    mydataintervalamountc.clear();
    mydataintervalinfoc.clear();
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < mydataintervalinfo.size(); ++i) {
        mydataintervalinfoc.append(mydataintervalinfo[i]);
        mydataintervalamountc.append(mydataintervalamount.value(i));
        index.insert(mydataintervalinfo[i], i);
        checkpoint();
    }
    for (qsizetype i = 0; i < mydataintervalinfob.size(); ++i) {
        const QString& key = mydataintervalinfob[i];
        const auto found = index.constFind(key);
        if (found != index.constEnd()) {
            mydataintervalamountc[*found] += mydataintervalamountb.value(i);
        } else {
            mydataintervalinfoc.append(key);
            mydataintervalamountc.append(mydataintervalamountb.value(i));
            index.insert(key, mydataintervalinfoc.size() - 1);
        }
        checkpoint();
    }
}

// ---- scale bounds and columns ------------------------------------------------

void ThrLoadChart::fixmaxmins(double& min, double& max) {
    // An amount that is no number (a damaged row) would leave no scale at all.
    if (!std::isfinite(min))
        min = 0;
    if (!std::isfinite(max))
        max = 0;
    max = R(max * 1.1);
    min = min < 0 ? R(min * 1.1) : R(min * 0.9);
    if ((max - min) > max / 2 && min > 0)
        min = 0;
    CanvScale = max < 100 ? 5 : max < 1000 ? 50 : max < 10000 ? 500 : max < 100000 ? 5000 : 100000;
    const double scale = CanvScale;
    // Both bounds are whole numbers by now, so the nearest multiple at or
    // below (above) is the floor (ceiling) of the quotient; the product is
    // checked because the quotient of a huge amount is rounded.
    if (min != 0) {
        double q = std::floor(min / scale);
        if (q * scale > min)
            q -= 1;
        min = q * scale;
    }
    checkpoint();
    const double steps = (max - min) / scale;
    if (steps != R(steps)) {
        double q = std::ceil(max / scale);
        if (q * scale < max)
            q += 1;
        max = q * scale;
    }
    checkpoint();
    if (max == 0 && min == 0)
        max = 100000;
    // Bounds handed in the wrong way round still leave a range to draw.
    if (!(max > min))
        max = min + scale;
}

void ThrLoadChart::fixcolumnstodo() {
    if (!OldestDate.isValid() || !NewestDate.isValid())
        return;
    const QDate first = OldestDate.date();
    const QDate last = NewestDate.date();
    if (first.year() == last.year() && first.month() == last.month()) {
        OldestDate = withMonthStart(OldestDate, 1);
        NewestDate = withMonthStart(NewestDate, 12);
    }
    const QDate from = OldestDate.date();
    const QDate to = NewestDate.date();
    // The counts of walking from the older bound to the newer one, period by
    // period: none when the newer lies before the older.
    const auto counted = [](qint64 n) { return int(std::max<qint64>(0, n)); };
    switch (mycharttype) {
    case MonthYearToYear:
        ColumnsToDo = 12;
        break;
    case MonthContinuous:
        ColumnsToDo = counted(qint64(to.year() - from.year()) * 12 + to.month() - from.month() + 1);
        break;
    case QuarterYearToYear:
        ColumnsToDo = 4;
        break;
    case QuarterContinuous: {
        qint64 y = 0, y2 = 0;
        int q = 0, q2 = 0;
        ModFiscalDates::FiscalQuarterAndYear(from, settings.fiscalStartMonth, y, q);
        ModFiscalDates::FiscalQuarterAndYear(to, settings.fiscalStartMonth, y2, q2);
        ColumnsToDo = counted((y2 - y) * 4 + q2 - q + 1);
        break;
    }
    case FiscalYear:  // counted in calendar years, as the grouping below
    case CalendarYear:
        ColumnsToDo = counted(qint64(to.year()) - from.year() + 1);
        break;
    default:
        break;
    }
    checkpoint();
}

// ---- the run -------------------------------------------------------------------

void ThrLoadChart::Event_Run() {
    runningnow = true;
    LoadData(false);
    HasFinishedLoading = true;
    runningnow = false;
}

ThrLoadChart::Settings ThrLoadChart::Settings::fromOpenCompany() {
    Settings s;
    s.currency = ModCurrency::snapshot();
    int day = 1;
    LedgerDates::settingMonthDay(QStringLiteral("FiscalYearStartDate"), s.fiscalStartMonth, day);
    s.historicalDataMode =
        Globals::GetCompanySetting(QStringLiteral("HistoricalDataMode"), QStringLiteral("number"), 4).toInt();
    s.now = Clock::now();
    return s;
}

namespace {

// How a run ended, as it reaches the main thread.
struct Outcome {
    enum class Kind { Cancelled, Finished, DatabaseFailed, Failed };
    Kind kind = Kind::Cancelled;
    ChartFigures figures;
    std::optional<db::DatabaseError> databaseError;
    std::exception_ptr failure;
};

// The message OpenCompany::DisplayDatabaseError shows, for a failure met
// on the run's own connection rather than on the open company's.
void showDatabaseError(const db::DatabaseError& failure) {
    Ui::service().message(QStringLiteral("Database Error: ") + QString::number(failure.code()) +
                          QStringLiteral("\n\n") + failure.message());
}

}  // namespace

struct ThrLoadChart::Runner {
    explicit Runner(ThrLoadChart& owner)
        : job([&owner](Outcome&& outcome) { land(owner, std::move(outcome)); }) {}

    static void land(ThrLoadChart& owner, Outcome&& outcome) {
        if (outcome.kind == Outcome::Kind::Cancelled)
            return;
        owner.runningnow = false;
        if (outcome.kind == Outcome::Kind::Finished) {
            ChartFiguresCopy::copy(outcome.figures, owner);
            owner.HasFinishedLoading = true;
        } else {
            owner.LoadFailed = true;
        }
        // The canvas stops showing the load before any message is up.
        const std::function<void()> landed = owner.runner_->landed;
        if (landed)
            landed();
        if (outcome.databaseError)
            showDatabaseError(*outcome.databaseError);
        else if (outcome.failure)
            BackgroundJob::detail::reportFailure(outcome.failure);
    }

    static Outcome run(BackgroundJob::Context& ctx, const ChartFigures& figures, const Settings& settings,
                       const std::function<void()>& probe) {
        ThrLoadChart loader;
        ChartFiguresCopy::copy(figures, loader);
        loader.settings = settings;
        loader.checkpointProbe = probe;
        loader.cancelRequested = [&ctx] { return ctx.cancelled(); };
        Outcome outcome;
        try {
            loader.db = &ctx.db();
            // A balance the loader could not read is the empty text, which
            // its figures read as 0: a chart of a file that could not be read
            // whole is not shown.
            const db::ReadWatch watch(*loader.db);
            loader.Event_Run();
            if (watch.failed()) {
                outcome.kind = Outcome::Kind::DatabaseFailed;
                return outcome;
            }
            outcome.kind = Outcome::Kind::Finished;
            ChartFiguresCopy::copy(loader, outcome.figures);
        } catch (const LoadCancelled&) {
            outcome.kind = Outcome::Kind::Cancelled;
        } catch (const db::DatabaseError& e) {
            outcome.kind = Outcome::Kind::DatabaseFailed;
            // A file that could not be read is told once, on its own.
            if (!e.isUnreadable())
                outcome.databaseError = e;
        } catch (...) {
            outcome.kind = Outcome::Kind::Failed;
            outcome.failure = std::current_exception();
        }
        return outcome;
    }

    BackgroundJob::Job<Outcome> job;
    std::function<void()> landed;
};

ThrLoadChart::ThrLoadChart() = default;

ThrLoadChart::~ThrLoadChart() {
    // Cancels and waits for the runs while the fields they land in exist.
    runner_.reset();
}

bool ThrLoadChart::Start(std::function<void()> landed) {
    if (!runner_)
        runner_ = std::make_unique<Runner>(*this);
    StopLoading();
    if (BackgroundJob::openCompanyPath().isEmpty())
        return false;
    settings = Settings::fromOpenCompany();
    ChartFigures figures;
    ChartFiguresCopy::copy(*this, figures);
    runner_->landed = std::move(landed);
    HasFinishedLoading = false;
    LoadFailed = false;
    runningnow = true;
    const quint64 started = runner_->job.start(
        [figures = std::move(figures), settings = settings, probe = checkpointProbe](BackgroundJob::Context& ctx) {
            return Runner::run(ctx, figures, settings, probe);
        });
    runningnow = started != 0;
    return runningnow;
}

void ThrLoadChart::StopLoading() {
    if (runner_)
        runner_->job.cancel();
    runningnow = false;
}

void ThrLoadChart::waitForRuns() {
    if (runner_)
        runner_->job.waitForAll();
}
