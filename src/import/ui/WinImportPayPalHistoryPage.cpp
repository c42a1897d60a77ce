/*
 * Runs a three-step wizard window that turns text pasted from PayPal into imported transactions.
 * The constructor builds the three pages in one stacked widget, and switchpage moves between them,
 * doing the work each forward step needs: parsing the paste into Listbox1, turning its columns
 * into the rows of Listbox2, then checking and importing. The parsing, the role rules and the
 * writing are calls into PayPalHistory, while the two lists hold the data between steps. A
 * column's role lives in the tag of cell 1 in Listbox2, where the popup, the painting and the
 * import read it.
 */
#include "import/ui/WinImportPayPalHistoryPage.h"

#include "controls/ui/LocalizedWindow.h"
#include "controls/LayoutFont.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ColumnFit.h"
#include "controls/ControlKeys.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/TypingFocus.h"
#include "import/ui/PaymentAccountsPanel.h"
#include "import/ui/PaymentWindowParts.h"
#include "data/ModPrefs.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

using PaymentWindowParts::place;

namespace {

// The static is made on first use. A QPointer turns null by itself when its window is deleted, so
// showShared can tell a closed window from an open one without being told of the close.
QPointer<WinImportPayPalHistoryPage>& instance() {
    static QPointer<WinImportPayPalHistoryPage> w;
    return w;
}

// Literals are decoded as UTF-8 because one of them, the window title, holds a character outside
// ASCII.
QString localText(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

// Each suffix spells the locked edges by first letter. kLTB leaves the right edge free for the
// role list, since the type popup and its hint stand to the right of it on the same page.
constexpr EdgeLocks kLTR{.left = true, .top = true, .right = true, .bottom = false};
constexpr EdgeLocks kLTRB{.left = true, .top = true, .right = true, .bottom = true};
constexpr EdgeLocks kLTB{.left = true, .top = true, .right = false, .bottom = true};
constexpr EdgeLocks kLB{.left = true, .top = false, .right = false, .bottom = true};
constexpr EdgeLocks kRB{.left = false, .top = false, .right = true, .bottom = true};

// A step's heading: bold, 12 pixels.
LocalizedStaticText* heading(QWidget* page, const char* text) {
    auto* label = new LocalizedStaticText(QString::fromUtf8(text), page);
    label->setFont(LayoutFont::font(12, true));
    return place(label, QRect(20, 27, 697, 20), kLTR);
}

// Step 1 explains itself with a LocalizedStaticText, steps 2 and 3 with a plain QLabel. The
// template gives both the same place and wrapping and returns the exact type the member needs.
template <typename T>
T* explanation(QWidget* page, const char* text) {
    auto* label = new T(QString::fromUtf8(text), page);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return place(label, QRect(20, 51, 697, 38), kLTR);
}

// The page takes the panel's size before any control is placed on it, because the rectangles used
// below are measured for a full page of 737 by 505. The order of the calls fixes the page index:
// the first page made is index 0, which switchpage relies on.
QWidget* newPage(QStackedWidget* panel) {
    auto* page = new QWidget(panel);
    page->resize(panel->size());
    panel->addWidget(page);
    return page;
}

}  // namespace

// Controls are built first and signals connected last, so that filling a control here starts no
// handler. PopupMenu1 stays empty until the first Listbox2_Change loads it.
WinImportPayPalHistoryPage::WinImportPayPalHistoryPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WinImportPayPalHistoryPage"));
    // CustomizeWindowHint switches off the platform's default title bar hints, so the title, the
    // close button and the minimise and maximise buttons must each be asked for.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    // Closing deletes the window along with the paste, the lists and the choices in them, so the
    // next showShared starts again at step 1.
    setAttribute(Qt::WA_DeleteOnClose);
    // The fixed rectangles below are meant for this starting size. For example, Next begins at x
    // 637 and is 80 wide, so it ends at 717 and leaves a margin of 20 in a width of 737.
    resize(737, 557);
    setMinimumSize(650, 520);
    setMaximumSize(900, 750);
    setFont(LayoutFont::font(10));

