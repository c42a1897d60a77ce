#pragma once

#include "base/BackgroundJob.h"
#include "controls/RowTags.h"
#include "data/BalanceCache.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Database;
}

// One row of the main window's drawn account list.
struct CanvRow {
    QStringList Columns;
    QVariant RowTag;
    QVector<QVariant> ColTags;
    qint64 Y = 0;
    qint64 Height = 0;
    // The association a header stands for, as stored ("None" for the
    // ungrouped accounts); empty on every other row.
    QString Association;

    void SetupColumns(int count);
    void SetColumn(int index, const QString& text);
    QVariant GetCellTag(int index) const;
    void SetColumnTag(int index, const QVariant& value);
    QString GetCell(int index) const;
};

// Everything the drawn account list (LBmainwinCanv) knows and decides, without
// drawing: the rows and the three per-row arrays, the selection, the special
// rows, the tree fill, the heights and positions a paint records, the scroll
// bar, the hit test and the mouse and key rules. The canvas paints what this
// computes and passes its input events in.
class AccountListRows {
public:
    AccountListRows();
    virtual ~AccountListRows() = default;

    // ---- per-row arrays and flags
    QVector<QVariant> additionalrowinfo;  // level: -1 special, 0 header, 1.. accounts
    QVector<QString> CachedBalances;      // balance text
    bool IsLoading = false;               // set by the window while it rebuilds
    bool isforsetup = false;
    QVector<qint64> accounttypes;  // icon code: type, or -1
    bool isforselection = false;

    std::vector<CanvRow> MyRows;
    qint64 LastIndex = 0;
    qint64 ColumnCount = 0;
    qint64 mListIndex = -1;
    qint64 lastclickrow = -1;
    qint64 lastClickTicks = 0;
    qint64 ScrollAt = 0;
    qint64 MaxScrollAt = 0;
    bool DraggingScrollbar = false;
    qint64 ScrollbarDragStartOffset = 0;
    qint64 scrollBarY = 0;
    qint64 scrollBarHeight = 0;
    qint64 mMaxHeight = -1;
    bool WasContextualClick = false;

    // ---- the list's events, for the window that holds it
    std::function<void()> Change;
    // Set by Change when the window refused the choice and put the
    // selection back (a typed row kept by "Cancel"): the click that chose
    // it opens no menu.
    bool ChangeRefused = false;
    std::function<void()> WasDoubleClick;
    std::function<void()> MakeContextualMenu;
    std::function<qint64()> WantsRecurAmount;

    // ---- rows
    int ListCount() const { return int(MyRows.size()); }
    void AddRow(const QString& text, bool header);
    // Empties the rows only; the per-row arrays and the selection stay.
    void DeleteAllRows();
    QString Cell(qint64 row, qint64 column) const;
    void setCell(qint64 row, qint64 column, const QString& text);
    QVariant RowTag(qint64 row) const;
    void setRowTag(qint64 row, const QVariant& value);
    QVariant CellTag(qint64 row, qint64 column) const;
    void setCellTag(qint64 row, qint64 column, const QVariant& value);

    // ---- selection
    qint64 ListIndex() const { return mListIndex; }
    // Below ListCount (negative values included): SetSelectedRow; else ignored.
    void setListIndex(qint64 value);
    // Store, repaint at once, raise Change: always, also for the same row.
    void SetSelectedRow(qint64 index);
    // Forgets the selection without a repaint or Change (a rebuild's rows are
    // new rows, and another company file's rows are someone else's).
    void clearSelectionQuietly() { mListIndex = -1; }
    // Stores and repaints without Change: a selection put back or carried on
    // by the window, not a new choice.
    void setListIndexQuietly(qint64 index) {
        mListIndex = index;
        repaintNow();
    }

    // ---- special rows
    void InsertSpecialRow(const QString& text, const QString& tag, bool select);
    void RemoveSearchRow();
    static QString searchLabel(const QString& text);

    // ---- heights
    qint64 MaxHeight();
    bool ScrollBarVisible();
    qint64 CalculateMaxHeight();

    // ---- the tree (on the open company file)
    void AddAssociation(const QString& association, bool flag, const QString& filter);
    void AddAccount(qint64 id, const QString& name, qint64 level, bool withSubs);
    // One balance text per row; rows without an account keep "". A balance
    // summed from the account's rows is summed in the background: its row
    // keeps the text it showed until the sum arrives (balancesArrived()).
    void UpdateBalances();
    bool balancesRunning() const;
    // Blocks until the background sums have ended; their texts come through
    // the event loop (tests).
    void waitForBalances();
    // The picture's name for a row ("IMGCash", "IMGCash2x" above scale 1,
    // "bicontaxes32" for code -1), empty for none.
    QString GetAccountIconName(qint64 index, double scalingFactor) const;

    // ---- what a paint records and draws
    enum class RowKind { Association, Special, Account };
    static RowKind kindOf(const CanvRow& row);
    // 30 for headers and special rows, 24 for accounts.
    static int heightOf(RowKind kind);
    // Records Y and Height from 10 - ScrollAt down to the first row that
    // reaches below the canvas; answers how many rows that covers.
    int layoutRows();
    int drawnRows() const { return drawnRows_; }
    // The scroll thumb: writes scrollBarY, scrollBarHeight and (when drawn)
    // MaxScrollAt; answers whether a thumb is drawn.
    bool layoutScrollBar();

    struct Placement {
        int nameX = 0;
        int nameBaseline = 0;
        int nameWidth = 0;   // the width the name may take
        int iconX = -1;      // -1: no picture
        int iconY = 0;
        int balanceX = 0;    // left edge of the balance
        int balanceBaseline = 0;
        int badgeRight = 0;  // recurring badge
        int badgeTop = 0;
    };
    // Where the row's parts go, its top at y; balanceWidth is the measured
    // balance text (0 when none); icons: ShowAccountIcons.
    Placement place(qint64 index, int y, int balanceWidth, bool icons);
    // A balance text reads below zero in the user's locale.
    static bool isNegativeBalance(const QString& text);

    // ---- input
    // The first drawn row whose band holds y; -1 outside the canvas or rows.
    qint64 hitRow(int x, int y) const;
    bool Event_MouseDown(int x, int y, bool contextual);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);
    // One unit moves the rows up 6 pixels.
    bool Event_MouseWheel(int deltaY);
    enum class Key { Up, Down, Other };
    bool Event_KeyDown(Key key);

    // ---- the canvas
    void setCanvasSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    virtual int canvasWidth() const { return width_; }
    virtual int canvasHeight() const { return height_; }

protected:
    // Repaints at once (the canvas); nothing here.
    virtual void repaintNow() {}
    // Balance texts summed in the background are in CachedBalances.
    virtual void balancesArrived() {}

private:
    struct SummedBalances {
        QHash<qint64, QString> texts;
        std::vector<BalanceCache::Write> writes;
        BalanceCache::Token asked;
    };
    void deliverBalances(SummedBalances&& summed);
    // The texts last shown per account, with the file they belong to.
    QHash<qint64, QString> shownBalances_;
    QString shownBalancesPath_;
    std::unique_ptr<QObject> balancesContext_;
    std::unique_ptr<BackgroundJob::Job<SummedBalances>> balancesJob_;

    CanvRow* rowAt(qint64 row);
    const CanvRow* rowAt(qint64 row) const;
    void clampScroll();
    int drawnRows_ = 0;
    int width_ = 0;
    int height_ = 0;
};
