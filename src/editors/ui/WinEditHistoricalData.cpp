/*
 * Lets the user type past totals for each account, by month or by year. Opening loads the stored
 * settings and amounts, then fills the account tree; choosing an account there lists its periods
 * on the right, where amounts are edited in place. Each accepted amount goes into `entries` under
 * its period's key, so it survives a switch to another account. OK hands `entries` to
 * HistoricalData::save in one go, and any other way of closing drops them. `isloading` keeps the
 * menu handlers from treating changes made by code as choices made by the user.
 */
#include "editors/ui/WinEditHistoricalData.h"

#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "format/Formatters.h"
#include "controls/RowTags.h"
#include "controls/ui/LBmainwin.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Turns null by itself when the window is deleted after closing, which is how instance() knows
// that it has to make a new one.
QPointer<WinEditHistoricalData> s_window;


}  // namespace

WinEditHistoricalData* WinEditHistoricalData::instance() {
    if (!s_window) {
        // The pointer is set before the window is opened, so existing() already finds the window
        // while the opening steps run.
        s_window = new WinEditHistoricalData();
        s_window->ensureOpened();
    }
    return s_window;
}

WinEditHistoricalData* WinEditHistoricalData::existing() { return s_window; }

void WinEditHistoricalData::showShared() {
    WinEditHistoricalData* w = instance();
    LocalizedWindow::bringForward(w);
}

// The lambda holds no window pointer and looks the shared one up on each call, so it stays valid
// after a window has closed.
void WinEditHistoricalData::install() { AppServices::instance().ShowHistoricalData = [] { showShared(); }; }

