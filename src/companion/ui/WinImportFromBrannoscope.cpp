/*
 * Shows the contents of a companion reply as checkable rows and passes the checked ones to the
 * importer. A reply enters through showRows, which stores it in the shared window and lets
 * ParseMyData choose one of three stacked pages and fill its list. The cells show text, while the
 * tags behind them carry the IDs and codes that DoImport later collects from the visible page.
 * Locked rows are grayed, kept unchecked and skipped on import, and isLocked decides this for
 * painting, clicking and collecting alike. install has to run before a reply can reach the window
 * through the link.
 */
#include "companion/ui/WinImportFromBrannoscope.h"

#include "controls/ui/LocalizedWindow.h"
#include "controls/LayoutFont.h"
#include "base/localizations.h"
#include "companion/CompanionImport.h"
#include "companion/CompanionSeams.h"
#include "companion/MyBranSyncer.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/NewContMenu.h"
#include "controls/ui/alternatelistbox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

using localizations::getlocalstring;

namespace {

// The QPointer goes back to null when the window is destroyed, so shared() then builds a new one
// instead of returning a dangling pointer.
QPointer<WinImportFromBrannoscope>& instance() {
    static QPointer<WinImportFromBrannoscope> w;
    return w;
}

// The window is 606 wide; a margin of 20 on each side leaves 566.
constexpr int kListWidth = 566;
const QColor kLockedText(150, 150, 150);

QLabel* label(QWidget* parent, const QString& name, const QRect& frame, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(frame);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFont(LayoutFont::font(10));
    return l;
}

LocalizedCheckBox* checkBox(QWidget* parent, const QString& name, const QRect& frame, const QString& caption) {
    auto* box = new LocalizedCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(frame);
    return box;
}

}  // namespace

