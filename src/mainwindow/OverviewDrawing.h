#pragma once

#include "mainwindow/THROverview.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <memory>

class QFont;
class QPainter;

// One drawn bar's hit rectangle and hover text.
struct ChartRegion {
    int Left = 0;
    int Top = 0;
    int Bottom = 0;
    int Right = 0;
    QString name;
    QString amount;
    QString ID;  // name, value and left edge: the bar's identity across paints
    // Every edge counts as inside.
    bool IsWithinRegion(int x, int y) const { return Left <= x && x <= Right && Top <= y && y <= Bottom; }
};

// The overview page's figures as the canvas holds them.
struct OverviewCanvasData {
    std::shared_ptr<const OverviewBalances> MyAccountBalances;  // none before the first hand-over
    QVector<qint64> SortedExpenseDorivori;
    QVector<qint64> SortedBalanceDorivori;
    double MyMaxExpenseAmount = 0;
    double MyMaxAccountChange = 0;
    double TotalIncome = 0;
    double TotalExpense = 0;
    qint64 NumberOfTransactions = 0;
    // The last run could not read the company file: the page says so under
    // its title and draws no figure.
    bool CouldNotBeRead = false;
};

// The overview picture: header, income and expense bars with "Other",
// balance-change bars and the hover label. Every paint lays it out afresh
// from the size and records each bar's region.
class OverviewDrawing {
public:
    // What a paint reads besides the figures.
    struct Context {
        int W = 0;
        int H = 0;
        QString WithinRegionID;
        QPoint pointer;  // the pointer's position now, canvas coordinates
        QString companyName;
        QString currencySymbol;
    };

    // Geometry of a canvas size.
    static int half(int W) { return W / 2; }
    static int section(int H) { return (H - 130) / 2; }
    static int slotCount(int W) { return W / 2 >= 45 ? (W / 2 - 45) / 53 : -1; }

    // Draws the page; may raise data.MyMaxExpenseAmount to an "Other" sum.
    static void Paint(QPainter& g, const Context& c, OverviewCanvasData& data, QVector<ChartRegion>& regions);

    // The hover label's box for a text drawn in font: at the pointer, kept
    // 10 px inside the right edge and never above y 25.
    static QRect HoverBox(const QFont& font, const QString& text, QPoint pointer, int W);

    static QString Title(const QString& companyName);
    static QString Subtitle(qint64 transactions);
    // The line under the title of a page whose figures could not be read.
    static QString CouldNotBeReadText();

private:
    // The title and the line under it, right-aligned at the top.
    static void DrawHeader(QPainter& g, const Context& c, const QString& subtitle);
    static void DrawBar(QPainter& g, QVector<ChartRegion>& regions, const QString& symbol, int x, int top, int width,
                        int bottom, double value, double max, const QString& colour, const QString& label);
    static void DrawHorizontalBar(QPainter& g, QVector<ChartRegion>& regions, const QString& symbol, int span,
                                  int centre, int gap, int top, int height, double value, double max,
                                  const QString& label);
};