    PagePanel1 = place(new QStackedWidget(this), QRect(0, 0, 737, 505), kLTRB);
    PushButton3 = place(new LocalizedPushButton(QStringLiteral("Previous"), this), QRect(545, 517, 80, 20), kRB);
    PushButton1 = place(new LocalizedPushButton(QStringLiteral("Next"), this), QRect(637, 517, 80, 20), kRB);
    PushButton1->setDefault(true);
    PushButton1->setAutoDefault(true);

    // Step 1: the paste box.
    QWidget* step1 = newPage(PagePanel1);
    StaticText1 = heading(step1, "Copy and paste your PayPal history or recent activity into the box below.");
    StaticText2 = explanation<LocalizedStaticText>(
        step1,
        "Log into your PayPal account with any browser, and select several lines of your history or recent "
        "activity the choose Edit Menu > Copy. Paste the text into the box below and Tallymoor will help you import "
        "the transactions without needing to download any log files from PayPal.");
    EditField1 = place(new QPlainTextEdit(step1), QRect(20, 106, 697, 394), kLTRB);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    // Without wrapping, a pasted line stays one line on screen, so a long row of history can still
    // be recognised as a single row.
    EditField1->setLineWrapMode(QPlainTextEdit::NoWrap);

    // Step 2: the preview.
    QWidget* step2 = newPage(PagePanel1);
    StaticText4 = heading(step2, "Make sure all rows have the same data in the correct columns.");
    StaticText3 = explanation<QLabel>(
        step2,
        "Look at the box below to make sure you have copied and pasted the items correctly. If you missed, for "
        "example, the first column on the first row or the last column on the last row go back to your browser and "
        "reselect and copy the information. You can also manually remove any rows here by selecting the row and "
        "pressing the Delete key.");
    Listbox1 = place(new alternatelistbox(step2), QRect(20, 105, 697, 354), kLTRB);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    // Several rows can be marked at once, and one press of Delete or Remove then takes them all.
    Listbox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Listbox1->setDefaultRowHeight(16);
    Listbox1->setHasHeading(true);
    // However many columns the paste brings, they share the list's width.
    Listbox1->setColumnWidths({ColumnFit::kShared});
    Listbox1->KeyDown = [this](const QString& key) { return Listbox1_KeyDown(key); };
    auto* remove = place(new QPushButton(QStringLiteral("Remove"), step2), QRect(20, 471, 80, 20), kLB);
    PushButton2 = remove;

    // Step 3: roles and accounts.
    QWidget* step3 = newPage(PagePanel1);
    StaticText41 = heading(step3, "Assign column types and Dorivori.");
    StaticText5 = explanation<QLabel>(
        step3,
        "Select the associated Dorivori and also select the data types for each column you'd like to import. If a "
        "column does not have an import value it will appear with a gray background. Tallymoor will remember your "
        "settings for future imports.");
    // The lists in the layout run in parallel: entry 0 is the PayPal account, 1 the income
    // account, 2 the fees account. The fees row, for example, has its label and box at 166 and its
    // canvas at 168.
    PaymentAccountsPanel::Layout layout;
    layout.labels = {QStringLiteral("PayPal Account:"), QStringLiteral("Income Account:"),
                     QStringLiteral("PayPal Fees Account:")};
    layout.labelLeft = 20;
    layout.boxLeft = 163;
    layout.canvasLeft = 367;
    layout.labelTops = {103, 134, 166};
    layout.boxTops = {104, 134, 166};
    layout.canvasTops = {106, 136, 168};
    accountsPanel = new PaymentAccountsPanel(step3, layout);
    // The panel makes these three boxes. The members point to the same widgets, so a change
    // through either is seen by both.
    CombPPAccount = accountsPanel->CombPPAccount;
    CombINCaccount = accountsPanel->CombINCaccount;
    CombFeesAccount = accountsPanel->CombFeesAccount;
    // Holds one row for each pasted column, with the sample value in cell 0 and the role in cell
    // 1.
    Listbox2 = place(new alternatelistbox(step3), QRect(20, 228, 333, 266), kLTB);
    Listbox2->setObjectName(QStringLiteral("Listbox2"));
    Listbox2->setDefaultRowHeight(18);
    Listbox2->setColumnCount(2);
    Listbox2->setHasHeading(true);
    Listbox2->setHeading(0, QStringLiteral("Sample Row"));
    Listbox2->setHeading(1, QStringLiteral("Type"));
    Listbox2->Change = [this] { Listbox2_Change(); };
    Listbox2->CellTextPaint = [this](ListCellGraphics& g, int row, int column, int x, int y) {
        return Listbox2_CellTextPaint(*g.painter, row, column, x, y);
    };
    PopupMenu1 = place(new QComboBox(step3), QRect(374, 345, 187, 20), EdgeLocks{});
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Stays disabled until a row of Listbox2 is selected, because a type chosen without a row
    // would have no column to go to.
    PopupMenu1->setEnabled(false);
    StaticText6 = place(new QLabel(QStringLiteral("Make a selection from the box to the left to edit the type here."),
                                   step3),
                        QRect(374, 371, 340, 31), kLTR);
    StaticText6->setWordWrap(true);

    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(remove, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    // This signal also comes when code moves the popup, not just when the user does. That is why
    // loadtypespopup blocks signals and Listbox2_Change raises changingselect.
    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
    PagePanel1->setCurrentIndex(0);
    // Reads the current page for the step number, so the page has to be set first.
    updatetitle();
    // The statement is pasted first.
    TypingFocus::openOn(this, EditField1);
}

WinImportPayPalHistoryPage* WinImportPayPalHistoryPage::shared() { return instance(); }

WinImportPayPalHistoryPage* WinImportPayPalHistoryPage::showShared() {
    QPointer<WinImportPayPalHistoryPage>& w = instance();
    // The new window has no parent, so nothing but its own delete on close ends it.
    if (!w)
        w = new WinImportPayPalHistoryPage();
    LocalizedWindow::bringForward(w);
    return w;
}

void WinImportPayPalHistoryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event comes each time the window is shown, also after it was hidden. The flag limits
    // Event_Open to the first one.
    if (!opened_) {
        opened_ = true;
        Event_Open();
    }
}