// Builds all three pages up front, whatever reply comes, so ParseMyData only has to switch pages
// and fill a list. Widgets are owned by their page or by the window and go with it.
WinImportFromBrannoscope::WinImportFromBrannoscope(QWidget* parent) : LocalizedWindow(parent, Document) {
    setObjectName(QStringLiteral("WinImportFromBrannoscope"));
    // CustomizeWindowHint with only the title and minimize hints asks for no close button, which
    // leaves OK, Cancel and Escape as the ways out offered here.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Import From Brannoscope"));
    setFixedSize(606, 520);

    // The order in which the pages are added is a contract: ParseMyData selects them by index and
    // DoImport switches on the same index (0 types, 1 people, 2 items).
    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setGeometry(0, 0, 606, 474);
    auto* page0 = new QWidget;
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    PagePanel1->addWidget(page0);
    PagePanel1->addWidget(page1);
    PagePanel1->addWidget(page2);

    // ---- page 0: debt/credit types
    StaticText1 = label(page0, QStringLiteral("StaticText1"), QRect(20, 14, 566, 54),
                        QStringLiteral("Please check all Debt/Credit types you'd like to import from Brannoscope. "
                                       "Expense and Hourly types (which add to your Brannoscope Invoice totals) will "
                                       "be imported as Income Dorivori, and Credit and Discount types (which subtract "
                                       "from your Brannoscope Invoice totals) will be imported as Expense accounts."));
    ListBox1 = makeList(page0, {QStringLiteral(" "), QStringLiteral("Name"), QStringLiteral("Brannoscope Type"),
                                QStringLiteral("Imported As")},
                        {20, -1, 130, 130});
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    CheckBox1 = checkBox(page0, QStringLiteral("CheckBox1"), QRect(23, 444, 197, 20), QStringLiteral("Check/Uncheck All"));
    // clicked fires only on a user's click, not when code changes the box. The empty prefix list
    // makes selectAll take every row.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { selectAll(ListBox1, on, {}); });

    // ---- page 1: people
    StaticText2 = label(page1, QStringLiteral("StaticText2"), QRect(20, 14, 566, 54),
                        QStringLiteral("Please check all Clients and Contacts you'd like to import from Brannoscope. "
                                       "If you have imported the item from Brannoscope or from Address Book already, "
                                       "it will be shown in gray. Click the Imported As column to modify the type of "
                                       "Person each item will be imported as."));
    ListBox2 = makeList(page1, {QStringLiteral(" "), QStringLiteral("Name"), QStringLiteral("Brannoscope Type"),
                                QStringLiteral("Import As")},
                        {20, -1, 130, 130});
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->HeaderPressed = [](int) { return true; };
    // True for y from 0 to 17; the bound equals the default row height set in makeList, so the two
    // belong together.
    ListBox2->MouseDown = [](int, int y) { return y < 18; };
    // Only column 3, Import As, opens the type menu. The result is false in either case, also
    // after the menu was opened.
    ListBox2->CellClick = [this](int row, int column, int, int) {
        if (column == 3 && row >= 0 && row < ListBox2->ListCount())
            ListBox2_ImportAs(row);
        return false;
    };
    CheckBox2 = checkBox(page1, QStringLiteral("CheckBox2"), QRect(23, 444, 93, 20), QStringLiteral("All Clients"));
    CheckBox3 = checkBox(page1, QStringLiteral("CheckBox3"), QRect(119, 444, 99, 20), QStringLiteral("All Contacts"));
    // One box serves both clients and employees, because SetSecondPaneCheckBoxMode relabels it to
    // All Employees. That is why it takes both ID prefixes.
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { selectAll(ListBox2, on, {QStringLiteral("CL"), QStringLiteral("EM")}); });
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) { selectAll(ListBox2, on, {QStringLiteral("CN")}); });

    // ---- page 2: billable items
    StaticText3 = label(page2, QStringLiteral("StaticText3"), QRect(20, 11, 566, 17),
                        QStringLiteral("Default Bank Account: None"));
    StaticText4 = label(page2, QStringLiteral("StaticText4"), QRect(20, 31, 566, 47),
                        QStringLiteral("Once you press OK, any unchecked items not associated with an AR account will "
                                       "not be shown the next time you open this window. If you'd like to import "
                                       "skipped items, go to the Brannoscope Syncing section of the Company Settings "
                                       "window."));
    // Starts from a copy of the label's own palette, so that only the text colour changes.
    QPalette gray = StaticText4->palette();
    gray.setColor(QPalette::WindowText, QColor(120, 120, 120));
    StaticText4->setPalette(gray);
    ListBox21 = makeList(page2, {QStringLiteral(" "), QStringLiteral("Date"), QStringLiteral("Description"),
                                 QStringLiteral("Amount"), QStringLiteral("Income Acct."), QStringLiteral("Import Info")},
                         {20, 70, -1, 80, 100, 130});
    ListBox21->setObjectName(QStringLiteral("ListBox21"));
    // The column numbers follow the headings given above: 1 is Date and 3 is Amount. They are
    // flagged for sorting because compared as text, 100 would come before 20. Moving a column
    // means changing these indexes too.
    ListBox21->Open = [this] {
        ListBox21->opensequence();
        ListBox21->rows().setColumnType(0, ListBoxModel::TypeCheckBox);
        ListBox21->sorting.datearray[1] = true;
        ListBox21->sorting.numberarray[3] = true;
    };
    CheckBox11 =
        checkBox(page2, QStringLiteral("CheckBox11"), QRect(23, 444, 197, 20), QStringLiteral("Check/Uncheck All"));
    connect(CheckBox11, &QCheckBox::clicked, this, [this](bool on) { selectAll(ListBox21, on, {}); });

    // ---- under every page
    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(414, 480, 80, 20);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(506, 480, 80, 20);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    ContImportAs = new NewContMenu(this);

    Open = [this] { centerme(); };
    // Character 27 is Escape. It closes the window without importing, just as Cancel does.
    KeyDown = [this](const QString& key) {
        if (key == QString(QChar(27))) {
            close();
            return true;
        }
        return false;
    };
}

WinImportFromBrannoscope::~WinImportFromBrannoscope() = default;

