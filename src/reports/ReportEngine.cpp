/*
 * Draws a ledger report onto a surface, either as one screen picture or as printed pages, from the
 * accounts and transactions of the database. StartDrawWhole runs StartDraw and turns failures into
 * an outcome; StartDraw writes the title and hands over to the drawing for the report type.
 * Listings go through accountWalk to AddAccount, which calls itself for sub-accounts and adds into
 * a running total passed by reference. The position y travels the same way, and a drawing method
 * that returns true has stopped early, so its callers must return at once. The taxable filter, the
 * path of open accounts and the payee names are kept in the engine between these calls.
 */
#include "reports/ReportEngine.h"

#include "base/RunState.h"
#include "base/localizations.h"
#include "data/AccountBalances.h"
#include "data/AccountType.h"
#include "data/CashTotal.h"
#include "data/LedgerMoney.h"
#include "data/PayeeInfo.h"
#include "db/Database.h"
#include "format/DateHelper.h"
#include "format/Formatters.h"
#include "format/ModDataDoers.h"
#include "reports/ReportSurface.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace ReportTypes;

// Ends in "AND " because topLevelOfType puts it directly before its own conditions. It holds no
// placeholder, so the type and the parent stay parameters 1 and 2.
const QString ReportEngine::kTaxableOnly = QStringLiteral("Taxable = '1' AND ");
const QString ReportEngine::kNonTaxableOnly = QStringLiteral("Taxable = '0' AND ");

