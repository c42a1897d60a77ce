/*
 * Turns pasted statement lines into preview rows and, on a second page, imports those rows under a
 * year and three accounts. A change to the pasted text or the record length parses the whole text
 * again and refills the list, while removing rows edits the list alone. The import reads its rows
 * back from the list, so what the user sees is what gets written. One button drives both pages: it
 * checks the paste and moves on, then checks the accounts, imports and closes. The accounts panel
 * holds the account boxes and their status flags; this window forwards to it.
 */
#include "import/ui/WinImportBraintree.h"

#include "controls/ui/LocalizedWindow.h"
#include "controls/LayoutFont.h"
#include "base/Clock.h"
#include "base/UiService.h"
#include "controls/ControlKeys.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/TypingFocus.h"
#include "import/ui/PaymentAccountsPanel.h"
#include "import/ui/PaymentWindowParts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using PaymentWindowParts::place;

namespace {

// The QPointer turns null by itself when the window is destroyed on close, so the next
// showShared() builds a fresh window instead of reaching a dead one.
QPointer<WinImportBraintree>& instance() {
    static QPointer<WinImportBraintree> w;
    return w;
}

// The preview list, which hears Tab before the focus moves on: Tab removes
// the selected rows there, and then still moves the focus.
class TabKeyList : public alternatelistbox {
public:
    using alternatelistbox::alternatelistbox;

protected:
    // Qt's own event() treats Tab as focus movement before keyPressEvent() gets a say, so the key
    // has to be caught here. The callback's result is dropped, and the event goes on to the base
    // class whether or not rows were removed.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl+Tab and Alt+Tab remove nothing. Shift+Tab normally arrives as Key_Backtab, so
            // stepping backwards through the fields leaves the selected rows alone too.
            if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                KeyDown)
                KeyDown(QString(ControlKeys::Tab));
        }
        return alternatelistbox::event(event);
    }
    // An item view can pass Tab on to this method while it handles focus movement. Handing it
    // straight to QTableView goes round the list's own key handling, so one press is offered to
    // KeyDown once.
    void keyPressEvent(QKeyEvent* event) override {
        // Tab was offered in event() already.
        if (event->key() == Qt::Key_Tab)
            QTableView::keyPressEvent(event);
        else
            alternatelistbox::keyPressEvent(event);
    }
};

constexpr EdgeLocks kLTR{.left = true, .top = true, .right = true, .bottom = false};
constexpr EdgeLocks kAll{.left = true, .top = true, .right = true, .bottom = true};
constexpr EdgeLocks kTR{.left = false, .top = true, .right = true, .bottom = false};
constexpr EdgeLocks kLRB{.left = true, .top = false, .right = true, .bottom = true};
constexpr EdgeLocks kLB{.left = true, .top = false, .right = false, .bottom = true};
constexpr EdgeLocks kRB{.left = false, .top = false, .right = true, .bottom = true};

}  // namespace

