/*
 * Gathers recurring items into a sheet, one row for a given date and ID, and creates them when the
 * user confirms. ShowOnMainWindow makes or reuses the sheet, AddItem then fills it and domyendsort
 * orders it by date; without a sheet, the last two do nothing. Edits stay in the list's cells
 * until the Create button reads them through rows() and hands them to RecurredItems::create. The
 * reminder interval is separate: a company setting read by loadsettings and written when the menu
 * changes.
 */
#include "editors/ui/WinAlertRecur.h"

#include "base/AppServices.h"
#include "base/OpenCompany.h"
#include "controls/LayoutFont.h"
#include "base/WindowService.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <utility>

namespace {

// These indexes must match the order of the headings and of the texts AddItem passes to AddRow.
constexpr int kDate = 0;
constexpr int kFrom = 1;
constexpr int kTo = 2;
constexpr int kPayee = 3;
constexpr int kAmount = 4;

}  // namespace

WinAlertRecur::WinAlertRecur(QWidget* parent) : LocalizedWindow(parent, Sheet) {
    // Closing deletes the window, so whoever holds a pointer to it must drop it by then;
    // RecurReminderWindow does so on finished.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WinAlertRecur"));
    setWindowTitle(QStringLiteral("Recurred Items"));
    setFont(LayoutFont::font(12));
    resize(750, 387);
    setMinimumSize(700, 300);
    setMaximumSize(32000, 32000);

    Label1 = new LocalizedStaticText(QStringLiteral("Click the Amount column to customize the amount of this recur."), this);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette hint = Label1->palette();
    hint.setColor(QPalette::WindowText, QColor(125, 125, 125));
    Label1->setPalette(hint);

    ListBox1 = new alternatelistbox(this);
    ListBox1->setColumnCount(5);
    const QStringList headings{"Date", "Account From", "Account To", "Payee", "Amount"};
    for (int i = 0; i < headings.size(); ++i)
        ListBox1->setHeading(i, headings.at(i));
    ListBox1->setHasHeading(true);
    ListBox1->setColumnWidths({80, -1, -1, 130, 80});
    ListBox1->setDefaultRowHeight(24);
    ListBox1->Open = [this] { ListBox1_Open(); };
    ListBox1->CellClick = [this](int row, int column, int x, int y) { return ListBox1_CellClick(row, column, x, y); };
    ListBox1->CellAction = [this](int row, int column) { ListBox1_CellAction(row, column); };

    StaticText1 = new QLabel(QStringLiteral("Remind Every:"), this);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupMenu1 = new LocalizedPopupMenu(this);
    PopupMenu1->addItems({QStringLiteral("Day"), QStringLiteral("Hour"), QStringLiteral("30 Minutes")});
    PopupMenu1->setCurrentIndex(0);
    PopupMenu1->Change = [this] { PopupMenu1_Change(); };
    PushButton2 = new QPushButton(QStringLiteral("Later"), this);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    PushButton1 = new QPushButton(QStringLiteral("Create"), this);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, PopupMenu1);
    setTabOrder(PopupMenu1, ListBox1);

    Open = [this] { loadsettings(); };
}

void WinAlertRecur::resizeEvent(QResizeEvent* event) {
    LocalizedWindow::resizeEvent(event);
    // The design frames at 750 x 387, locked to the edges they name.
    const int w = width();
    const int h = height();
    // At 750 x 387 the list is 710 x 270 and ends at 334, which leaves 13 pixels above the bottom
    // row at 347. The Create button then spans 650 to 730, keeping the 20 pixel right margin.
    Label1->setGeometry(20, 32, w - 40, 20);
    ListBox1->setGeometry(20, 64, w - 40, h - 117);
    StaticText1->setGeometry(15, h - 40, 91, 20);
    PopupMenu1->setGeometry(116, h - 40, 92, 20);
    PushButton2->setGeometry(w - 192, h - 40, 80, 20);
    PushButton1->setGeometry(w - 100, h - 40, 80, 20);
}

void WinAlertRecur::ListBox1_Open() {
    ListBox1->opensequence();
    // The date column is flagged as dates and the amount column as numbers for sorting;
    // domyendsort relies on the first of these.
    ListBox1->sorting.datearray[kDate] = true;
    ListBox1->sorting.numberarray[kAmount] = true;
    ListBox1->setColumnAlignment(kAmount, Qt::AlignRight);
    ListBox1->setColumnAlignment(kDate, Qt::AlignHCenter);
}

void WinAlertRecur::loadsettings() {
    // While this is set PopupMenu1_Change returns early, so selecting the stored row does not
    // write the setting back.
    isloading = true;
    const QVariant stored = Globals::GetCompanySetting(QStringLiteral("RecurRemindTime"), QStringLiteral("number"), 3);
    // Kept as a double so that a fraction can be told from a whole index: 2 selects "30 Minutes",
    // while 1.5 or 3 leaves no row selected.
    const double index = stored.toDouble();
    // A stored interval in seconds is valid for the check but has no row.
    PopupMenu1->setCurrentIndex(index >= 0 && index < PopupMenu1->count() && index == std::floor(index) ? int(index)
                                                                                                          : -1);
    isloading = false;
}