// Hands out the panel's own array and not a copy, so writing through it changes what the panel
// holds.
std::array<bool, 3>& WinImportPayPalHistoryPage::statusesokay() { return accountsPanel->statusesokay; }

// A column without a role is drawn plain in mid gray and any other in bold black, so the columns
// that take part in the import stand out.
WinImportPayPalHistoryPage::RoleLook WinImportPayPalHistoryPage::lookOf(const QString& role) {
    if (PayPalHistory::canonicalRole(role) == QLatin1String(PayPalHistory::kNone))
        return {false, QColor(130, 130, 130)};
    return {true, QColor(0, 0, 0)};
}

// ---- steps ------------------------------------------------------------------

void WinImportPayPalHistoryPage::updatetitle() {
    // Page indexes start at 0 and steps at 1, so index 1 is shown as step 2.
    setWindowTitle(localText("Import PayPal® History Page") + QStringLiteral(" (") + localText("Step") + QLatin1Char(' ') +
                   QString::number(PagePanel1->currentIndex() + 1) + QStringLiteral(" of 3)"));
}

// Takes 1 for forward and -1 for back. A forward step that fails leaves the page as it was, and a
// pair without a branch, such as back from the first page, merely refreshes the title.
void WinImportPayPalHistoryPage::switchpage(int direction) {
    const int page = PagePanel1->currentIndex();
    if (page == 0 && direction == 1) {
        const QString pasted = EditField1->toPlainText();
        const QString text = PayPalHistory::normaliseLineEnds(pasted);
        // The box keeps the normalised text (the same lines to the eye).
        if (text != pasted)
            EditField1->setPlainText(text);
        PayPalHistory::Table table;
        ImportText::Problem problem;
        if (!PayPalHistory::parse(text, table, problem)) {
            PaymentImport::showPasteProblem(problem);
        } else {
            // Reached after a successful parse, so a rejected paste leaves the earlier preview
            // alone. The preview is always rebuilt from the text: rows removed in step 2 return
            // when the user goes back and presses Next again.
            Listbox1->DeleteAllRows();
            // The list gets one column at the least, even if the table reports none.
            Listbox1->setColumnCount(std::max(1, table.columns));
            // The sort flags follow the widened list.
            Listbox1->opensequence();
            Listbox1->rows().AddRows(table.rows);
            PagePanel1->setCurrentIndex(1);
        }
    } else if (page == 1 && direction == -1) {
        PagePanel1->setCurrentIndex(0);
    } else if (page == 1 && direction == 1) {
        // The preview can be empty by now, since step 2 lets the user remove rows. A negative
        // sample row means there is nothing to show, and the page does not change.
        const int sample = PayPalHistory::sampleRow(Listbox1->ListCount());
        if (sample < 0) {
            Ui::service().message(localText("You have no data entered. You cannot continue!") + QStringLiteral("\r\r") +
                                  localText("Press the Previous button to go back and paste data into the box on the "
                                     "previous step."));
        } else {
            // Both fills come before the page is shown. They run at each entry to step 3, so the
            // role list follows the preview as it stands after removals or a new paste.
            loadnextboxfromrow(sample);
            loadaccounts();
            PagePanel1->setCurrentIndex(2);
        }
    } else if (page == 2 && direction == -1) {
        PagePanel1->setCurrentIndex(1);
    } else if (page == 2 && direction == 1) {
        // The import runs only when the checks pass, and a false from either keeps the window on
        // step 3 with its input. After close the title no longer matters, hence the early return.
        if (dowarnings() && doimport()) {
            close();
            return;
        }
    }
    updatetitle();
}