WinImportBraintree::WinImportBraintree(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WinImportBraintree"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Braintree Import"));
    resize(944, 616);
    setMinimumSize(64, 64);
    this->setFont(LayoutFont::font(12));

    PagePanel1 = place(new QStackedWidget(this), QRect(0, 0, 944, 575), kAll);
    PushButton1 = place(new QPushButton(QStringLiteral("Continue"), this), QRect(844, 576, 80, 20), kRB);
    PushButton1->setDefault(true);

    // The paste page.
    auto* paste = new QWidget(PagePanel1);
    // The page takes the panel's size before its controls are placed, because their frames are
    // written for a 944 by 575 page: the list, 904 wide from 20, ends at 924 and leaves the same
    // margin of 20 on the right.
    paste->resize(PagePanel1->size());
    PagePanel1->addWidget(paste);
    Label2 = place(new QLabel(QStringLiteral("Copy and paste in the lines from the downloaded merchant statement PDF."),
                              paste),
                   QRect(20, 12, 904, 21), kLTR);
    TextArea1 = place(new QPlainTextEdit(paste), QRect(20, 52, 832, 223), kAll);
    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextField1 = place(new QLineEdit(QStringLiteral("9"), paste), QRect(873, 52, 26, 22), kTR);
    TextField1->setObjectName(QStringLiteral("TextField1"));
    holdWholeTexts(TextField1);
    TextField1->setAlignment(Qt::AlignCenter);
    TextField1->setFont(LayoutFont::font(11));
    UpDownArrows1 = place(new QWidget(paste), QRect(907, 52, 13, 23), kTR);
    UpDownArrows1->setFocusPolicy(Qt::NoFocus);
    UpArrow = new QToolButton(UpDownArrows1);
    UpArrow->setArrowType(Qt::UpArrow);
    UpArrow->setGeometry(0, 0, 13, 11);
    DownArrow = new QToolButton(UpDownArrows1);
    DownArrow->setArrowType(Qt::DownArrow);
    DownArrow->setGeometry(0, 12, 13, 11);
    for (QToolButton* arrow : {UpArrow, DownArrow}) {
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRaise(true);
    }
    Listbox1 = place(new TabKeyList(paste), QRect(20, 287, 904, 258), kLRB);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setColumnCount(4);
    Listbox1->setHasHeading(true);
    Listbox1->setHeading(0, QStringLiteral("Date"));
    Listbox1->setHeading(1, QStringLiteral("Gross"));
    Listbox1->setHeading(2, QStringLiteral("Fees"));
    Listbox1->setHeading(3, QStringLiteral("Net"));
    Listbox1->setColumnWidths({226, 226, 226, 226});
    Listbox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Listbox1->setDefaultRowHeight(22);
    Listbox1->KeyDown = [this](const QString& key) { return Listbox1_KeyDown(key); };
    PushButton2 = place(new QPushButton(QStringLiteral("Remove Row"), paste), QRect(20, 547, 94, 20), kLB);
    PushButton2->setFont(LayoutFont::font(11));
    setTabOrder(TextArea1, Listbox1);
    setTabOrder(Listbox1, TextField1);
    setTabOrder(TextField1, PushButton2);

    // The accounts page.
    auto* accounts = new QWidget(PagePanel1);
    accounts->resize(PagePanel1->size());
    PagePanel1->addWidget(accounts);
    Label1 = place(new QLabel(QStringLiteral("Year:"), accounts), QRect(272, 102, 100, 20), EdgeLocks{});
    Label1->setAlignment(Qt::AlignCenter);
    TXYear = place(new QLineEdit(accounts), QRect(384, 101, 80, 22), EdgeLocks{});
    TXYear->setObjectName(QStringLiteral("TXYear"));
    holdWholeTexts(TXYear);
    // The label texts and the three lists of tops run in parallel: entry 0 is the bank account,
    // with its label at 187, box at 188 and canvas at 191. An account moved in one list must move
    // in the others. The layout has to be complete before the panel is constructed from it.
    PaymentAccountsPanel::Layout layout;
    layout.labels = {QStringLiteral("Bank Account:"), QStringLiteral("Income Account:"),
                     QStringLiteral("Fees Account:")};
    layout.labelLeft = 241;
    layout.boxLeft = 384;
    layout.canvasLeft = 579;
    layout.labelTops = {187, 218, 250};
    layout.boxTops = {188, 218, 250};
    layout.canvasTops = {191, 221, 253};
    layout.labelAlignment = Qt::AlignCenter;
    accountsPanel = new PaymentAccountsPanel(accounts, layout);
    // These three are shortcuts to boxes that the panel provides; the window does not create them
    // itself.
    CombPPAccount = accountsPanel->CombPPAccount;
    CombINCaccount = accountsPanel->CombINCaccount;
    CombFeesAccount = accountsPanel->CombFeesAccount;
    setTabOrder(CombPPAccount, CombINCaccount);
    setTabOrder(CombINCaccount, CombFeesAccount);
    setTabOrder(CombFeesAccount, TXYear);

    // Handlers are connected after the controls have their starting texts, so the initial "9" in
    // the record length does not set off a parse of an empty paste.
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(TextArea1, &QPlainTextEdit::textChanged, this, [this] { TextArea1_TextChange(); });
    connect(TextField1, &QLineEdit::textChanged, this, [this] { TextField1_TextChange(); });
    connect(UpArrow, &QToolButton::clicked, this, [this] { UpDownArrows1_Up(); });
    connect(DownArrow, &QToolButton::clicked, this, [this] { UpDownArrows1_Down(); });
    PagePanel1->setCurrentIndex(0);
    TXYear_Open();
    // The statement is pasted first.
    TypingFocus::openOn(this, TextArea1);
}

