#pragma once

#include "reports/ReportSettings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <exception>
#include <functional>
#include <optional>

class ReportSurface;
namespace db {
class Database;
}
namespace BalanceCache {
class Sink;
}

// The extent of one drawing: mypictheight, and mypictwidth when the drawing
// reached its normal end (a drawing stopped at the picture's limit leaves
// the width as it was).
struct ReportExtent {
    int mypictheight = 0;
    std::optional<int> mypictwidth;
    bool stopped = false;
};

// What one drawing came to: its extent; whether it could read the company
// file whole; and a failure other than a failed read that ended it.
struct ReportOutcome {
    ReportExtent extent;
    bool couldNotBeRead = false;
    std::exception_ptr failure;
};

// The report drawer: lays out the report its settings describe onto a
// surface, reading through the connection it is given (the worker's own
// read-only one on screen, the open company's when printing). One engine
// draws one report; what it works out along the way (taxablestring, totals,
// the extent) belongs to that drawing alone.
class ReportEngine {
public:
    // `cancelled` is asked at every point where the drawing may give way; a
    // true answer ends the drawing as a stop does.
    ReportEngine(db::Database& db, BalanceCache::Sink& sink, ReportSettings settings,
                 std::function<bool()> cancelled = {});

    ReportExtent StartDraw(ReportSurface& g, bool drawtocanv);
    // StartDraw, telling whether what it drew is the report. A balance or a
    // name the engine could not read is the empty text, which its totals
    // read as 0: a drawing that could not read the file whole (a failed
    // read, a look-up that answered empty for one included) drew figures of
    // nothing, and is neither shown nor printed. The failed read is told by
    // the connection on its own, not again as a failure of the drawing.
    ReportOutcome StartDrawWhole(ReportSurface& g, bool drawtocanv);
    // What a report that could not be read shows and prints instead: one
    // line in place of the title, on white.
    static void DrawCouldNotBeRead(ReportSurface& g, int fontadjust);

    // One account's section; true when the drawing must stop.
    bool AddAccount(qint64 accountid, ReportSurface& g, int x, int& y, double& runningtotal, bool dosubaccounts,
                    bool issubaccount, bool toscreen);

    // A page break on paper, the picture's limit on screen (true: stop).
    bool nextpagecheck(bool drawtocanv, ReportSurface& g, int& y);

    // Where a total's label ends on a surface this wide, so that the figure
    // drawn right-aligned after it never runs into it.
    static int totalLabelEnd(const ReportSurface& g, int width, const QString& figure);

    // The report's title with its date part.
    static QString GetChartDescription(db::Database& db, const ReportSettings& settings);

    const QString& taxablestring() const { return taxablestring_; }
    const ReportSettings& settings() const { return s_; }

    // The fixed taxable conditions of the account queries.
    static const QString kTaxableOnly;
    static const QString kNonTaxableOnly;

private:
    bool giveWay();
    bool paperCheck(bool drawtocanv, ReportSurface& g, int& y);
    void drawTotalLine(ReportSurface& g, int& y, const QString& label, double amount);
    void drawLastLine(ReportSurface& g, int y, const QString& label, double amount);
    void drawRight(ReportSurface& g, const QString& text, int edge, int y);
    // Section results: true when the drawing stopped.
    bool accountWalk(const QList<qint64>& ids, ReportSurface& g, int& y, double& total, bool drawtocanv);
    bool generalLedger(ReportSurface& g, int& y, double& total, bool drawtocanv);
    bool specificAccount(ReportSurface& g, int& y, double& total, bool drawtocanv);
    bool incomeExpense(ReportSurface& g, int& y, bool drawtocanv);
    bool cashFlows(ReportSurface& g, int& y, bool drawtocanv, std::optional<int>& width);
    bool balanceSheet(ReportSurface& g, int& y, bool drawtocanv);
    QList<qint64> topLevelOfType(int type);
    QString accountName(qint64 id);
    QString payeeName(qint64 id);
    QString moneyRow(double amount, bool signedSum) const;
    QString rowQuery(bool drawn) const;
    QVariantList rowParameters(qint64 accountid) const;
    static QString momentText(const QString& stored, QDate& day);
    bool inPeriod(const QString& moment) const;

    db::Database& db_;
    BalanceCache::Sink& sink_;
    ReportSettings s_;
    std::function<bool()> cancelled_;
    QString taxablestring_;
    QString startText_;  // the period's bounds as stored moments
    QString stopText_;
    QSet<qint64> path_;  // accounts whose sections enclose the current one
    QHash<qint64, QString> payees_;
};