// ---- the preview list -------------------------------------------------------------

bool WinImportPayPalHistoryPage::Listbox1_KeyDown(const QString& key) {
    // Backspace removes rows just as Delete does. The answer is false for these two keys as for
    // any other.
    const int code = ControlKeys::code(key);
    if (code == ControlKeys::Backspace.unicode() || code == ControlKeys::Delete.unicode())
        deleteselectedlistbox();
    return false;
}

// Shared by the Remove button and the keyboard, so both take the same rows.
void WinImportPayPalHistoryPage::deleteselectedlistbox() { PaymentWindowParts::removeSelected(*Listbox1); }

QVector<QStringList> WinImportPayPalHistoryPage::previewRows() const {
    // Reads the list and not the pasted text, so rows the user removed in step 2 do not reach the
    // import.
    return PaymentWindowParts::rowsOf(*Listbox1);
}

// ---- roles --------------------------------------------------------------------------

void WinImportPayPalHistoryPage::loadtypespopup() {
    // Clearing, adding and resetting the index would each signal a change; the blocker keeps
    // PopupMenu1_Change out of it.
    const QSignalBlocker blocker(PopupMenu1);
    PopupMenu1->clear();
    // An entry shows the translated text but carries the untranslated role as its data, so the
    // stored role does not depend on the language. The separator at index 1 carries no data, and
    // that is how the handlers recognise it.
    PopupMenu1->addItem(localText("No Type Selected"), QStringLiteral("None"));
    PopupMenu1->insertSeparator(1);
    for (const char* role : {"Payee", "Date", "Gross", "Fee"})
        PopupMenu1->addItem(localText(role), QString::fromLatin1(role));
    PopupMenu1->setCurrentIndex(-1);
}

void WinImportPayPalHistoryPage::loadnextboxfromrow(int row) {
    if (row < 0 || row >= Listbox1->ListCount())
        return;
    // Read by column number in the loop below, so the result must hold an entry for each column of
    // the preview.
    const QStringList restored = PayPalHistory::restoreRoles(ModPrefs::PayPalImportSettings, Listbox1->ColumnCount());
    Listbox2->DeleteAllRows();
    // Turns one row on its side: cell n of the sample row becomes row n of Listbox2. With four
    // pasted columns the role list gets four rows, and row 2 stands for column 2. The other role
    // methods depend on this match.
    for (int column = 0; column < Listbox1->ColumnCount(); ++column) {
        Listbox2->AddRow(QStringList{Listbox1->Cell(row, column), QString()});
        setRole(Listbox2->LastIndex(), restored[column]);
    }
}

void WinImportPayPalHistoryPage::setRole(int row, const QString& role) {
    // The tag holds the role itself and the cell its translation. Both cells are repainted,
    // because the sample text in cell 0 is drawn in the look of the role too.
    Listbox2->setCellTag(row, 1, role);
    Listbox2->setCell(row, 1, localizations::getlocalstring(role));
    Listbox2->InvalidateCell(row, 0);
    Listbox2->InvalidateCell(row, 1);
}