WinEditHistoricalData::WinEditHistoricalData() : LocalizedWindow(nullptr, Document) {
    setObjectName(QStringLiteral("WinEditHistoricalData"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A title bar and a minimise button; no close box, no zoom.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Edit Historical Data"));
    setFixedSize(730, 567);
    setFont(LayoutFont::font(12));

    StaticText23 = new QLabel(
        QStringLiteral("Historical data is only shown in Charts and periodic totals for Expense and Income Dorivori."),
        this);
    StaticText23->setFont(LayoutFont::font(12, true));
    StaticText23->setAlignment(Qt::AlignCenter);
    StaticText23->setGeometry(20, 20, 690, 20);

    StaticText1 = new LocalizedStaticText(
        QStringLiteral("Historical Data refers to the sum of Income or Expense transactions from before you started "
                       "using Tallymoor. You can enter historical data, for example, to maintain information regarding "
                       "previous months' sales totals without having to enter information for every single sale. "
                       "Because of this, Historical Data can only be entered for Income and Expense Dorivori, which "
                       "do not maintain a balance."),
        this);
    StaticText1->setFont(LayoutFont::font(10));
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText1->setGeometry(20, 44, 690, 40);

    StaticText2 = new LocalizedStaticText(QStringLiteral("Enter Historical Data By:"), this);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText2->setGeometry(44, 100, 164, 20);

    PopupMenu1 = new QComboBox(this);
    // The item's index is the mode that is stored and passed to HistoricalData::periods: 0 for
    // Month, 1 for Year. Changing the order would change the meaning of saved settings.
    PopupMenu1->addItems({QStringLiteral("Month"), QStringLiteral("Year")});
    PopupMenu1->setCurrentIndex(0);
    PopupMenu1->setGeometry(215, 102, 128, 20);

    StaticText21 = new LocalizedStaticText(QStringLiteral("Starting On:"), this);
    StaticText21->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText21->setGeometry(355, 100, 74, 20);

    PopYearSelect = new LocalizedPopupMenu(this);
    PopYearSelect->setGeometry(438, 102, 80, 20);
    PopMonthSelect = new LocalizedPopupMenu(this);
    PopMonthSelect->setGeometry(527, 102, 124, 20);

    ListDorivori = new LBmainwin(this);
    ListDorivori->setSetupMode();
    ListDorivori->setDefaultRowHeight(22);
    ListDorivori->setHasHeading(false);
    ListDorivori->setGeometry(20, 147, 346, 368);
    ListDorivori->setColumnWidths({230});

    ListBox2 = new alternatelistbox(this);
    ListBox2->setColumnCount(2);
    ListBox2->setHeading(0, QStringLiteral("Interval"));
    ListBox2->setHeading(1, QStringLiteral("Amount"));
    ListBox2->setHasHeading(true);
    ListBox2->setDefaultRowHeight(20);
    ListBox2->setGeometry(378, 147, 332, 368);
    ListBox2->setColumnWidths({160});

    StaticText22 = new QLabel(this);
    StaticText22->setGeometry(20, 527, 506, 20);
    StaticText22->hide();

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setAutoDefault(false);
    PushButton2->setGeometry(538, 527, 80, 20);
    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setDefault(true);
    PushButton1->setGeometry(630, 527, 80, 20);

    Open = [this] { Event_Open(); };
    ListDorivori->Change = [this] { ListDorivori_Change(); };
    ListBox2->Open = [this] { ListBox2_Open(); };
    ListBox2->CellClick = [this](int row, int column, int, int) { return ListBox2_CellClick(row, column); };
    ListBox2->KeyDown = [this](const QString& key) { return ListBox2_KeyDown(key); };
    ListBox2->CellAction = [this](int row, int column) { ListBox2_CellAction(row, column); };
    ListBox2->HeaderPressed = [this](int column) { return ListBox2_HeaderPressed(column); };
    ListBox2->MouseDown = [this](int x, int y) { return ListBox2_MouseDown(x, y); };
    // The amounts stand at the right of their column.
    ListBox2->CellTextPaint = [this](ListCellGraphics& g, int row, int column, int, int) {
        // Returning false leaves the Interval column to the list's own drawing; true reports that
        // the text has been drawn here.
        if (column != 1)
            return false;
        // The rectangle stops 4 pixels short of the cell's edge: in a cell 100 wide the amount
        // ends at 96.
        g.painter->drawText(QRect(0, 0, g.Width - 4, g.Height), Qt::AlignRight | Qt::AlignVCenter,
                            ListBox2->Cell(row, column));
        return true;
    };
    // Connected only after the menu was filled and set to Month, so building the window doesn't
    // run the handler.
    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
    PopYearSelect->Change = [this] { PopYearSelect_Change(); };
    PopMonthSelect->Change = [this] { PopMonthSelect_Change(); };
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

// Walks the entries in the same order as TempHistoricalDataValue, which is what keeps the two
// results matched by index. Each call builds a new list, so changing the result doesn't touch the
// entries.
QStringList WinEditHistoricalData::TempHistoricalDataInfo() const {
    QStringList keys;
    for (int i = 0; i < entries.size(); ++i)
        keys << entries.at(i).key;
    return keys;
}

QVector<double> WinEditHistoricalData::TempHistoricalDataValue() const {
    QVector<double> amounts;
    for (int i = 0; i < entries.size(); ++i)
        amounts << entries.at(i).amount;
    return amounts;
}

// ---- opening and the stored data -------------------------------------------------

void WinEditHistoricalData::Event_Open() {
    // The last step depends on the ones before it: bolding needs both the saved entries and the
    // filled tree rows.
    centerme();
    loadsettings();
    LOADanysavedHD();
    IRFloadaccounts();
    doaccountbolding();
}

void WinEditHistoricalData::loadsettings() {
    // Each menu change below would otherwise run a handler that clears the tree selection, or even
    // asks whether to discard the entries.
    isloading = true;
    const HistoricalData::Settings stored = HistoricalData::loadSettings();
    PopupMenu1->setCurrentIndex(stored.mode);
    // Set here as well as in PopupMenu1_Change, because a stored mode equal to the current index
    // raises no change signal.
    PopMonthSelect->setVisible(stored.mode == 0);
    PopYearSelect->clear();
    for (int year : HistoricalData::yearChoices()) {
        PopYearSelect->addItem(QString::number(year), year);
        if (year == stored.startYear)
            PopYearSelect->setCurrentIndex(PopYearSelect->count() - 1);
    }
    // A stored year that isn't among the choices falls back to the first one. The count is tested
    // first, since an empty menu has no item to select.
    if (PopYearSelect->count() > 0 && PopYearSelect->currentData().toInt() != stored.startYear)
        PopYearSelect->setCurrentIndex(0);
    PopMonthSelect->clear();
    for (int month = 1; month <= 12; ++month)
        PopMonthSelect->addItem(Formatters::getmonthtext(month, false), month);
    // Months are stored as 1 to 12 but menu rows start at 0, so April, month 4, is row 3.
    PopMonthSelect->setCurrentIndex(stored.startMonth - 1);
    isloading = false;
}

void WinEditHistoricalData::LOADanysavedHD() {
    OpenCompany& company = OpenCompany::instance();
    // Without an open company there is no database to read, and the entries are left untouched.
    if (!company.hasOpenCompany())
        return;
    HistoricalData::loadSaved(company.db(), entries);
}

bool WinEditHistoricalData::dosave() {
    // Collects the account names by id for the save. Association rows are headings without an
    // account id, so they are passed over.
    QHash<qint64, QString> names;
    for (int row = 0; row < ListDorivori->ListCount(); ++row) {
        const QVariant tag = ListDorivori->CellTag(row, 0);
        if (!RowTags::isAssociation(tag))
            names.insert(RowTags::asInteger(tag), ListDorivori->Cell(row, 0).trimmed());
    }
    // The month and year come from the items' data, not their indexes, so the month is passed as 1
    // to 12 and the year as its full number.
    return HistoricalData::save(entries, PopupMenu1->currentIndex(), PopMonthSelect->currentData().toInt(),
                                PopYearSelect->currentData().toInt(), names);
}

// ---- the two lists -----------------------------------------------------------------

void WinEditHistoricalData::IRFloadaccounts() {
    // Keeps the tree's signals from reaching anyone while its rows are only partly filled.
    QSignalBlocker block(ListDorivori);
    ListDorivori->FillTree(QStringLiteral("expense"));
}

void WinEditHistoricalData::doaccountbolding() {
    for (int row = 0; row < ListDorivori->ListCount(); ++row) {
        const QVariant tag = ListDorivori->CellTag(row, 0);
        if (RowTags::isAssociation(tag))
            continue;
        // Both outcomes are written, so a row that was bold loses it when its account has no
        // entry.
        const bool bold = entries.hasAccount(RowTags::asInteger(tag));
        for (int column = 0; column < ListDorivori->ColumnCount(); ++column)
            ListDorivori->rows().setCellBold(row, column, bold);
    }
}

// Tree rows carry a tag in column 0 that holds either an association or an account id. Callers
// test for a negative result, so -1 stands for both an empty selection and a heading.
qint64 WinEditHistoricalData::selectedAccount() const {
    const int row = ListDorivori->ListIndex();
    if (row < 0)
        return -1;
    const QVariant tag = ListDorivori->CellTag(row, 0);
    return RowTags::isAssociation(tag) ? -1 : RowTags::asInteger(tag);
}

void WinEditHistoricalData::LoadRightBox() {
    // The rows and `listed_` are cleared and refilled together, so that row 3 of the list is also
    // element 3 of `listed_`. ListBox2_CellAction relies on this.
    ListBox2->DeleteAllRows();
    listed_.clear();
    // Set before the early return, because ListDorivori_Change reads it afterwards to decide
    // whether to show the hint.
    listedAccount_ = selectedAccount();
    if (listedAccount_ < 0)
        return;
    listed_ = HistoricalData::periods(PopupMenu1->currentIndex(), PopYearSelect->currentData().toInt(),
                                      PopMonthSelect->currentData().toInt(), listedAccount_);
    for (const HistoricalData::Period& period : listed_) {
        const QString amount = HistoricalData::amountText(entries.valueOf(period.key));
        ListBox2->AddRow(QStringList{period.text, amount});
        const int row = ListBox2->LastIndex();
        // The key travels with the row, so an edit can find its entry without working the period
        // out again.
        ListBox2->setCellTag(row, 0, period.key);
        ListBox2->rows().setCellBold(row, 0, !amount.isEmpty());
        ListBox2->rows().setCellBold(row, 1, !amount.isEmpty());
    }
}

// Empties the period list after the interval or the starting date changes, since the periods
// listed were worked out from the old choice. With no account selected, LoadRightBox stops after
// clearing. The user then picks an account again to see the new periods.
void WinEditHistoricalData::clearTreeSelection() {
    // Clearing a selection that is already empty raises no change.
    if (ListDorivori->ListIndex() >= 0)
        ListDorivori->setListIndex(-1);
    else
        ListDorivori_Change();
}

// ---- handlers ----------------------------------------------------------------------

void WinEditHistoricalData::ListDorivori_Change() {
    LoadRightBox();
    if (listedAccount_ < 0) {
        StaticText22->hide();
        return;
    }
    // The hint is worked out from the selected row's second column, so it is read only once an
    // account row is known to be selected.
    StaticText22->setText(HistoricalData::signHint(ListDorivori->Cell(ListDorivori->ListIndex(), 1)));
    StaticText22->show();
}

void WinEditHistoricalData::ListBox2_Open() {
    ListBox2->opensequence();
    // The size is tested first because writing element 1, the Amount column, needs an array of at
    // least two.
    if (ListBox2->sorting.numberarray.size() > 1)
        ListBox2->sorting.numberarray[1] = true;
}

bool WinEditHistoricalData::ListBox2_CellClick(int row, int column) {
    // Only amounts can be edited; the interval text comes from HistoricalData::periods.
    if (column == 1)
        ListBox2->EditCell(row, 1);
    return false;
}

bool WinEditHistoricalData::ListBox2_KeyDown(const QString& key) {
    const int row = HistoricalData::nextEditRow(key, ListBox2->ListIndex(), ListBox2->ListCount());
    // A negative row means that the key doesn't move the edit, and false reports it as not
    // handled.
    if (row < 0)
        return false;
    ListBox2->EditCell(row, 1);
    return true;
}

void WinEditHistoricalData::ListBox2_CellAction(int row, int column) {
    // Guards both the visible rows and `listed_`, as either index could be out of range if the
    // list changed during the edit.
    if (row < 0 || row >= ListBox2->ListCount() || row >= listed_.size() || column != 1)
        return;
    const HistoricalData::Period& period = listed_.at(row);
    const QString key = ListBox2->CellTag(row, 0).toString();
    const HistoricalData::Confirmed c = HistoricalData::confirmAmount(ListBox2->Cell(row, 1));
    if (c.refused) {
        // The amount is typed again in the same month, never in the next.
        ListBox2->setCell(row, 1, HistoricalData::amountText(entries.valueOf(key)));
        ListBox2->RefuseEdit();
        return;
    }
    if (c.zero) {
        ListBox2->setCell(row, 1, QString());
        // A zero only overwrites an amount already entered. With 250 stored for the period the
        // entry becomes 0; with nothing stored, no entry is made and the account isn't marked as
        // having data.
        if (entries.indexOf(key) >= 0)
            entries.set(HistoricalData::Entry{key, listedAccount_, period.dateInfo, 0});
        return;
    }
    ListBox2->setCell(row, 1, c.shown);
    // Filed under the account whose periods are listed, the one that the key was made for, rather
    // than under whatever the tree has selected now.
    entries.set(HistoricalData::Entry{key, listedAccount_, period.dateInfo, c.amount});
    // Marks the account in the tree at once, in the way doaccountbolding does on opening.
    const int treeRow = ListDorivori->ListIndex();
    if (treeRow >= 0 && !RowTags::isAssociation(ListDorivori->CellTag(treeRow, 0)))
        for (int col = 0; col < ListDorivori->ColumnCount(); ++col)
            ListDorivori->rows().setCellBold(treeRow, col, true);
}

bool WinEditHistoricalData::ListBox2_HeaderPressed(int) { return true; }

// True for a press above y 16: 15 gives true, 16 gives false.
bool WinEditHistoricalData::ListBox2_MouseDown(int, int y) { return y < 16; }

void WinEditHistoricalData::PopupMenu1_Change() {
    if (!isloading) {
        // With nothing entered there is nothing to lose, so the question is skipped.
        if (entries.isEmpty()) {
            clearTreeSelection();
        } else {
            const int answer = Ui::service().ask(
                localizations::getlocalstring(QStringLiteral("Are you sure you want to change the Historical Data type?")),
                localizations::getlocalstring(QStringLiteral("This will remove any historical information you've "
                                                             "already entered, and cannot be undone. This is not "
                                                             "recommended.")),
                {localizations::getlocalstring(QStringLiteral("Continue")),
                 localizations::getlocalstring(QStringLiteral("Cancel"))},
                0, 1);
            // Answer 0 is Continue, the first button in the list; any other answer keeps the
            // entries.
            if (answer == 0) {
                entries.clear();
                clearTreeSelection();
            } else {
                isloading = true;
                // The menu has already changed by now. With only two items the earlier choice must
                // be the other one: 1 goes back to 0, and 0 to 1. `isloading` stops this second
                // change from asking again.
                PopupMenu1->setCurrentIndex(PopupMenu1->currentIndex() == 1 ? 0 : 1);
                isloading = false;
            }
        }
    }
    // Runs for user and code changes alike, after a possible step back, so the month menu matches
    // the mode that finally stands.
    PopMonthSelect->setVisible(PopupMenu1->currentIndex() == 0);
}

void WinEditHistoricalData::PopYearSelect_Change() {
    if (!isloading)
        clearTreeSelection();
}

void WinEditHistoricalData::PopMonthSelect_Change() {
    if (!isloading)
        clearTreeSelection();
}

void WinEditHistoricalData::PushButton1_Action() {
    // A save that returns false keeps the window open with its entries.
    if (dosave())
        close();
}

void WinEditHistoricalData::PushButton2_Action() { close(); }

void WinEditHistoricalData::closeEvent(QCloseEvent* event) {
    // Without a close box, a close from the window manager is a Cancel:
    // nothing is saved.
    event->accept();
    LocalizedWindow::closeEvent(event);
}