void WinAlertRecur::PopupMenu1_Change() {
    // An index of -1 is not saved, so a stored value that has no row is not overwritten by it.
    if (isloading || PopupMenu1->currentIndex() < 0)
        return;
    Globals::SaveCompanySetting(QStringLiteral("RecurRemindTime"), qint64(PopupMenu1->currentIndex()));
}

// An invalid date or a pair already listed is ignored, so a repeated check adds no second row.
void WinAlertRecur::AddItem(const QDateTime& date, qint64 recurringID) {
    if (!date.isValid() || listed_.contains(date, recurringID))
        return;
    const std::optional<RecurredItems::Occurrence> o = RecurredItems::describe(date, recurringID);
    if (!o)
        return;
    ListBox1->AddRow(QStringList{o->date, o->from, o->to, o->payee, o->amount});
    const int row = ListBox1->LastIndex();
    // The ID travels as the date cell's tag, where rows() reads it back; the tag stays apart from
    // the text the user may edit.
    ListBox1->setCellTag(row, kDate, recurringID);
    // The computed day stays with the row whatever the user types over it.
    ListBox1->setRowTag(row, date);
    // Recorded after the row exists: a pair that describe gave nothing for is not marked, and a
    // later call can try it again.
    listed_.add(date, recurringID);
}

// Kept apart from AddItem so that a batch of rows can be added first and sorted once.
void WinAlertRecur::domyendsort() {
    ListBox1->setSortedColumn(kDate);
    ListBox1->Sort();
}

bool WinAlertRecur::ListBox1_CellClick(int row, int column, int, int) {
    // The date and the amount can be edited; a click on the accounts or the payee opens no editor.
    if (column == kDate || column == kAmount)
        ListBox1->EditCell(row, column);
    return false;
}

void WinAlertRecur::ListBox1_CellAction(int row, int column) {
    // The typed amount is replaced by what amountCell makes of it, while a typed date is left as
    // it stands.
    if (column == kAmount)
        ListBox1->setCell(row, column, RecurredItems::amountCell(ListBox1->Cell(row, column)));
}

// Reads the cells as they are now, edits included. Entries keep the list's order, so a row number
// that create refuses is also the list row to reopen.
QVector<RecurredItems::Row> WinAlertRecur::rows() const {
    QVector<RecurredItems::Row> out;
    for (int i = 0; i < ListBox1->ListCount(); ++i)
        out.append({ListBox1->Cell(i, kDate), ListBox1->CellTag(i, kDate).toLongLong(), ListBox1->Cell(i, kAmount),
                    ListBox1->Cell(i, kFrom), ListBox1->Cell(i, kTo), ListBox1->Cell(i, kPayee)});
    return out;
}

// A refusal leaves the sheet open with its rows. On success the recurring list's reload callback
// runs, if one is set, and then the sheet closes.
void WinAlertRecur::PushButton1_Action() {
    // An edit still open counts as the user left it.
    ListBox1->EndEdit();
    RecurredItems::RefusedCell refused;
    if (!RecurredItems::create(rows(), &refused)) {
        // The keys go to the cell told of, its text selected for the next
        // ones to replace.
        if (refused.row >= 0 && refused.row < ListBox1->ListCount())
            ListBox1->EditCell(refused.row, refused.date ? kDate : kAmount);
        return;
    }
    if (AppServices::instance().IRFLoadRecurringItems)
        AppServices::instance().IRFLoadRecurringItems();
    close();
}

// ---- the seam ----------------------------------------------------------------------

void RecurReminderWindow::ShowOnMainWindow() {
    // A sheet on screen stays as it is, and later AddItem calls add to it.
    if (sheet_ && sheet_->isVisible())
        return;
    // A sheet gathered for a company closed since it was made is that
    // company's: the rows found now start a sheet of their own.
    if (sheet_ && sheetOpening_ != OpenCompany::instance().opening())
        std::exchange(sheet_, nullptr)->deleteLater();
    QWidget* main = AppServices::instance().mainWindow();
    if (!sheet_) {
        sheet_ = new WinAlertRecur(main);
        // Remembers which company opening the sheet belongs to; the next call compares it and
        // discards a hidden sheet left from another opening.
        sheetOpening_ = OpenCompany::instance().opening();
        // Closed sheets are forgotten at once, before their deletion.
        QObject::connect(sheet_, &QDialog::finished, sheet_, [this] { sheet_ = nullptr; });
    }
    // The sheet opens by itself, on the timer, once the user is free (see
    // bringForwardUnasked): the rows found meanwhile gather in it. A sheet
    // that did not wait on exec(): the check goes on adding rows.
    LocalizedWindow::bringForwardUnasked(sheet_, [this, main] {
        // Tested again because this may run later, when the sheet has already been finished or
        // dropped.
        if (sheet_)
            Windows::service().showAsSheet(sheet_, main);
    });
}

void RecurReminderWindow::AddItem(const QDateTime& date, qint64 recurringID) {
    // Rows are dropped when there is no sheet, so ShowOnMainWindow has to be called first.
    if (sheet_)
        sheet_->AddItem(date, recurringID);
}

void RecurReminderWindow::domyendsort() {
    if (sheet_)
        sheet_->domyendsort();
}

RecurReminderWindow& recurReminderWindow() {
    // Built on the first call and kept until the program ends, so the address given to
    // RecurReminder::setSheet stays valid while the program runs.
    static RecurReminderWindow window;
    return window;
}