namespace {

QString tr(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

const QColor kBlack(0, 0, 0);
const QColor kGrey(150, 150, 150);

// The picture's margin below the last line that the limit keeps free.
constexpr int kPictureMargin = 200;
// The reserve a printed page keeps below the last line.
constexpr int kPageReserve = 60;
// The fixed amount edge of the balance sheet and the cash-flow statement.
constexpr int kFixedEdge = 500;

QString shortDate(const QDateTime& d) { return DateHelper::shortDateText(d.date()); }

bool isOneList(int t) {
    return t == TaxableIncome || t == DeductibleExpenses || t == NonTaxableIncome || t == NonDeductibleExpenses ||
           t == AllIncome || t == AllExpenses;
}
bool isTwoList(int t) {
    return t == TaxableIncomeAndDeductibleExpenses || t == NonTaxableIncomeAndNonDeductibleExpenses ||
           t == AllIncomeAndExpenses || t == ProfitAndLossStandard;
}

QString titleOf(int type) {
    switch (type) {
    case TaxableIncome: return tr("Taxable Income");
    case DeductibleExpenses: return tr("Deductible Expenses");
    case TaxableIncomeAndDeductibleExpenses: return tr("Taxable Income and Deductible Expenses");
    case NonTaxableIncome: return tr("Non-Taxable Income");
    case NonDeductibleExpenses: return tr("Non-Deductible Expenses");
    case NonTaxableIncomeAndNonDeductibleExpenses: return tr("Non-Taxable Income and Non-Deductible Expenses");
    case AllIncome: return tr("All Income");
    case AllExpenses: return tr("All Expenses");
    case AllIncomeAndExpenses: return tr("All Income and Expenses");
    case ProfitAndLossStandard: return tr("Profit and Loss Standard");
    case CashFlows: return tr("Statement of Cash Flows");
    case GeneralLedger: return tr("General Ledger");
    default: return {};
    }
}

// A currency argument that names a currency to convert into.
bool namedCurrency(const QString& id) {
    // Both an empty argument and "trans", in any letter case, mean that no single currency was
    // asked for.
    return !id.isEmpty() && id.compare(QLatin1String("trans"), Qt::CaseInsensitive) != 0;
}

// Money text of the balance operations read back as a number.
double valueOf(const QString& text) { return LedgerMoney::readMoneyText(text); }

}  // namespace

ReportEngine::ReportEngine(db::Database& db, BalanceCache::Sink& sink, ReportSettings settings,
                           std::function<bool()> cancelled)
    : db_(db), sink_(sink), s_(std::move(settings)), cancelled_(std::move(cancelled)) {
    // The bounds are turned into text once, so that inPeriod can compare each row without parsing.
    // A bound that is not set leaves its text empty, which inPeriod reads as open on that side.
    if (s_.startdate.isValid())
        startText_ = DateHelper::toSqlText(s_.startdate);
    if (s_.stopdate.isValid())
        stopText_ = DateHelper::toSqlText(DateHelper::endOfDay(s_.stopdate.date()));
}

// Without a callback the drawing runs to its end. The row and account loops ask after each step,
// so a cancelled report stops between rows and leaves its closing lines undrawn.
bool ReportEngine::giveWay() { return cancelled_ && cancelled_(); }

QString ReportEngine::GetChartDescription(db::Database& db, const ReportSettings& s) {
    QString title;
    if (s.reporttype == SpecificAccount) {
        // COALESCE gives an account with a null name an empty text, so an invalid result means
        // that no such row exists.
        const QVariant name =
            db.scalar(QStringLiteral("SELECT COALESCE(Name, '') FROM Dorivori WHERE ID = ?"), {s.accountfor});
        // Deleted since the window named it: no period of it is left to show.
        if (!name.isValid() && s.accountfor > 0)
            return (s.accountName.isEmpty() ? tr("The account")
                                            : tr("The account ") + QLatin1Char('"') + s.accountName + QLatin1Char('"')) +
                   tr(" no longer exists; it may have been deleted in another window.");
        title = name.toString();
    } else if (s.reporttype == BalanceSheet)
        title = s.LegalCompanyName + QLatin1Char(' ') + tr("Balance Sheet");
    else
        title = titleOf(s.reporttype);

    const QString dash = QStringLiteral(" - ");
    if (s.reporttype == BalanceSheet) {
        // The sheet describes one day, taken from the start date; the stop date plays no part in
        // its title.
        const QDate day = s.startdate.isValid() ? s.startdate.date() : s.today;
        return title + dash + DateHelper::shortDateText(day);
    }
    const bool from = s.startdate.isValid(), to = s.stopdate.isValid();
    // An open end is left out of the text, so a start alone reads "From" and its date, and a stop
    // alone "To" and its date.
    if (!from && !to)
        return title + dash + tr("All Dates");
    if (from && to)
        return title + dash + tr("From") + QLatin1Char(' ') + shortDate(s.startdate) + QLatin1Char(' ') + tr("To") +
               QLatin1Char(' ') + shortDate(s.stopdate);
    if (from)
        return title + dash + tr("From") + QLatin1Char(' ') + shortDate(s.startdate);
    return title + dash + tr("To") + QLatin1Char(' ') + shortDate(s.stopdate);
}

// ---- the frame --------------------------------------------------------------

ReportExtent ReportEngine::StartDraw(ReportSurface& g, bool drawtocanv) {
    const int fa = s_.fontadjust;
    g.fillWhite();
    // An earlier run may have left a filter here, and the reports on all income or all expenses
    // set none of their own.
    taxablestring_.clear();
    g.setForeColor(kBlack);
    g.setTextSize(12 + fa);
    g.setBold(true);

    const QString title = GetChartDescription(db_, s_);
    const int tw = g.StringWidth(title);
    const bool leftTitle = s_.reporttype == BalanceSheet || s_.reporttype == CashFlows;
    // A title 200 wide on a surface 600 wide starts at 200. The two statements with the fixed
    // amount edge start theirs at 40 instead.
    g.DrawString(title, leftTitle ? 40 : (g.width() - tw) / 2, 20);

    int y = 50;
    double total = 0;
    ReportExtent extent;
    // Stays 0 for the balance sheet. The listings use the surface's width, and cashFlows sets its
    // own value.
    std::optional<int> width = 0;
    bool stopped = false;
    const int t = s_.reporttype;
    if (t == GeneralLedger) {
        stopped = generalLedger(g, y, total, drawtocanv);
        width = g.width();
    } else if (isOneList(t) || isTwoList(t)) {
        stopped = incomeExpense(g, y, drawtocanv);
        width = g.width();
    } else if (t == SpecificAccount) {
        stopped = specificAccount(g, y, total, drawtocanv);
        width = g.width();
    } else if (t == BalanceSheet) {
        stopped = balanceSheet(g, y, drawtocanv);
    } else if (t == CashFlows) {
        stopped = cashFlows(g, y, drawtocanv, width);
    }
    // The height is reported for a stopped drawing too, counted from the last y reached. The width
    // is handed over only when the drawing came to its end.
    extent.mypictheight = y + 40;
    extent.stopped = stopped;
    if (!stopped)
        extent.mypictwidth = width;
    return extent;
}

ReportOutcome ReportEngine::StartDrawWhole(ReportSurface& g, bool drawtocanv) {
    ReportOutcome outcome;
    // Must exist before the drawing starts, so that it covers each read made by StartDraw.
    const db::ReadWatch watch(db_);
    try {
        outcome.extent = StartDraw(g, drawtocanv);
    } catch (const db::DatabaseError& e) {
        // An unreadable file becomes a flag, for which DrawCouldNotBeRead has a text; other errors
        // are kept as the exception itself, so the caller can rethrow them.
        if (e.isUnreadable())
            outcome.couldNotBeRead = true;
        else
            outcome.failure = std::current_exception();
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    // Asked after the drawing as well, so a failed read marks the outcome even when no exception
    // reached this method.
    if (watch.failed())
        outcome.couldNotBeRead = true;
    return outcome;
}

void ReportEngine::DrawCouldNotBeRead(ReportSurface& g, int fontadjust) {
    g.fillWhite();
    g.setForeColor(kBlack);
    g.setTextSize(12 + fontadjust);
    g.setBold(true);
    // Font size and boldness are set before this, because the centring below measures the text in
    // the current font. A text wider than the surface would start at a negative x, so it is held
    // at 10.
    const QString text = tr("The report could not be read from the company file.");
    g.DrawString(text, std::max(10, (g.width() - g.StringWidth(text)) / 2), 20);
}

bool ReportEngine::accountWalk(const QList<qint64>& ids, ReportSurface& g, int& y, double& total, bool drawtocanv) {
    // The total is passed on from account to account and so adds up over the whole list. The page
    // check after each section lets a break fall between two accounts, before the next heading is
    // drawn.
    for (qint64 id : ids) {
        if (AddAccount(id, g, 10, y, total, true, false, drawtocanv))
            return true;
        if (nextpagecheck(drawtocanv, g, y))
            return true;
        if (giveWay())
            return true;
    }
    return false;
}

bool ReportEngine::generalLedger(ReportSurface& g, int& y, double& total, bool drawtocanv) {
    QList<qint64> ids;
    auto st = db_.prepare(
        QStringLiteral("SELECT ID FROM Dorivori WHERE AccountAttachedTo = ? ORDER BY Type, Name COLLATE NOCASE"));
    // A parent of -1 marks a top-level account. Sub-accounts are not listed here, because
    // AddAccount reaches them through their parents.
    st.bindInt(1, -1);
    while (st.step())
        ids << st.intValue(0);
    return accountWalk(ids, g, y, total, drawtocanv);
}

void ReportEngine::drawRight(ReportSurface& g, const QString& text, int edge, int y) {
    g.DrawString(text, edge - g.StringWidth(text), y);
}

int ReportEngine::totalLabelEnd(const ReportSurface& g, int width, const QString& figure) {
    // The figure ends 20 from the right edge; its label ends 100 before that,
    // or further left when the figure is wider, keeping a gap of 20.
    const int room = std::max(100, g.StringWidth(figure) + 20);
    // On a width of 600 a figure 60 wide keeps the room at 100, so the label ends at 480. A figure
    // 110 wide needs 130, and the label ends at 450.
    return width - 20 - room;
}

void ReportEngine::drawTotalLine(ReportSurface& g, int& y, const QString& label, double amount) {
    const int fa = s_.fontadjust;
    // The 10 moved here makes room for the double rule above the text. y is left on the total's
    // own baseline, so a caller that draws more below must advance it.
    y += 10;
    g.setForeColor(kBlack);
    g.setBold(true);
    // Size and boldness come before the widths are measured; otherwise the label and the rules
    // would be placed for another font.
    g.setTextSize(12 + fa);
    const int W = g.width();
    const int w = g.StringWidth(label);
    const QString figure = moneyRow(amount, false);
    const int end = totalLabelEnd(g, W, figure);
    g.DrawString(label, end - w, y);
    g.DrawLine(end - w, y - (fa + 17), W - 20, y - (fa + 17));
    g.DrawLine(end - w, y - (fa + 19), W - 20, y - (fa + 19));
    drawRight(g, figure, W - 20, y);
}

void ReportEngine::drawLastLine(ReportSurface& g, int y, const QString& label, double amount) {
    // Takes y by value, so the caller both leaves the room above and advances afterwards. The
    // rules sit 2 higher than those of drawTotalLine because the text is 2 larger.
    const int fa = s_.fontadjust;
    g.setForeColor(kBlack);
    g.setBold(true);
    g.setTextSize(14 + fa);
    const int W = g.width();
    const int w = g.StringWidth(label);
    const QString figure = moneyRow(amount, false);
    const int end = totalLabelEnd(g, W, figure);
    g.DrawString(label, end - w, y);
    g.DrawLine(end - w, y - (fa + 19), W - 20, y - (fa + 19));
    g.DrawLine(end - w, y - (fa + 21), W - 20, y - (fa + 21));
    drawRight(g, figure, W - 20, y);
}

bool ReportEngine::specificAccount(ReportSurface& g, int& y, double& total, bool drawtocanv) {
    // Its title says it is gone; a zero total would say it holds nothing.
    if (s_.accountfor > 0 &&
        !db_.scalar(QStringLiteral("SELECT ID FROM Dorivori WHERE ID = ?"), {s_.accountfor}).isValid())
        return false;
    if (AddAccount(s_.accountfor, g, 10, y, total, true, false, drawtocanv))
        return true;
    // The section may have ended at the foot of a page, and the total line does no check of its
    // own.
    paperCheck(drawtocanv, g, y);
    drawTotalLine(g, y, tr("TOTAL"), total);
    return false;
}

// ---- paging -------------------------------------------------------------------

bool ReportEngine::nextpagecheck(bool drawtocanv, ReportSurface& g, int& y) {
    // The result is true only for a screen picture that has run out of height. On paper the method
    // starts a new page, moves y to its top and returns false, so the callers simply go on drawing
    // at y.
    const int fa = s_.fontadjust;
    if (drawtocanv) {
        // With a height of 1000, y at 799 goes on and y at 800 stops. The notice is then drawn 20
        // lower, inside the margin kept free.
        if (g.height() > y + kPictureMargin)
            return false;
        g.setForeColor(kBlack);
        g.setBold(true);
        g.setTextSize(14 + fa);
        g.DrawString(tr("Report too long to load. Please print or Generate to PDF to continue viewing."), 10, y + 20);
        y += 20;
        return true;
    }
    const auto& page = g.pageSetup();
    if (!page)
        return false;
    // With a page height of 792 and a top of 36 the usable height is 720, so the break comes from
    // y 660 on. The absolute value gives the same margin for a top of either sign.
    if (y + kPageReserve >= page->pageHeight - std::abs(2 * page->pageTop)) {
        // Two line steps down from the top: 30 at the normal font size, 36 with an adjustment of
        // +3.
        y = 2 * (fa + 15);
        g.NextPage();
    }
    return false;
}

// Printed pages also break before headings and total lines, which the
// screen picture's limit does not need: there the section's rows already
// stop the drawing with room to spare.
bool ReportEngine::paperCheck(bool drawtocanv, ReportSurface& g, int& y) {
    // The result is false in every case, so callers may ignore it; what counts is that y may have
    // moved to a new page.
    if (!drawtocanv)
        nextpagecheck(false, g, y);
    return false;
}

// ---- the account section -------------------------------------------------------

QString ReportEngine::moneyRow(double amount, bool signedSum) const {
    return Formatters::formatmoney(ModDataDoers::cstb(amount, false), false, signedSum, QString());
}

// The rows of one account, in two halves that each read one index: the rows
// it receives (a transfer to itself counts once, as received) and the rows
// it only gives. The first column is the row's direction for the account.
// The period narrows what is read by whole days; each row's moment is then
// tested to the second. Drawn rows need the columns the indexes lack.
QString ReportEngine::rowQuery(bool drawn) const {
    QString dates;
    if (s_.startdate.isValid())
        dates += QStringLiteral(" AND DateCreated >= ?");
    if (s_.stopdate.isValid())
        dates += QStringLiteral(" AND DateCreated < ?");
    // AddAccount reads these columns by number: 0 direction, 1 date, 2 amount, 3 currency, 4 rate,
    // and for drawn rows 5 to 9 from AccountTo to Memo. A column added in the middle would shift
    // the ones after it.
    const QString columns = QStringLiteral(", DateCreated, Amount, Currency, ExchangeRate") +
                            (drawn ? QStringLiteral(", AccountTo, AccountFrom, CheckNumber, Payee, Memo") : QString()) +
                            QStringLiteral(" FROM Transactions ");
    // IS NOT also keeps rows whose AccountTo is null, which a plain inequality would drop. Rows
    // that are only summed need no order, so the sort is left out for them.
    return QStringLiteral("SELECT 1") + columns + QStringLiteral("WHERE AccountTo = ?") + dates +
           QStringLiteral(" UNION ALL SELECT -1") + columns + QStringLiteral("WHERE AccountFrom = ? AND AccountTo IS NOT ?") +
           dates + (drawn ? QStringLiteral(" ORDER BY DateCreated") : QString());
}

QVariantList ReportEngine::rowParameters(qint64 accountid) const {
    QVariantList dates;
    if (s_.startdate.isValid())
        dates << s_.startdate.date().toString(QStringLiteral("yyyy-MM-dd"));
    // The stop is the day after, excluded: a stop of 2009-03-31 reads dates below "2009-04-01",
    // which takes in "2009-03-31 23:59:59" as well as the bare day.
    if (s_.stopdate.isValid())
        dates << s_.stopdate.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // Must follow the placeholders of rowQuery: the account and the dates for the received half,
    // then the account twice and the dates again for the given half. Both methods test the same
    // two bounds, so the counts agree.
    return QVariantList{accountid} + dates + QVariantList{accountid, accountid} + dates;
}

// A stored DateCreated as "YYYY-MM-DD HH:MM:SS" (a day alone is its first
// second), which compares as text; empty when it holds no date.
QString ReportEngine::momentText(const QString& stored, QDate& day) {
    // The length is tested first, because the character positions after it must exist.
    if (stored.size() < 10 || stored.at(4) != QLatin1Char('-') || stored.at(7) != QLatin1Char('-'))
        return {};
    bool ok1 = false, ok2 = false, ok3 = false;
    const int y = QStringView(stored).left(4).toInt(&ok1);
    const int m = QStringView(stored).mid(5, 2).toInt(&ok2);
    const int d = QStringView(stored).mid(8, 2).toInt(&ok3);
    // Rejects dates that do not exist, such as "2009-02-30". The day is set only once the text has
    // passed.
    if (!ok1 || !ok2 || !ok3 || !QDate::isValid(y, m, d))
        return {};
    day = QDate(y, m, d);
    // A full text with a space after the day is kept as it is. Other forms count from the start of
    // their day, so "2009-03-15T10:30:00" becomes "2009-03-15 00:00:00".
    if (stored.size() == 19 && stored.at(10) == QLatin1Char(' '))
        return stored;
    return stored.left(10) + QStringLiteral(" 00:00:00");
}

bool ReportEngine::inPeriod(const QString& moment) const {
    // Plain text comparison is enough because year, month, day and time stand in falling order
    // with fixed widths. Both bounds are inclusive.
    if (!startText_.isEmpty() && moment < startText_)
        return false;
    // The stop day counts whole, whatever time of day the stop date carries.
    if (!stopText_.isEmpty() && moment > stopText_)
        return false;
    return true;
}

QString ReportEngine::accountName(qint64 id) {
    return db_.scalar(QStringLiteral("SELECT Name FROM Dorivori WHERE ID = ?"), {id}).toString();
}

QString ReportEngine::payeeName(qint64 id) {
    // Names are kept for the life of the engine, so a payee met in many rows and accounts is read
    // once. An empty name is kept too and not looked up again.
    auto found = payees_.constFind(id);
    if (found != payees_.constEnd())
        return *found;
    const QString name = PayeeInfo::ReadName(db_, id);
    payees_.insert(id, name);
    return name;
}

bool ReportEngine::AddAccount(qint64 accountid, ReportSurface& g, int x, int& y, double& runningtotal,
                              bool dosubaccounts, bool issubaccount, bool toscreen) {
    // An excluded account takes its whole branch with it: neither its rows nor its sub-accounts
    // are drawn or added to the total.
    if (s_.ExcludedDorivori.contains(accountid))
        return false;
    // An account met again below itself closes a cycle of parents; its
    // section is already being drawn.
    if (path_.contains(accountid))
        return false;
    // The path holds the accounts whose sections are open at this moment, not all those drawn so
    // far.
    path_.insert(accountid);
    struct Leave {
        QSet<qint64>& path;
        qint64 id;
        // Runs on every way out, including the early returns and an exception, so the account can
        // be drawn again later by the same engine.
        ~Leave() { path.remove(id); }
    } leave{path_, accountid};

    // On paper a sub-section's heading may fall at the page's foot when no
    // rows were drawn above it.
    paperCheck(toscreen, g, y);
    const int s = s_.fontadjust;
    // The line height for this section: 15 at the normal font size, 12 at an adjustment of -3.
    const int step = s + 15;
    const int W = g.width();
    const bool each = s_.DrawEachItem;
    // The section's own sum is the running total less this value. Entered at 500, with rows of 120
    // and a sub-account of 30, the total becomes 650 and the closing line shows 150.
    const double entry = runningtotal;

    QString name;
    // Stays -1 when the account has no row, which leaves the heading empty instead of reaching
    // outside the list of type names.
    int type = -1;
    {
        auto st = db_.prepare(QStringLiteral("SELECT Name, Type FROM Dorivori WHERE ID = ?"));
        st.bindInt(1, accountid);
        if (st.step()) {
            name = st.textValue(0);
            type = int(st.intValue(1));
        }
    }
    const QStringList& typeNames = RunState::instance().AccountTypeNames;
    const QString heading =
        type >= 0 && type < typeNames.size() ? name + QLatin1Char(' ') + typeNames.at(type) : QString();
    const bool signedSum = !AccountTypes::isIncomeOrExpense(type);

    // Heading.
    g.setForeColor(kBlack);
    g.setTextSize(s + 11);
    g.setBold(!issubaccount);
    g.DrawString(heading, x + 20, y);
    if (each || !issubaccount)
        g.DrawLine(x + 20, y + 2, W - 20, y + 2);
    // Without individual items y stays on the heading, so the subtotal or closing figure lands on
    // the same line. An account without sub-accounts then takes a single line.
    if (each)
        y += step;
    if (each && !issubaccount) {
        g.setForeColor(kGrey);
        g.setTextSize(s + 9);
        g.setBold(true);
        g.DrawString(tr("Date"), x + 30, y);
        g.DrawString(tr("Num"), x + 90, y);
        g.DrawString(tr("Payee"), x + 140, y);
        g.DrawString(tr("Account To/From"), x + 265, y);
        g.DrawString(tr("Memo"), x + 395, y);
        drawRight(g, tr("Amount"), W - 20, y);
        y += step;
    }

    // The account's rows in the period.
    if (s_.reporttype != BalanceSheet) {
        const bool trans = s_.DisplayedCurrency.compare(QLatin1String("trans"), Qt::CaseInsensitive) == 0;
        const bool negate = AccountTypes::is(type, AccountType::Income) || AccountTypes::is(type, AccountType::Equity);
        // Rows in different currencies cannot be added as they stand, so with "trans" the sum runs
        // in the default currency while each row shows its own.
        const QString sumCurrency = trans ? s_.currencies.defaultcurrency : s_.DisplayedCurrency;
        // Names of the accounts on the other side, kept for this section only, so repeated
        // transfers with one account cost one lookup.
        QHash<qint64, QString> names;
        auto st = db_.prepare(rowQuery(each));
        st.bindAll(rowParameters(accountid));
        while (st.step()) {
            QDate day;
            const QString moment = momentText(st.textValue(1), day);
            // A row whose stored date cannot be read is left out of both the listing and the sum,
            // even when the period is open at both ends.
            if (!moment.isEmpty() && inPeriod(moment)) {
                const double dir = double(st.intValue(0));
                const double amount = st.doubleValue(2);
                const QString currency = st.textValue(3);
                const double rate = st.doubleValue(4);
                // The direction gives the sign: +1 for a row this account receives, -1 for one it
                // gives.
                double summed = dir * s_.currencies.rowtotalincurrency(amount, currency, rate, sumCurrency);
                const double shown =
                    trans ? dir * s_.currencies.rowtotalincurrency(amount, currency, rate, QStringLiteral("trans"))
                          : summed;
                // Income and equity grow by what they give. A converted amount of 100 given by an
                // income account is -100 by direction and adds +100 to the total. The row's
                // displayed amount was taken before this turn and keeps its direction.
                if (negate)
                    summed = -summed;
                runningtotal += summed;
                if (each) {
                    // For a received row the other side is the giver in column 6, for a given one
                    // the receiver in column 5.
                    const qint64 other = dir > 0 ? st.intValue(6) : st.intValue(5);
                    auto known = names.constFind(other);
                    const QString otherName = known != names.constEnd() ? *known : names[other] = accountName(other);
                    g.setForeColor(kBlack);
                    g.setTextSize(s + 10);
                    g.setBold(false);
                    const auto measure = [&g](const QString& text) { return g.exactWidth(text); };
                    g.DrawString(DateHelper::shortDateText(day), x + 30, y);
                    // 0 stands for a row without a check number, also when the column is null, and
                    // leaves the space blank.
                    const qint64 check = st.intValue(7);
                    if (check != 0)
                        g.DrawString(QString::number(check), x + 90, y);
                    g.DrawString(Formatters::getstringthatfits(measure, 120, payeeName(st.intValue(8)), false),
                                 x + 140, y);
                    g.DrawString(Formatters::getstringthatfits(measure, 130, otherName, false), x + 265, y);
                    // At x 10 the memo starts at 405 and may reach W - 110. The amount ends at W -
                    // 20, so 90 stay free for it.
                    g.DrawString(Formatters::getstringthatfits(measure, W - 515, st.textValue(9), false), x + 395, y);
                    QString shownText = moneyRow(shown, false);
                    if (trans)
                        shownText += QLatin1Char(' ') + s_.currencies.getcurrencydescriptivestring(currency);
                    drawRight(g, shownText, W - 20, y);
                    y += step;
                    // Stopping here leaves the section without its closing line. The result
                    // travels up through the parents' sections, which then draw nothing more
                    // either.
                    if (nextpagecheck(toscreen, g, y))
                        return true;
                }
            }
            if (giveWay())
                return true;
        }
    }

    // Sub-accounts, each drawn whatever its own taxable mark: the report's
    // taxable filter picks top-level accounts only.
    QList<qint64> subs;
    if (dosubaccounts) {
        auto st = db_.prepare(
            QStringLiteral("SELECT ID FROM Dorivori WHERE AccountAttachedTo = ? ORDER BY Name COLLATE NOCASE"));
        st.bindInt(1, accountid);
        while (st.step())
            subs << st.intValue(0);
        // AddAccount would skip an ancestor anyway. Dropping it here keeps an account whose only
        // child closes a cycle from getting a subtotal with nothing below it.
        subs.removeIf([this](qint64 id) { return path_.contains(id); });
    }
    const bool hasSubs = !subs.isEmpty();
    if (hasSubs) {
        if (each)
            y += 3;
        g.setForeColor(kBlack);
        g.setTextSize(s + 10);
        g.setBold(false);
        const QString label = name + QLatin1Char(' ') + tr("Subtotal");
        const int w = g.StringWidth(label);
        if (each) {
            g.DrawLine(W - 120 - w, y - (s + 12), W - 20, y - (s + 12));
            g.DrawString(label, W - 120 - w, y);
        }
        // At this point the total holds only the account's own rows. The sub-accounts follow with
        // their own lines and are included in the closing figure.
        drawRight(g, moneyRow(runningtotal - entry, signedSum), W - 20, y);
        y += step;
        for (qint64 sub : subs) {
            // The same running total goes down, so a sub-account adds straight into its parent's
            // sum. x is passed unchanged, so sub-sections are not indented.
            if (AddAccount(sub, g, x, y, runningtotal, true, true, toscreen))
                return true;
            if (giveWay())
                return true;
        }
    }

    // Closing line.
    if (each)
        y += 3;
    g.setForeColor(kBlack);
    g.setTextSize(s + 10);
    g.setBold(!issubaccount);
    const QString label = name + QLatin1Char(' ') + (issubaccount ? tr("Subtotal") : tr("Total"));
    const int w = g.StringWidth(label);
    if (each || (!issubaccount && hasSubs))
        g.DrawLine(W - 120 - w, y - (s + 12), W - 20, y - (s + 12));
    // Without items and without sub-accounts the heading on this line already names the account,
    // so a label would only repeat it beside the figure.
    if (each || hasSubs)
        g.DrawString(label, W - 120 - w, y);
    drawRight(g, moneyRow(runningtotal - entry, signedSum), W - 20, y);
    // A sub-account leaves one line step, a top-level account two, which sets the main sections
    // apart.
    y += issubaccount ? step : 2 * step;

    // Balances of different kinds of account have no common sum in the ledger. The total goes back
    // to its entry value after the closing line has used it, so such a section passes nothing on.
    if (s_.reporttype == GeneralLedger && !AccountTypes::isIncomeOrExpense(type))
        runningtotal = entry;
    return false;
}

// ---- income and expense listings ------------------------------------------------

QList<qint64> ReportEngine::topLevelOfType(int type) {
    // taxablestring is one of the fixed conditions above, never outside text.
    auto st = db_.prepare(QStringLiteral("SELECT ID FROM Dorivori WHERE ") + taxablestring_ +
                          QStringLiteral("Type = ? AND AccountAttachedTo = ? ORDER BY Name COLLATE NOCASE"));
    st.bindInt(1, type);
    st.bindInt(2, -1);
    QList<qint64> ids;
    while (st.step())
        ids << st.intValue(0);
    return ids;
}

bool ReportEngine::incomeExpense(ReportSurface& g, int& y, bool drawtocanv) {
    const int t = s_.reporttype;
    const int fa = s_.fontadjust;
    const int income = AccountTypes::code(AccountType::Income);
    const int expense = AccountTypes::code(AccountType::Expense);
    // The filter must be set before topLevelOfType builds its query, which happens in the same
    // call. Reports on all accounts match neither branch and keep the empty filter left by
    // StartDraw.
    const auto list = [&](int accountType, double& total) {
        if (t == TaxableIncome || t == DeductibleExpenses || t == TaxableIncomeAndDeductibleExpenses)
            taxablestring_ = kTaxableOnly;
        else if (t == NonTaxableIncome || t == NonDeductibleExpenses || t == NonTaxableIncomeAndNonDeductibleExpenses)
            taxablestring_ = kNonTaxableOnly;
        return accountWalk(topLevelOfType(accountType), g, y, total, drawtocanv);
    };

    if (isOneList(t)) {
        double total = 0;
        const bool incomeList = t == TaxableIncome || t == NonTaxableIncome || t == AllIncome;
        if (list(incomeList ? income : expense, total))
            return true;
        paperCheck(drawtocanv, g, y);
        drawTotalLine(g, y, tr("TOTAL"), total);
        return false;
    }

    // Each half has its own total. AddAccount turns income positive, so the result is a plain
    // difference: 900 of income and 650 of expenses give 250.
    double incomeTotal = 0, expenseTotal = 0;
    if (list(income, incomeTotal))
        return true;
    paperCheck(drawtocanv, g, y);
    drawTotalLine(g, y, tr("INCOME TOTAL"), incomeTotal);
    y += 2 * (fa + 15);
    if (list(expense, expenseTotal))
        return true;
    paperCheck(drawtocanv, g, y);
    drawTotalLine(g, y, tr("EXPENSE TOTAL"), expenseTotal);
    // The extra 20 gives the larger last line and its double rule room. The page check has to come
    // after this move, because it judges the y at which the line will stand.
    y += 2 * (fa + 15) + 20;
    paperCheck(drawtocanv, g, y);
    drawLastLine(g, y, t == ProfitAndLossStandard ? tr("NET INCOME") : tr("TOTAL (Income - Expenses)"),
                 incomeTotal - expenseTotal);
    y += 2 * (fa + 15);
    return false;
}

// ---- balance sheet ----------------------------------------------------------------

bool ReportEngine::balanceSheet(ReportSurface& g, int& y, bool drawtocanv) {
    const int base = 12 + s_.fontadjust;
    // The sheet's date means the end of that day.
    const QDateTime asOf = s_.startdate.isValid() ? DateHelper::endOfDay(s_.startdate.date()) : QDateTime();
    const auto line = [&](const QString& label, int x, bool bold, const QString* amount, int advance) {
        // The check comes before the text, so a label and its amount stay together on one page.
        paperCheck(drawtocanv, g, y);
        g.setForeColor(kBlack);
        g.setBold(bold);
        g.setTextSize(base);
        g.DrawString(label, x, y);
        if (amount)
            drawRight(g, *amount, kFixedEdge, y);
        y += advance;
    };
    const auto cstb = [](double v) { return ModDataDoers::cstb(v, false); };

    struct Listed {
        qint64 id;
        QString name;
    };
    const auto accountsOf = [&](int type, bool topLevelOnly) {
        // The second placeholder and its value below depend on the same flag and must change
        // together.
        QString sql = QStringLiteral("SELECT ID, Name FROM Dorivori WHERE Type = ?");
        if (topLevelOnly)
            sql += QStringLiteral(" AND AccountAttachedTo = ?");
        sql += QStringLiteral(" ORDER BY Name COLLATE NOCASE");
        auto st = db_.prepare(sql);
        st.bindInt(1, type);
        if (topLevelOnly)
            st.bindInt(2, -1);
        // The whole list is read before the first balance is asked for, so the balance operations
        // do not run while this statement is being stepped.
        std::vector<Listed> rows;
        while (st.step())
            rows.push_back({st.intValue(0), st.textValue(1)});
        return rows;
    };
    // `shown` turns a balance into the text of its row; an empty optional
    // lists no row. True when the drawing stopped.
    const auto rowsOf = [&](const std::vector<int>& types, bool topLevelOnly, int x, double& total,
                            const std::function<std::optional<QString>(int, double, const QString&)>& shown) {
        for (int type : types) {
            for (const Listed& a : accountsOf(type, topLevelOnly)) {
                const QString t = AccountBalances::GetMyBalance(db_, sink_, a.id, asOf, s_.DisplayedCurrency);
                if (const auto text = shown(type, valueOf(t), t)) {
                    g.setForeColor(kBlack);
                    g.setBold(false);
                    g.setTextSize(base);
                    g.DrawString(a.name, x, y);
                    // The total adds the text as printed, read back as a number, so the column
                    // adds up to its total even where a row was rounded.
                    total += valueOf(*text);
                    drawRight(g, *text, kFixedEdge, y);
                    y += 18;
                }
                // The check also runs for an account that got no row, so a long list of unlisted
                // accounts can still be cancelled.
                if (nextpagecheck(drawtocanv, g, y) || giveWay())
                    return true;
            }
        }
        return false;
    };
    const int card = AccountTypes::code(AccountType::CreditCard);
    const int payable = AccountTypes::code(AccountType::DorivoriPayable);

    double assets = 0, liabilities = 0, equity = 0;
    line(tr("ASSETS"), 20, true, nullptr, 20);
    // A card in credit is an asset, shown as the positive amount held.
    if (rowsOf({0, 1, card, 5, 7}, false, 30, assets,
               [&](int type, double v, const QString& t) -> std::optional<QString> {
                   if (type != card)
                       return t;
                   // Cards are asked for in both lists, and the sign decides where each one
                   // appears. A balance of -25 is an asset of 25, a balance of 40 a liability of
                   // 40, and 0 gives no row in either.
                   if (v < 0)
                       return cstb(-v);
                   return std::nullopt;
               }))
        return true;
    QString text = cstb(assets);
    line(tr("TOTAL ASSETS"), 40, true, &text, 40);
    line(tr("LIABILITIES AND STOCKHOLDERS EQUITY"), 20, true, nullptr, 20);
    line(tr("LIABILITIES"), 30, false, nullptr, 20);
    // Every liability shows the amount owed: a payable account holding
    // unpaid bills is negative in its register, a card that is owed money
    // positive, a liability positive.
    if (rowsOf({card, payable, 8}, false, 40, liabilities,
               [&](int type, double v, const QString& t) -> std::optional<QString> {
                   if (type == card)
                       return v > 0 ? std::optional<QString>(cstb(v)) : std::nullopt;
                   // A payable balance of -300 is listed as 300 owed.
                   if (type == payable)
                       return cstb(-v);
                   return t;
               }))
        return true;
    text = cstb(liabilities);
    line(tr("TOTAL LIABILITIES"), 50, true, &text, 18);
    line(tr("STOCKHOLDERS' EQUITY"), 30, false, nullptr, 20);
    if (rowsOf({9}, true, 40, equity,
               [](int, double, const QString& t) -> std::optional<QString> { return t; }))
        return true;
    // This is the balancing figure and is not read from any account. Assets of 1000 with
    // liabilities of 300 and equity of 200 leave 500, and the total equity below is then 700.
    const QString retained = cstb(assets - (liabilities + equity));
    line(tr("Retained Earnings"), 40, false, &retained, 18);
    text = cstb(equity + valueOf(retained));
    line(tr("TOTAL EQUITY"), 50, true, &text, 18);
    // Because of the balancing figure, liabilities and equity come to the assets by construction,
    // so the assets are printed here again.
    text = cstb(assets);
    line(tr("TOTAL LIABILITIES AND STOCKHOLDERS EQUITY"), 60, true, &text, 40);
    return false;
}

// ---- statement of cash flows ----------------------------------------------------------

bool ReportEngine::cashFlows(ReportSurface& g, int& y, bool drawtocanv, std::optional<int>& width) {
    const int fa = s_.fontadjust;
    // The statement needs both ends of the period. Without them it is one sentence as wide as the
    // surface, and it counts as finished, not as stopped.
    if (!s_.startdate.isValid() || !s_.stopdate.isValid()) {
        width = g.width();
        g.DrawString(tr("You must enter a start and stop date for Cash Flow Reports"), 40, 40);
        return false;
    }
    width = 0;

    struct Row {
        qint64 id;
        int type;
        QString name;
    };
    const auto rowsOf = [&](const QList<int>& types) {
        // One test for each type: two types give "Type = ? OR Type = ?". The list must not be
        // empty, or the WHERE would have no condition.
        QStringList tests;
        for (int i = 0; i < types.size(); ++i)
            tests << QStringLiteral("Type = ?");
        auto st = db_.prepare(QStringLiteral("SELECT ID, Type, Name FROM Dorivori WHERE ") +
                              tests.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY Name COLLATE NOCASE"));
        for (int i = 0; i < types.size(); ++i)
            st.bindInt(i + 1, types.at(i));
        std::vector<Row> rows;
        while (st.step())
            rows.push_back({st.intValue(0), int(st.intValue(1)), st.textValue(2)});
        return rows;
    };
    // Only money that moved through the accounts explains the cash: the
    // historical data's income and expense totals moved none (the opening
    // balances already hold their effect), so the closing cash stays the cash
    // the bank and cash accounts hold.
    const auto figure = [&](qint64 id) {
        return valueOf(AccountBalances::CalculateMovedInRange(
            db_, sink_, id, s_.startdate, DateHelper::endOfDay(s_.stopdate.date()), s_.DisplayedCurrency));
    };
    // Leaves y on the line it drew, so that rules can still be placed against that line. Each
    // caller advances y itself.
    const auto draw = [&](const QString& label, int x, int size, const double* amount) {
        paperCheck(drawtocanv, g, y);
        g.setForeColor(kBlack);
        g.setBold(true);
        g.setTextSize(size + fa);
        g.DrawString(label, x, y);
        if (amount)
            drawRight(g, ModDataDoers::cstb(*amount, false), kFixedEdge, y);
    };
    const auto rule = [&](int at) { g.DrawLine(400, at, kFixedEdge, at); };

    double incomeTotal = 0, expenseTotal = 0;
    // This pass only adds up and draws nothing, so it asks for cancelling but needs no page check.
    for (const Row& r : rowsOf({AccountTypes::code(AccountType::Income), AccountTypes::code(AccountType::Expense)})) {
        (AccountTypes::is(r.type, AccountType::Income) ? incomeTotal : expenseTotal) += figure(r.id);
        if (giveWay())
            return true;
    }
    const double netIncome = incomeTotal - expenseTotal;

    draw(tr("OPERATING ACTIVITIES"), 40, 12, nullptr);
    y += 20 + fa;
    draw(tr("Net Income"), 50, 11, &netIncome);
    y += 18 + fa;
    draw(tr("Adjustments"), 50, 11, nullptr);
    y += 18 + fa;
    // What is owed on cards and loans rose with the cash it brought in; what
    // is held in receivables, payables and assets took cash to build up. Each
    // line shows what it adds, so the column adds up to its subtotal.
    double operating = netIncome;
    for (const Row& r : rowsOf({2, 5, 6, 7, 8})) {
        const double f = figure(r.id);
        // A loan that rose by 200 brought in cash and adds 200, while a receivable that rose by
        // 200 tied it up and adds -200.
        const double adds = AccountTypes::balanceIsOwed(r.type) ? f : -f;
        g.setForeColor(kBlack);
        g.setBold(true);
        g.setTextSize(11 + fa);
        g.DrawString(r.name, 60, y);
        drawRight(g, ModDataDoers::cstb(adds, false), kFixedEdge, y);
        y += 18 + fa;
        operating += adds;
        if (nextpagecheck(drawtocanv, g, y) || giveWay())
            return true;
    }
    draw(tr("Net Cash from Operating Activities"), 40, 11, &operating);
    // The rule is drawn after its label because draw may have moved y to a new page; 16 above the
    // baseline puts it between the rows and their subtotal.
    rule(y - 16);
    y += 38 + fa;

    draw(tr("FINANCING ACTIVITIES"), 40, 12, nullptr);
    y += 20 + fa;
    double financing = 0;
    for (const Row& r : rowsOf({AccountTypes::code(AccountType::Equity)})) {
        // Equity is taken with its own sign: capital paid in during the period counts as cash
        // received.
        const double f = figure(r.id);
        g.setForeColor(kBlack);
        g.setBold(true);
        g.setTextSize(11 + fa);
        g.DrawString(r.name, 60, y);
        drawRight(g, ModDataDoers::cstb(f, false), kFixedEdge, y);
        y += 18 + fa;
        financing += f;
        if (nextpagecheck(drawtocanv, g, y) || giveWay())
            return true;
    }
    draw(tr("Net Cash from Financing Activities"), 40, 11, &financing);
    rule(y - 16);
    rule(y + 2);
    y += 38 + fa;

    const double increase = operating + financing;
    draw(tr("Net Cash increase for period"), 40, 11, &increase);
    y += 38 + fa;

    // The last second before the start day: a start of 2009-03-01 gives 2009-02-28 23:59:59. The
    // opening cash thus holds nothing of the period whose increase is added to it below.
    const QDateTime before(s_.startdate.date().addDays(-1), QTime(23, 59, 59));
    double opening = 0;
    // For a named currency each bank and cash account is asked for its balance in that currency
    // and the results are added. Otherwise the shared cash total supplies the figure.
    if (namedCurrency(s_.DisplayedCurrency)) {
        for (const Row& r : rowsOf({AccountTypes::code(AccountType::Bank), AccountTypes::code(AccountType::Cash)}))
            opening += valueOf(AccountBalances::GetMyBalance(db_, sink_, r.id, before, s_.DisplayedCurrency));
    } else {
        opening = Globals::GetCashTotalAtDate(db_, sink_, before);
    }
    draw(tr("Cash at beginning of period"), 40, 11, &opening);
    rule(y + 2);
    y += 18 + fa;
    // Worked out, not read from the accounts: an opening of 500 and an increase of 150 give 650.
    const double closing = opening + increase;
    draw(tr("Cash at end of period"), 30, 11, &closing);
    rule(y + 2);
    rule(y + 4);
    y += 18 + fa;
    return false;
}