// Common setup of the three lists, including the hooks that treat locked rows. The list starts at
// y 90 and is 350 high, so it ends at 440, just above the check boxes at 444. Column 0 is the
// check box column in each list, which selectAll and DoImport rely on.
alternatelistbox* WinImportFromBrannoscope::makeList(QWidget* page, const QStringList& headings,
                                                     const QList<int>& widths) {
    auto* list = new alternatelistbox(page);
    list->setGeometry(20, 90, kListWidth, 350);
    list->setColumnCount(int(headings.size()));
    for (int c = 0; c < headings.size(); ++c)
        list->setHeading(c, headings.at(c));
    list->setHasHeading(true);
    list->setDefaultRowHeight(18);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setColumnWidths(widths);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->rows().setColumnType(0, ListBoxModel::TypeCheckBox);
    // Draws only the cells that need special treatment: those of locked rows, in gray, and the
    // amounts of the item list, right-aligned. For others it returns false without drawing.
    list->CellTextPaint = [this, list](ListCellGraphics& g, int row, int column, int x, int y) {
        if (row < 0 || row >= list->ListCount())
            return false;
        const bool locked = isLocked(list, row);
        // ListBox21 is compared when a cell is painted, not when the hook is made. While makeList
        // runs, the member is still null, since it is assigned from the return value.
        const bool right = list == ListBox21 && column == 3;
        if (!locked && !right)
            return false;
        g.painter->setPen(locked ? kLockedText : QColor(0, 0, 0));
        const QString text = list->Cell(row, column);
        // Leaves 3 pixels free at the right edge: in a cell 80 wide the amount ends at 77.
        if (right)
            g.painter->drawText(QRect(0, 0, g.Width - 3, g.Height), Qt::AlignRight | Qt::AlignVCenter, text);
        else
            g.painter->drawText(QPoint(x, y), text);
        return true;
    };
    // Takes back a check the user sets on a locked row, so the list never keeps showing as chosen
    // what DoImport would skip.
    list->CellAction = [this, list](int row, int column) {
        if (column == 0 && row >= 0 && row < list->ListCount() && isLocked(list, row))
            list->rows().setCellCheck(row, 0, false);
    };
    return list;
}

WinImportFromBrannoscope* WinImportFromBrannoscope::shared() {
    QPointer<WinImportFromBrannoscope>& w = instance();
    if (!w)
        w = new WinImportFromBrannoscope();
    return w;
}

// Unlike shared(), this creates nothing and returns null when there is no window.
WinImportFromBrannoscope* WinImportFromBrannoscope::existing() { return instance(); }

// Reads the payload itself, then goes the same way as showRows. If the reading yields no value, an
// empty set of rows is used, so the window still appears, with its list emptied.
void WinImportFromBrannoscope::showReply(const QString& payload, int dataType, int importMode, bool forSetup) {
    // Read outside any reading, nothing cancels it.
    showRows(payload, dataType, importMode, forSetup,
             CompanionLists::read(payload, dataType, importMode).value_or(CompanionLists::ReplyRows()));
}

void WinImportFromBrannoscope::showRows(const QString& payload, int dataType, int importMode, bool forSetup,
                                        const CompanionLists::ReplyRows& rows) {
    WinImportFromBrannoscope* w = shared();
    // The payload is kept so that the ParseMyData without arguments can read it again later. All
    // four fields must be set before ParseMyData runs, because it picks page and list from them.
    w->MyDataHere = payload;
    // A list reply is read as a list even in a window left showing items.
    w->MyImportMode = importMode;
    w->MyDataType = dataType;
    w->ForCompanySetup = forSetup;
    w->ParseMyData(rows);
    LocalizedWindow::bringForwardUnasked(w);
}

// The seams are filled before the link's factory is installed, so a link made through it finds the
// window and the busy checks already in place.
void WinImportFromBrannoscope::install() {
    CompanionSeams::instance().ShowImportWindow = showRows;
    CompanionSeams::instance().UserBusy = &LocalizedWindow::userBusyAnywhere;
    CompanionSeams::instance().WhenUserFree = &LocalizedWindow::whenUserFree;
    MyBranSyncer::install();
}

// The column whose tag holds a row's import code: 5 (Import Info) in the item list, 3 (Imported As
// or Import As) in the other two.
int WinImportFromBrannoscope::stateColumn(const alternatelistbox* list) const { return list == ListBox21 ? 5 : 3; }