WinImportBraintree* WinImportBraintree::shared() { return instance(); }

WinImportBraintree* WinImportBraintree::showShared() {
    // A reference, not a copy: assigning the new window below stores it where shared() looks.
    QPointer<WinImportBraintree>& w = instance();
    if (!w)
        w = new WinImportBraintree();
    LocalizedWindow::bringForward(w);
    return w;
}

// Hands out the panel's own array, so a write through the reference changes the panel's state. The
// reference must not be kept past the window's life.
std::array<bool, 3>& WinImportBraintree::statusesokay() { return accountsPanel->statusesokay; }

void WinImportBraintree::TXYear_Open() { TXYear->setText(QString::number(Clock::today().year())); }

void WinImportBraintree::PushButton1_Action() {
    if (PagePanel1->currentIndex() == 0) {
        // The accounts step imports the rows listed: with a refused record
        // length or no rows the window stays on the paste, and says why.
        const QString problem = BraintreeStatement::pasteStepProblem(TextField1->text(), Listbox1->ListCount());
        // The count is taken from the list as pruned, so removing the last row stops this step
        // just as pasting nothing does.
        if (!problem.isEmpty()) {
            Ui::refuse(problem);
            return;
        }
        PagePanel1->setCurrentIndex(1);
        loadaccounts();
        return;
    }
    // The import runs only after the account check passes, and the window closes only after the
    // import succeeds. If either one fails, the rows, year and accounts stay as they are for
    // another try.
    if (updatestatusicons(true) && doimport())
        close();
}

bool WinImportBraintree::Listbox1_KeyDown(const QString& key) {
    if (ControlKeys::code(key) == ControlKeys::Tab.unicode())
        removeSelectedRows();
    return false;
}

// Setting the text triggers TextField1_TextChange() when the value differs, and that parses the
// paste again; no separate refresh is needed here or in the Down handler.
void WinImportBraintree::UpDownArrows1_Up() {
    TextField1->setText(BraintreeStatement::stepRecordLength(TextField1->text(), 1));
}

void WinImportBraintree::UpDownArrows1_Down() {
    TextField1->setText(BraintreeStatement::stepRecordLength(TextField1->text(), -1));
}

// The pasted text is left as it was, so a later edit of the text or of the record length brings
// the removed rows back. Prune after those two are settled.
void WinImportBraintree::removeSelectedRows() { PaymentWindowParts::removeSelected(*Listbox1); }

// Replaces the whole list, also when the parse fails: the rows the parser handed back are shown
// first and the problem is told afterwards, over a list that already matches the text.
void WinImportBraintree::LoadListFromText() {
    QVector<QStringList> rows;
    ImportText::Problem problem;
    const bool ok =
        BraintreeStatement::LoadListFromText(TextArea1->toPlainText(), TextField1->text(), rows, problem);
    Listbox1->DeleteAllRows();
    Listbox1->rows().AddRows(rows);
    if (!ok)
        PaymentImport::showPasteProblem(problem);
}

QVector<QStringList> WinImportBraintree::previewRows() const { return PaymentWindowParts::rowsOf(*Listbox1); }

void WinImportBraintree::loadaccounts() { accountsPanel->loadaccounts(); }

bool WinImportBraintree::updatestatusicons(bool showMessages) {
    return accountsPanel->updatestatusicons(showMessages);
}

// Expects updatestatusicons() to have accepted the accounts. The year goes over as typed text, and
// a false result is what keeps the window open in PushButton1_Action().
bool WinImportBraintree::doimport() {
    return BraintreeStatement::doimport(previewRows(), TXYear->text(), accountsPanel->accounts());
}
