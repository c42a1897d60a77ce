/*
 * Asks which parts of a split transaction to print and returns their IDs. DoShowModal fills the
 * list from the head transaction's ID, runs the dialog and reads the outcome from myReturnInts.
 * Each row carries its part's ID as a tag, which TryGo collects for the selected rows before
 * accepting. An empty result means that nothing was chosen.
 */
#include "editors/ui/WinSelectSplitPart.h"

#include "base/AppInfo.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/LayoutFont.h"
#include "editors/SplitPartRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

WinSelectSplitPart::WinSelectSplitPart(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setWindowTitle(QString());
    setModal(true);
    setFont(LayoutFont::font(12, false));
    setMinimumSize(600, 400);
    resize(600, 400);

    Label1 = new QLabel(QStringLiteral("This is a split transaction. Which part would you like to print?"), this);
    Label1->setFont(LayoutFont::font(12, true));
    Label2 = new QLabel(QStringLiteral("Select multiple parts to print a sum of those transactions."), this);
    QPalette grey = Label2->palette();
    grey.setColor(QPalette::WindowText, QColor(74, 74, 74));
    Label2->setPalette(grey);

    Listbox1 = new alternatelistbox(this);
    Listbox1->domanual = true;
    Listbox1->setColumnCount(4);
    const char* headings[] = {"Date", "Number", "Account", "Amount"};
    for (int c = 0; c < 4; ++c)
        Listbox1->setHeading(c, QString::fromUtf8(headings[c]));
    Listbox1->setHasHeading(true);
    Listbox1->setDefaultRowHeight(30);
    // Several rows can be selected with Ctrl or Shift, and TryGo returns an ID for each.
    Listbox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Listbox1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Listbox1->DoubleClick = [this] { TryGo(); };

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    // Keeps Cancel from becoming the default button when it has the focus, so Enter still goes to
    // OK.
    PushButton2->setAutoDefault(false);
    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { TryGo(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { reject(); });
    place();
}

// The list takes up all spare room while the buttons keep their distance from the lower right
// corner. At 600 by 400 the list is 560 by 247 and ends at 336, 24 pixels above the buttons at
// 360.
void WinSelectSplitPart::place() {
    const int w = width();
    const int h = height();
    Label1->setGeometry(20, 20, w - 40, 32);
    Label2->setGeometry(20, 48, w - 40, 20);
    Listbox1->setGeometry(20, 89, w - 40, h - 153);
    PushButton2->setGeometry(w - 192, h - 40, 80, 20);
    PushButton1->setGeometry(w - 100, h - 40, 80, 20);
}

void WinSelectSplitPart::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    place();
}

// Emptying myReturnInts here matters because TryGo only appends; IDs from an earlier run would
// otherwise be returned again.
void WinSelectSplitPart::fill(qint64 headID) {
    myReturnInts.clear();
    Listbox1->DeleteAllRows();
    for (const SplitPartRows::Row& row : SplitPartRows::read(headID, AppInfo::TransactionFieldsWithoutImage)) {
        Listbox1->AddRow(QStringList{row.date, row.number, row.account, row.amount});
        // The tag goes on the row just added, so this must directly follow AddRow.
        Listbox1->setRowTag(Listbox1->LastIndex(), row.id);
    }
    // Starts with no part selected, so the user has to pick one deliberately.
    Listbox1->clearSelection();
}

QList<qint64> WinSelectSplitPart::DoShowModal(qint64 headID) {
    fill(headID);
    // Cancel, Escape and the close box all reject, leaving nothing chosen.
    if (AskingWindow::runOver(*this, [this] { return exec(); }) != QDialog::Accepted)
        myReturnInts.clear();
    return myReturnInts;
}

// Without a current row the dialog stays open. IDs are gathered from top to bottom, not in the
// order clicked: with tags 11, 12 and 13, selecting the third row and then the first gives 11, 13.
void WinSelectSplitPart::TryGo() {
    if (Listbox1->ListIndex() == -1)
        return;
    for (int row = 0; row < Listbox1->ListCount(); ++row)
        if (Listbox1->Selected(row))
            myReturnInts << Listbox1->RowTag(row).toLongLong();
    accept();
}