// A row is locked by its row tag or by its state tag, and a row without either is free. On the
// people page a row locked by the state tag alone is freed when a type is chosen, since
// ContImportAs_Action overwrites that tag. A row tag stays until the list is filled again.
bool WinImportFromBrannoscope::isLocked(const alternatelistbox* list, int row) const {
    if (list->RowTag(row).toBool())
        return true;
    const QVariant state = list->CellTag(row, stateColumn(list));
    return state.isValid() && state.toInt() == CompanionLists::kLocked;
}

// Replaces the whole list, so checks made on earlier rows are lost. Tags are set only where there
// is something to say: a missing row tag reads as false, which means not locked.
void WinImportFromBrannoscope::fill(alternatelistbox* list, const QVector<CompanionRow>& rows) {
    list->DeleteAllRows();
    for (const CompanionRow& row : rows) {
        QStringList texts;
        for (const CompanionCell& cell : row.cells)
            texts << cell.text;
        list->AddRow(texts);
        // AddRow appends, so the new row's index has to be taken here, before the next one is
        // added.
        const int at = list->LastIndex();
        for (int c = 0; c < row.cells.size(); ++c)
            if (row.cells[c].tag.isValid())
                list->setCellTag(at, c, row.cells[c].tag);
        if (row.locked)
            list->setRowTag(at, true);
    }
}

void WinImportFromBrannoscope::ParseMyData() {
    ParseMyData(CompanionLists::read(MyDataHere, MyDataType, MyImportMode).value_or(CompanionLists::ReplyRows()));
}

// An import mode other than -1 means billable items, and then data types 1 and 2 both lead to page
// 2. With -1, type 1 shows the debt/credit types and type 2 the people. So type 2 gives page 1 in
// mode -1 but page 2 in mode 0. Any other type leaves page and lists as they were.
void WinImportFromBrannoscope::ParseMyData(const CompanionLists::ReplyRows& read) {
    if (MyImportMode != -1) {
        StaticText3->setText(CompanionLists::defaultBankLabel());
        if (MyDataType != 1 && MyDataType != 2)
            return;
        PagePanel1->setCurrentIndex(2);
        fill(ListBox21, read.rows);
        return;
    }
    if (MyDataType == 1) {
        PagePanel1->setCurrentIndex(0);
        fill(ListBox1, read.rows);
    } else if (MyDataType == 2) {
        PagePanel1->setCurrentIndex(1);
        fill(ListBox2, read.rows);
        // Applied in the order read, so a later mode overrides an earlier one: 0 followed by 1
        // ends with All Employees and no contacts box.
        for (int mode : read.modes)
            SetSecondPaneCheckBoxMode(mode);
    }
}

// Collects the checked, unlocked rows of the visible page only and returns the importer's answer,
// which decides whether the window closes. With nothing checked the importer is still called, with
// an empty list. The tag columns read here must match those of the cells that CompanionLists::read
// delivers.
bool WinImportFromBrannoscope::DoImport() {
    switch (PagePanel1->currentIndex()) {
    case 0: {
        QVector<CompanionImport::TypeChoice> rows;
        for (int r = 0; r < ListBox1->ListCount(); ++r)
            if (ListBox1->rows().CellCheck(r, 0) && !isLocked(ListBox1, r))
                rows.push_back({ListBox1->Cell(r, 1), ListBox1->CellTag(r, 3).toInt(), ListBox1->CellTag(r, 0).toString()});
        return CompanionImport::importTypes(rows, ForCompanySetup);
    }
    // The person's ID comes from the tag of column 1, whereas selectAll matches its prefixes
    // against the tag of column 0. Both tags have to be filled for a person's row.
    case 1: {
        QVector<CompanionImport::PersonChoice> rows;
        for (int r = 0; r < ListBox2->ListCount(); ++r)
            if (ListBox2->rows().CellCheck(r, 0) && !isLocked(ListBox2, r))
                rows.push_back({ListBox2->CellTag(r, 1).toString(), ListBox2->CellTag(r, 3).toInt()});
        return CompanionImport::importPeople(rows, ForCompanySetup);
    }
    // The tag of column 4 is read as a 64-bit number, the others as text and int. This importer,
    // unlike the other two, is not told about ForCompanySetup.
    case 2: {
        QVector<CompanionImport::ItemChoice> rows;
        for (int r = 0; r < ListBox21->ListCount(); ++r)
            if (ListBox21->rows().CellCheck(r, 0) && !isLocked(ListBox21, r))
                rows.push_back({ListBox21->CellTag(r, 2).toString(), ListBox21->CellTag(r, 5).toInt(),
                                ListBox21->CellTag(r, 4).toLongLong()});
        return CompanionImport::importItems(rows);
    }
    default:
        return false;
    }
}