QStringList WinImportPayPalHistoryPage::roles() const {
    QStringList out;
    for (int row = 0; row < Listbox2->ListCount(); ++row) {
        const QString role = Listbox2->CellTag(row, 1).toString();
        // An empty tag is reported as no role and not skipped, since position in the result is the
        // column number. Skipping one would shift the roles of the columns after it.
        out << (role.isEmpty() ? QString::fromLatin1(PayPalHistory::kNone) : role);
    }
    return out;
}

int WinImportPayPalHistoryPage::getdatacolumn(const QString& role) const {
    return PayPalHistory::getdatacolumn(roles(), role);
}

void WinImportPayPalHistoryPage::Listbox2_Change() {
    // Moving the popup to the row's role sends the same signal as a choice by the user. While the
    // flag is up, PopupMenu1_Change ignores it and does not write the role back.
    changingselect = true;
    if (PopupMenu1->count() == 0)
        loadtypespopup();
    const int row = Listbox2->ListIndex();
    // With no row selected, the popup rests disabled on entry 0, "No Type Selected".
    if (row < 0) {
        PopupMenu1->setEnabled(false);
        PopupMenu1->setCurrentIndex(0);
    } else {
        PopupMenu1->setEnabled(true);
        const QString role = Listbox2->CellTag(row, 1).toString();
        for (int i = 0; i < PopupMenu1->count(); ++i) {
            if (PopupMenu1->itemData(i).isValid() && PopupMenu1->itemData(i).toString() == role) {
                PopupMenu1->setCurrentIndex(i);
                break;
            }
        }
    }
    changingselect = false;
}

void WinImportPayPalHistoryPage::PopupMenu1_Change() {
    const int row = Listbox2->ListIndex();
    const int entry = PopupMenu1->currentIndex();
    // Passes over changes made by Listbox2_Change, a popup without a current entry, and a list
    // without a selected row.
    if (changingselect || entry < 0 || row < 0)
        return;
    const QVariant tag = PopupMenu1->itemData(entry);
    if (!tag.isValid())
        return;
    QStringList current = roles();
    QVector<int> cleared;
    // Works on a copy of all roles, since giving a role to one column may alter others. If row 2
    // is chosen and cleared comes back holding 0, rows 2 and 0 are written back and the rest stay
    // untouched.
    PayPalHistory::chooseRole(current, row, tag.toString(), &cleared);
    setRole(row, current[row]);
    for (int other : cleared)
        setRole(other, current[other]);
}

bool WinImportPayPalHistoryPage::Listbox2_CellTextPaint(QPainter& painter, int row, int column, int x, int y) {
    if (row < 0 || row >= Listbox2->ListCount())
        return false;
    // The role is read from cell 1 whichever column is being drawn, so a sample value and its type
    // share one look.
    QString role = Listbox2->CellTag(row, 1).toString();
    // A missing role is written into the tag as well, so the next paint and the popup find an
    // explicit value.
    if (role.isEmpty()) {
        role = QString::fromLatin1(PayPalHistory::kNone);
        Listbox2->setCellTag(row, 1, role);
    }
    const QString text = column == 1 ? localizations::getlocalstring(role) : Listbox2->Cell(row, column);
    // Drawn here, in the role's weight and colour.
    const RoleLook look = lookOf(role);
    QFont font = painter.font();
    font.setBold(look.bold);
    painter.setFont(font);
    painter.setPen(look.color);
    painter.drawText(x, y, text);
    return true;
}

// ---- accounts, checks and the import ----------------------------------------------------

void WinImportPayPalHistoryPage::loadaccounts() { accountsPanel->loadaccounts(); }

bool WinImportPayPalHistoryPage::updatestatusicons(bool showMessages) {
    return accountsPanel->updatestatusicons(showMessages);
}

bool WinImportPayPalHistoryPage::dowarnings() {
    // The account check is handed over as a callable, so PayPalHistory decides when its messages
    // appear among the other warnings. The same flags member then goes to doimport.
    return PayPalHistory::dowarnings(roles(), [this] { return updatestatusicons(true); }, flags);
}

bool WinImportPayPalHistoryPage::doimport() {
    // Roles are matched to cells by position: entry n of roles() describes cell n of each preview
    // row. A false result keeps the window open in switchpage.
    return PayPalHistory::doimport(previewRows(), roles(), flags, accountsPanel->accounts());
}