// The early return relies on SecondPaneCBM starting at 0, the state the constructor builds: All
// Clients beside a visible All Contacts. Mode 1 hides the contacts box and renames the other one.
void WinImportFromBrannoscope::SetSecondPaneCheckBoxMode(int mode) {
    if (mode == SecondPaneCBM)
        return;
    SecondPaneCBM = mode;
    if (mode == 0) {
        CheckBox3->setVisible(true);
        CheckBox2->setText(getlocalstring(QStringLiteral("All Clients")));
    } else if (mode == 1) {
        CheckBox3->setVisible(false);
        CheckBox2->setText(getlocalstring(QStringLiteral("All Employees")));
    }
}

// With prefixes given, rows whose ID matches none keep their check, so All Clients does not
// disturb checked contacts. Case is ignored, so an ID starting with "cn" counts as CN. Locked rows
// that are reached always end up unchecked, even when the box is turned on.
void WinImportFromBrannoscope::selectAll(alternatelistbox* list, bool checked, const QStringList& prefixes) {
    for (int r = 0; r < list->ListCount(); ++r) {
        if (!prefixes.isEmpty()) {
            const QString id = list->CellTag(r, 0).toString();
            bool taken = false;
            for (const QString& prefix : prefixes)
                taken = taken || id.startsWith(prefix, Qt::CaseInsensitive);
            if (!taken)
                continue;
        }
        list->rows().setCellCheck(r, 0, isLocked(list, r) ? false : checked);
    }
}

void WinImportFromBrannoscope::ListBox2_ImportAs(int row) {
    // A person imported already, or a separator, has no type to choose: a
    // choice would make it importable and write it twice, or empty.
    if (ListBox2->RowTag(row).toBool())
        return;
    // The selection is how the row reaches ContImportAs_Action, which asks for ListIndex and is
    // not given a row number.
    ListBox2->setListIndex(row);
    ListBox2->Refresh();
    // The same menu object serves every click; without clearing it, each opening would add four
    // more entries.
    ContImportAs->DeleteAllRows();
    for (const char* text : {"Vendor", "Employee", "Customer", "Other"})
        ContImportAs->AddRow(getlocalstring(QString::fromLatin1(text)), QString());
    ContImportAs->Action = [this](const QString& text, const QString&) { ContImportAs_Action(text); };
    ContImportAs->Open();
}

// Stores the chosen type in the row selected by ListBox2_ImportAs. Index and lock are tested again
// because they are read only when the choice arrives, and a new reply may have refilled the list
// by then.
void WinImportFromBrannoscope::ContImportAs_Action(const QString& text) {
    const int row = ListBox2->ListIndex();
    if (row < 0 || row >= ListBox2->ListCount() || ListBox2->RowTag(row).toBool())
        return;
    const char* const types[] = {"Vendor", "Employee", "Customer", "Other"};
    // The position in the array is the code stored for import: Vendor 0, Employee 1, Customer 2,
    // Other 3. The menu returns its localized text, so each name is localized before comparing.
    // For Customer, the third comparison matches and the tag becomes 2. The names must stay the
    // same as those in ListBox2_ImportAs, or the tag keeps its old value while the cell shows the
    // new text.
    for (int type = 0; type < 4; ++type) {
        if (text.compare(getlocalstring(QString::fromLatin1(types[type])), Qt::CaseInsensitive) == 0) {
            ListBox2->setCellTag(row, 3, type);
            break;
        }
    }
    ListBox2->setCell(row, 3, text);
}

// When the import reports false, the window stays open with its checks intact, so the user can
// change them and try again.
void WinImportFromBrannoscope::PushButton1_Action() {
    if (DoImport())
        close();
}

// Imports nothing; the checks and chosen types are lost, since closing destroys the window.
void WinImportFromBrannoscope::PushButton2_Action() { close(); }

