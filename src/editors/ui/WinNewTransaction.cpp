/*
 * Runs the editor window for one transaction: an account, a date, a currency, a list of split
 * lines, notes and a picture. The constructor builds the controls and lets them open; after that
 * either loadblanktransaction() or loadintransaction() fills them. Both loaders and the user's
 * choices lead into the same change handlers, so flags, signal blockers and the loadedMoney_
 * snapshot tell a fill from a real change. Saving goes through a hook in seams(), and its answer
 * decides whether the window closes, starts another blank transaction or walks to a neighbour.
 */
#include "editors/ui/WinNewTransaction.h"

#include "base/AppServices.h"
#include "base/WindowService.h"
#include "controls/MenuBar1.h"
#include "controls/ui/DocumentWindowLayout.h"
#include "controls/ui/AppMenuBar.h"
#include "base/Clock.h"
#include "controls/LayoutFont.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/CanvCalendarOpener.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "controls/ui/winviewImage.h"
#include "controls/ui/TypingFocus.h"
#include "data/AccountInfo.h"
#include "data/AccountPairing.h"
#include "data/LedgerMoney.h"
#include "data/ModYearSplit.h"
#include "data/ui/ComboPickerTarget.h"
#include "editors/TransactionEditorRules.h"
#include "editors/ui/LBSplitEditor.h"
#include "editors/ui/SPLTcomboeditor.h"
#include "editors/ui/SPLTtexteditor.h"
#include "format/DateHelper.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "data/ModPrefs.h"
#include "db/Database.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

namespace {

QString lookup(const char* text) { return localizations::getlocalstring(QString::fromUtf8(text)); }

// Where the pages of the tab panel start in the window, and their size, at
// the design size; page controls are placed from the design's window
// positions less this origin.
const QPoint kPageOrigin(14, 33);
const QSize kPageSize(644, 368);
constexpr int kFirstExtraWidth = 150;

// The four flags stand for left, top, right and bottom, in that order.
constexpr EdgeLocks kLeftTop{true, true, false, false};
constexpr EdgeLocks kAllEdges{true, true, true, true};
constexpr EdgeLocks kLeftRightBottom{true, false, true, true};
constexpr EdgeLocks kLeftTopRight{true, true, true, false};
constexpr EdgeLocks kLeftBottom{true, false, false, true};
constexpr EdgeLocks kRightBottom{false, false, true, true};


// A picture from a file: the image reader only, under Qt's allocation
// limit; anything it cannot read gives no picture.
QImage readPictureFile(const QString& path) {
    // Never the open company's file: reading it through a handle of its own
    // would drop the locks that keep other openers off it.
    if (OpenCompany::instance().isCompanyFile(path))
        return {};
    // The format is taken from the bytes and not from the file name, so a picture with a wrong
    // suffix still reads.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage picture;
    if (!reader.read(&picture))
        return {};
    return picture;
}

}  // namespace

// ---- the picture well -------------------------------------------------------------------

TransactionImageWell::TransactionImageWell(QWidget* parent) : QLabel(parent) {
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

// Qt delivers a drop only where the drag was accepted, so this must let through whatever
// dropEvent() is to see. URLs pass unchecked here; whether the first one is a readable picture
// shows only after the drop.
void TransactionImageWell::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasImage())
        event->acceptProposedAction();
}

// The MIME data belongs to the event, so the handler must take what it needs before it returns.
void TransactionImageWell::dropEvent(QDropEvent* event) {
    if (DropObject)
        DropObject(event->mimeData());
    event->acceptProposedAction();
}

// A handler that returns true ends the press here. With no handler, or one that returns false, the
// press goes on to QLabel as usual.
void TransactionImageWell::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (MouseDown && MouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

// ---- the window ---------------------------------------------------------------------

WinNewTransaction::Seams& WinNewTransaction::seams() {
    // One set of hooks shared by all windows of this class, made on first use. A hook may be
    // empty, so callers test it first; without DoSave the window's DoSave() answers false and the
    // editor stays open.
    static Seams s;
    return s;
}

// The service is looked up at each call and not when the hook is set, so it may be registered or
// replaced after install().
void WinNewTransaction::install() {
    seams().PrintCheckForTransaction = [](qint64 transactionID) {
        if (const auto& print = AppServices::instance().PrintCheckForTransaction)
            print(transactionID);
    };
}

WinNewTransaction::WinNewTransaction(QWidget* parent) : LocalizedWindow(parent, Document) {
    // Document window, resizable, with minimise and zoom but no close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint);
    // The window deletes itself after a close, so nothing may hold on to its pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WinNewTransaction"));
    setWindowTitle(QStringLiteral("Edit Transaction"));
    setFont(LayoutFont::font(12));

    // Receives the height the menu bar takes. It is added to the minimum height and to the first
    // height, so the content below the bar keeps its full design height.
    int menuHeight = 0;
    Content = DocumentWindowLayout::contentUnderMenuBar(this, QSize(kWidth, kHeight), menuHeight);
    buildControls();

    setMinimumSize(600, 400 + menuHeight);
    setMaximumSize(32000, 32000);
    // Built at the design width, opened wider: the split list's shared
    // columns then show a long payee or account name in the first line's bold.
    resize(kWidth + kFirstExtraWidth, kHeight + menuHeight);

    // The controls open (and the list takes its editors) before the opener
    // loads a transaction; the window is placed then.
    ensureOpened();
}

WinNewTransaction::~WinNewTransaction() = default;

// Creates the controls at the design's positions and connects the handlers last. The order
// matters: adding the first tab already changes the current page, and a handler run then would
// reach for controls that do not exist yet.
void WinNewTransaction::buildControls() {
    QWidget* c = Content;
    auto lock = [](QWidget* control, const EdgeLocks& locks) { EdgeLocks::apply(control, locks); };

    TabPanel1 = new QTabWidget(c);
    TabPanel1->setGeometry(12, 5, 648, 399);
    TabPanel1->setFocusPolicy(Qt::NoFocus);
    QWidget* pages[3];
    const char* tabs[] = {"Basic Info", "Notes", "Picture"};
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget;
        // The page has its design size before controls are placed and locked on it, so their
        // distances to its edges are those of the design.
        pages[i]->resize(kPageSize);
        TabPanel1->addTab(pages[i], QString::fromUtf8(tabs[i]));
    }
    lock(TabPanel1, kAllEdges);
    // Turns a position in the window into one on the page. The date field, given as 429, 56, lands
    // at 429 - 14 = 415 and 56 - 33 = 23.
    auto onPage = [](QWidget* control, int left, int top, int width, int height) {
        control->setGeometry(left - kPageOrigin.x(), top - kPageOrigin.y(), width, height);
    };
    auto label = [&](QWidget* page, const char* text, int left, int top, int width, Qt::Alignment align) {
        auto* l = new QLabel(QString::fromUtf8(text), page);
        l->setAlignment(align | Qt::AlignVCenter);
        onPage(l, left, top, width, 20);
        lock(l, kLeftTop);
        return l;
    };
    QWidget* basic = pages[0];
    QWidget* notes = pages[1];
    QWidget* picture = pages[2];

    DateField = new SelectAllEditField(basic);
    onPage(DateField, 429, 56, 102, 20);
    DateField->isdatefield = true;
    lock(DateField, kLeftTop);
    ListBox1 = new LBSplitEditor(basic);
    onPage(ListBox1, 28, 123, 616, 251);
    lock(ListBox1, kAllEdges);
    StaticText2 = label(basic, "Date:", 374, 56, 46, Qt::AlignRight);
    StaticText4 = label(basic, "To Account:", 25, 56, 78, Qt::AlignRight);
    CanvCalendarOpener1 = new CanvCalendarOpener(basic);
    onPage(CanvCalendarOpener1, 535, 60, 13, 13);
    // Takes no focus, so a click on it leaves the focus where it was.
    CanvCalendarOpener1->setFocusPolicy(Qt::NoFocus);
    lock(CanvCalendarOpener1, kLeftTop);
    StaticText1 = new QLabel(basic);
    StaticText1->setFont(LayoutFont::font(11));
    onPage(StaticText1, 30, 375, 612, 20);
    lock(StaticText1, kLeftRightBottom);
    CombAccountTo = new B11ComboBox(basic);
    CombAccountTo->AutoComplete = true;
    onPage(CombAccountTo, 114, 56, 248, 20);
    lock(CombAccountTo, kLeftTop);
    StaticText3 = label(basic, "Currency:", 25, 88, 78, Qt::AlignRight);
    PopCurrency = new QComboBox(basic);
    // Can be focused by a click but is skipped by the Tab key.
    PopCurrency->setFocusPolicy(Qt::ClickFocus);
    onPage(PopCurrency, 114, 91, 168, 20);
    lock(PopCurrency, kLeftTop);
    StaticText8 = label(basic, "Exchange Rate:", 303, 88, 117, Qt::AlignRight);
    EDexchangerate = new moneyfield(basic);
    onPage(EDexchangerate, 429, 88, 102, 20);
    // The user never types a rate. It is written by PopCurrency_Change(), by loading, and by
    // CombAccountTo_Change() when a loaded transaction gets its own rate back.
    EDexchangerate->setEnabled(false);
    EDexchangerate->setFocusPolicy(Qt::NoFocus);
    lock(EDexchangerate, kLeftTop);

    EDnotes = new QTextEdit(notes);
    EDnotes->setAcceptRichText(false);
    // Tab leaves the notes instead of putting a tab character into them.
    EDnotes->setTabChangesFocus(true);
    EDnotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    onPage(EDnotes, 39, 59, 601, 317);
    lock(EDnotes, kAllEdges);

    ImageWell1 = new TransactionImageWell(picture);
    onPage(ImageWell1, 32, 73, 608, 279);
    lock(ImageWell1, kAllEdges);
    StaticText6 = label(picture, "Receipt Scan or Transaction Image", 32, 51, 608, Qt::AlignLeft);
    // label() has locked the caption to the left and top; it spans the width of the picture page,
    // so it is locked to the right edge as well.
    lock(StaticText6, kLeftTopRight);
    auto bevel = [&](const char* text, int left, int top, int width, const EdgeLocks& locks) {
        auto* b = new QToolButton(picture);
        b->setText(QString::fromUtf8(text));
        b->setFocusPolicy(Qt::NoFocus);
        onPage(b, left, top, width, 20);
        lock(b, locks);
        return b;
    };
    BevelButton1 = bevel("Remove", 44, 357, 60, kLeftBottom);
    BevelButton2 = bevel("Choose...", 112, 357, 73, kLeftBottom);
    BevelButton3 = bevel("View", 580, 364, 60, kRightBottom);

    auto button = [&](QPushButton* b, int left, int width, const EdgeLocks& locks) {
        b->setGeometry(left, 415, width, 20);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::ClickFocus);
        lock(b, locks);
        return b;
    };
    PushButton1 = new LocalizedPushButton(QStringLiteral("OK"), c);
    button(PushButton1, 572, 80, kRightBottom);
    PushButton1->setDefault(true);
    PushButton2 = new LocalizedPushButton(QStringLiteral("Cancel"), c);
    button(PushButton2, 480, 80, kRightBottom);
    PushButton3 = new QPushButton(QStringLiteral("Previous"), c);
    button(PushButton3, 20, 80, kLeftBottom);
    PushButton4 = new QPushButton(QStringLiteral("Next"), c);
    button(PushButton4, 112, 80, kLeftBottom);

    // The cell editors lie on the window, above the list; the list places them.
    SPLCOMB = new SPLTcomboeditor(c);
    SPLCOMB->setGeometry(1035, 178, 80, 20);
    SPLCOMB->hide();
    SPLTEXT = new SPLTtexteditor(c);
    SPLTEXT->setGeometry(1028, 110, 80, 22);
    SPLTEXT->hide();
    StaticText5 = new QLabel(c);
    // Fills the gap in the button row: Next ends at 112 + 80 = 192 and Cancel starts at 480.
    // Hidden until ShowDorivorItring() has an account name to show.
    StaticText5->setGeometry(204, 415, 264, 20);
    StaticText5->hide();
    lock(StaticText5, kLeftRightBottom);

    setTabOrder(CombAccountTo, DateField);
    setTabOrder(DateField, ListBox1);

    // ---- handlers
    connect(TabPanel1, &QTabWidget::currentChanged, this, [this] { TabPanel1_Change(); });
    // Focus and mouse presses on these controls are watched in eventFilter(), which ends cell
    // editing in the split list.
    DateField->installEventFilter(this);
    PopCurrency->installEventFilter(this);
    CombAccountTo->installEventFilter(this);
    // A press in the text part of an editable combo box goes to its line edit and not to the box,
    // so both are watched.
    if (CombAccountTo->lineEdit())
        CombAccountTo->lineEdit()->installEventFilter(this);
    CombAccountTo->KeyDown = [this](const QString& key) { return CombAccountTo_KeyDown(key); };
    // currentIndexChanged is also raised when code changes the selection. Code that fills these
    // boxes therefore blocks signals or sets boolloading or fillingAccountTo_ where the handler
    // must not act.
    connect(PopCurrency, &QComboBox::currentIndexChanged, this, [this] { PopCurrency_Change(); });
    connect(CombAccountTo, &QComboBox::currentIndexChanged, this, [this] { CombAccountTo_Change(); });
    CanvCalendarOpener1->MouseDown = [this](int, int) { return CanvCalendarOpener1_MouseDown(); };
    ImageWell1->MouseDown = [this](int, int) { return ImageWell1_MouseDown(); };
    ImageWell1->DropObject = [this](const QMimeData* dropped) { ImageWell1_DropObject(dropped); };
    connect(BevelButton1, &QToolButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(BevelButton2, &QToolButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(BevelButton3, &QToolButton::clicked, this, [this] { BevelButton3_Action(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    SPLCOMB->mylisttrns = ListBox1;
    SPLTEXT->mylisttrns = ListBox1;
    ListBox1->Open = [this] { ListBox1_Open(); };
    ListBox1->DeletedRow = [this](qint64 id) { ListBox1_DeletedRow(id); };
    ListBox1->TellingToGoToDateInputs = [this] { ListBox1_TellingToGoToDateInputs(); };
    // loadedMoney_ is set only by loadintransaction(), so in a new transaction a change of a
    // line's account leaves the currency alone.
    ListBox1->LineAccountChanged = [this] {
        if (loadedMoney_)
            CombAccountTo_Change();
    };
}

// ---- opening and placement ------------------------------------------------------------

void WinNewTransaction::raiseOpen() {
    Event_Open();
    LocalizedWindow::raiseOpen();
}

// Places the window from the frame kept in the preferences, or centres it when none was kept.
// raiseOpen() calls this before the base class raises the window.
void WinNewTransaction::Event_Open() {
    if (ModPrefs::TransWindowLocation.isEmpty()) {
        centerme();
        return;
    }
    // The hook can stand in for the real screen. Without a hook and without a primary screen,
    // readFrame() gets an invalid size.
    const QSize screen = seams().mainScreenSize ? seams().mainScreenSize()
                         : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().size()
                                                             : QSize();
    const auto frame = TransactionEditorRules::readFrame(ModPrefs::TransWindowLocation, screen);
    setGeometry(frame.left, frame.top, frame.width, frame.height);
}

// Hands the list the window's own controls to work with. They stay children of the window, which
// owns them.
void WinNewTransaction::ListBox1_Open() {
    ListBox1->MyEditingField = SPLTEXT;
    ListBox1->MYComboField = SPLCOMB;
    ListBox1->MyAccountToBox = CombAccountTo;
    ListBox1->MyTotalField = StaticText1;
    ListBox1->setColumnAlignment(LBSplitEditor::Amount, Qt::AlignRight);
}

// ---- loading --------------------------------------------------------------------------

void WinNewTransaction::loadblanktransaction(bool keep) {
    // Prepares a new transaction. With keep false the date becomes today and the account and
    // currency menus are filled afresh; with keep true, as after "Save and Create Another", date,
    // account and currency stay as they are. Lines, notes and picture are emptied either way.
    PushButton4->hide();
    PushButton3->setText(lookup("Save and Create Another"));
    // The button takes over the place of the hidden Next button: from 20 it now reaches 200, past
    // Next's end at 192 but short of the account label at 204.
    PushButton3->resize(180, PushButton3->height());
    // Mode 1 makes PushButton3 save and start another transaction, and PushButton4 do nothing. In
    // mode 0 the two walk to the previous and next transaction.
    buttonmodes = 1;
    // Dropped before the account menu is filled, so that a change raised by the fill is not judged
    // against a transaction loaded earlier.
    loadedMoney_.reset();
    currencyMovedTo_.clear();
    ClearAllFields(keep);
    if (!keep)
        DateField->setText(DateHelper::shortDateText(Clock::today()));
    EDnotes->clear();
    showPicture(QImage());
    if (!keep) {
        Globals::LoadInfoToCombo(CombAccountTo, 0, -1, QString(), -2, -1);
        loadcurrencies(QString());
    }
    ListBox1->AddBlank();
    TypingFocus::moveInto(CombAccountTo);
}

void WinNewTransaction::loadintransaction() {
    // Loads the transaction named by TransIDHere; -1 means there is none and leaves the window
    // untouched. The lines and date are cleared before the load, so an outcome other than Loaded
    // leaves both empty.
    if (TransIDHere == -1)
        return;
    ClearAllFields(false);
    const TransactionEditorLoad::Loaded loaded = TransactionEditorLoad::load(TransIDHere, AccountToID);
    // The record shown can have another ID than the one asked for. walk() later compares this
    // value with LoadedTransaction to see that.
    TransIDHere = loaded.shownID;
    if (loaded.outcome != TransactionEditorLoad::Loaded::Outcome::Loaded)
        return;
    // A split brings its own account, which replaces the one the caller set. walk() therefore
    // resets AccountToID before the next load.
    if (loaded.split) {
        AccountToID = loaded.accountToID;
        accountnumberstoupdatebalances << AccountToID;
    }
    for (const TransactionEditorLoad::Line& line : loaded.lines)
        AddLine(line);

    DateField->clear();
    if (loaded.date.isValid()) {
        DateField->setText(DateHelper::shortDateText(loaded.date.date()));
        PreviousFiscalYear = ModYearSplit::GetFiscalYearForDate(loaded.date);
    }
    EDnotes->setPlainText(loaded.notes);
    // showPicture() empties TempImageData, so the stored text is put back only after it. It is
    // kept only when it gave a picture, and goes again as soon as another picture is shown.
    showPicture(ModDataDoers::StringToImage(loaded.imageData));
    if (!TempImage.isNull())
        TempImageData = loaded.imageData;

    // loadcurrencies() ends in PopCurrency_Change(), which would write the currency table's rate.
    // The flag holds that back, as the transaction shows the rate it was stored with.
    boolloading = true;
    loadcurrencies(loaded.currency);
    QString rate = ModDataDoers::cstb(loaded.rate, true);
    // A stored rate that reads as zero is shown as 1, so amounts are not multiplied by nothing.
    if (TransactionEditorRules::readAmount(rate) == 0)
        rate = QStringLiteral("1");
    EDexchangerate->setText(rate);
    boolloading = false;

    LoadAccountToMenu(AccountToID);
    // Taken only now, since it reads the chosen account and the lines' accounts from the filled
    // controls. CombAccountTo_Change() measures later changes against it and restores its currency
    // and rate.
    loadedMoney_ = LoadedMoney{chosenAccountTo(), lineAccounts(), loaded.currency, rate};
    currencyMovedTo_.clear();
    ListBox1->UpdateTotalField();
}

void WinNewTransaction::LoadAccountToMenu(qint64 account) {
    // Fills the account menu and selects the given account. The value -2 means the account now
    // selected, so its tag must be read before the refill; with nothing selected, -2 is passed on.
    qint64 chosen = account;
    if (chosen == -2 && CombAccountTo->currentIndex() >= 0)
        chosen = ComboPickerTarget::rowTag(CombAccountTo, CombAccountTo->currentIndex());
    {
        // The refill changes the selection, which would otherwise run the currency rule in the
        // middle of a load. The flag returns to its former value at the end of the block, also
        // after an exception.
        const QScopedValueRollback filling(fillingAccountTo_, true);
        Globals::LoadInfoToCombo(CombAccountTo, 0, chosen, QString(), -2, -1);
    }
    // Only a transaction with ID 0 takes the currency of its account here. One with any other ID
    // keeps the currency already shown.
    if (TransIDHere != 0)
        return;
    AccountInfo info;
    info.AccountNumber = chosen;
    const QString currency = info.GetMyCurrencyID();
    if (!currency.isEmpty())
        loadcurrencies(currency);
}

void WinNewTransaction::AddLine(const TransactionEditorLoad::Line& line) {
    // Cell editing is ended before the row is added, so that no cell editor stays open over a list
    // that is changing.
    ListBox1->IsEditing = false;
    ListBox1->HideInputs();
    // The texts follow the order of the list's columns, with the last one, State, left empty. A
    // check number of 0 means none and shows as an empty cell.
    ListBox1->AddRow(QStringList{line.payeeName, TransactionEditorRules::moneyText(line.amount), line.fromName,
                                 line.checkNumber != 0 ? QString::number(line.checkNumber) : QString(), line.memo,
                                 line.paymentMethod, QString()});
    const int row = ListBox1->LastIndex();
    // The cells show names, while the tags carry the IDs behind them. lineAccounts() reads the
    // From Account tag, and printing a check takes the line's ID from the State tag.
    ListBox1->setCellTag(row, LBSplitEditor::Payee, line.payee);
    ListBox1->setCellTag(row, LBSplitEditor::FromAccount, line.fromAccount);
    ListBox1->setCellTag(row, LBSplitEditor::State, line.id);
    // Several lines may draw on the same account, which is noted here once.
    if (!accountnumberstoupdatebalances.contains(line.fromAccount))
        accountnumberstoupdatebalances << line.fromAccount;
}

void WinNewTransaction::ClearAllFields(bool keepDate) {
    // Clears just the lines and, unless it is kept, the date. Notes, picture, currency and account
    // are left for the loaders to replace.
    ListBox1->DeleteAllRows();
    if (!keepDate)
        DateField->clear();
}

void WinNewTransaction::loadcurrencies(const QString& currencyID) {
    // Fills the pop-up in the order of the currency table, so a position in the table is also a
    // row in the pop-up: a currency found at spot 2 is row 2. An empty ID stands for the default
    // currency.
    const QList<QStringList> table = ModCurrency::currencies();
    const QString defaultID = ModCurrency::defaultcurrency();
    {
        // Without this, clearing and adding items would raise a change for each passing selection
        // and overwrite the rate.
        QSignalBlocker quiet(PopCurrency);
        PopCurrency->clear();
        for (int spot = 0; spot < table.size(); ++spot) {
            const QString id = table[spot].value(0);
            QString text = CurrencyTable::popupLabel(table, spot);
            if (id.compare(defaultID, Qt::CaseInsensitive) == 0)
                text += QLatin1Char(' ') + lookup("DEFAULT");
            PopCurrency->addItem(text, id);
        }
        int index = ModCurrency::findcurrencyspot(currencyID.isEmpty() ? defaultID : currencyID);
        // An ID that is not in the table falls back to the entry "none". If that is missing too,
        // nothing is selected and the rate stays as it was.
        if (index == -1 || index >= PopCurrency->count())
            index = ModCurrency::findcurrencyspot(QStringLiteral("none"));
        PopCurrency->setCurrentIndex(index >= 0 && index < PopCurrency->count() ? index : -1);
    }
    // Filling raised nothing; the selection is a change as the user's would be.
    PopCurrency_Change();
}

void WinNewTransaction::CombAccountTo_Change() {
    // Also raised when a line's account is chosen anew. The amount is in
    // the currency the pop-up shows; the accounts chosen give it the
    // currency a register's row takes after the same change
    // (LedgerMoney::editedRowCurrency): a loaded transaction keeps its own
    // currency and rate unless it is moved away from every account kept in
    // it, and gets them back when it returns.
    if (boolloading || fillingAccountTo_ || !OpenCompany::instance().hasOpenCompany())
        return;
    // With no currency shown or no real account chosen there is nothing to decide, and the
    // currency stays.
    const int shown = PopCurrency->currentIndex();
    const qint64 to = chosenAccountTo();
    if (shown < 0 || to <= 0)
        return;
    const QString currency = PopCurrency->itemData(shown).toString();
    // The rule is handed at least two accounts. With account 7 chosen and no line account yet, the
    // list becomes 7, 7; the accounts before the change are filled up in the same way.
    QVector<qint64> after{to};
    after << lineAccounts();
    if (after.size() == 1)
        after << to;
    try {
        db::Database& db = OpenCompany::instance().db();
        QString rule;
        if (loadedMoney_) {
            // Tells a currency set by this method from one the user picked. If a EUR transaction
            // was moved to USD and still shows USD, its own currency is EUR; if the user has since
            // picked GBP, GBP counts as its own.
            const bool showsMoved =
                !currencyMovedTo_.isEmpty() && LedgerMoney::sameCurrency(currency, currencyMovedTo_);
            const QString own = showsMoved ? loadedMoney_->currency : currency;
            QVector<qint64> before{loadedMoney_->to};
            before << loadedMoney_->lines;
            if (before.size() == 1)
                before << loadedMoney_->to;
            rule = LedgerMoney::editedRowCurrency(db, own, before, after).toString();
            if (LedgerMoney::sameCurrency(rule, own)) {
                if (showsMoved) {
                    // The rate is set second because loadcurrencies() writes the table's rate,
                    // which the rate loaded with the transaction must replace.
                    loadcurrencies(loadedMoney_->currency);
                    EDexchangerate->setText(loadedMoney_->rate);
                    currencyMovedTo_.clear();
                }
                // Must leave here. After a restore, currency still holds the one moved to, so the
                // test below would load the currency again, overwrite the restored rate and mark
                // it as moved.
                return;
            }
        } else {
            // A new transaction has no accounts before the change, so only those now chosen count.
            rule = LedgerMoney::editedRowCurrency(db, currency, {}, after).toString();
        }
        if (!LedgerMoney::sameCurrency(rule, currency)) {
            loadcurrencies(rule);
            // Remembered so that a later change can recognise the move and undo it.
            currencyMovedTo_ = rule;
        }
    } catch (const db::DatabaseError& e) {
        // A database error is logged and stopped here, since an exception must not pass through
        // the Qt signal that raised the change.
        FailureLog::swallowed(lcData(), "WinNewTransaction::CombAccountTo_Change", e);
    }
}

// Gives the lines' accounts in row order, repeats included. A line without an account has a tag
// that is not above zero and is left out.
QVector<qint64> WinNewTransaction::lineAccounts() const {
    QVector<qint64> accounts;
    for (int row = 0; row < ListBox1->ListCount(); ++row)
        if (const qint64 from = ListBox1->CellTag(row, LBSplitEditor::FromAccount).toLongLong(); from > 0)
            accounts << from;
    return accounts;
}

// Puts the table's rate for the selected currency into the rate field, replacing what stood there.
// Callers that want another rate set it afterwards or set boolloading.
void WinNewTransaction::PopCurrency_Change() {
    if (boolloading)
        return;
    const int row = PopCurrency->currentIndex();
    if (row < 0)
        return;
    // Looked up by ID in the current table and not by row, so the pop-up may have been filled from
    // an earlier state of the table.
    const int spot = ModCurrency::findcurrencyspot(PopCurrency->itemData(row).toString());
    const QList<QStringList> table = ModCurrency::currencies();
    if (spot < 0 || spot >= table.size())
        return;
    const double rate = ModDataDoers::FRMtodoublefromstdbl(table.at(spot).value(3));
    EDexchangerate->setText(ModDataDoers::FRMmoney(rate, true, false));
}

// ---- picture ----------------------------------------------------------------------------

void WinNewTransaction::showPicture(const QImage& picture) {
    // Keeps the picture at full size for viewing and puts only a thumbnail in the well. The stored
    // text is dropped because it belongs to the former picture. A null picture empties all three,
    // which is how Remove works.
    TempImage = picture;
    TempImageData.clear();
    if (picture.isNull())
        ImageWell1->clear();
    else
        ImageWell1->setPixmap(QPixmap::fromImage(GetThumbnailForProduct(picture)));
}

// The size is worked out from the well as it is at this moment, so the thumbnail matches the
// well's size when the picture was set.
QImage WinNewTransaction::GetThumbnailForProduct(const QImage& picture) const {
    if (picture.isNull())
        return {};
    const QSize size = TransactionEditorRules::thumbnailSize(picture.size(), ImageWell1->size());
    QImage thumbnail(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Filling it first lets the transparent parts of a
    // picture stay transparent.
    thumbnail.fill(Qt::transparent);
    QPainter g(&thumbnail);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRect(QPoint(0, 0), size), picture);
    return thumbnail;
}

// Takes a picture from a drop or, when given null, from a file the user chooses. Of dropped URLs
// only the first counts, and only if it is a local file; image data is used only when there are no
// URLs.
void WinNewTransaction::GetOpenMyImageFile(const QMimeData* dropped) {
    QImage picture;
    if (!dropped) {
        const QString path = Ui::service().chooseOpenFile(QString(), QString(), QString(), {});
        if (path.isEmpty())
            return;
        picture = readPictureFile(path);
    } else if (dropped->hasUrls()) {
        const QList<QUrl> urls = dropped->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile())
            picture = readPictureFile(urls.first().toLocalFile());
    } else if (dropped->hasImage()) {
        picture = qvariant_cast<QImage>(dropped->imageData());
    }
    // A cancelled, unreadable or unsuitable choice leaves the present picture in place.
    if (picture.isNull())
        return;
    showPicture(picture);
}

void WinNewTransaction::ViewLargerImage() {
    if (TempImage.isNull())
        return;
    auto* view = new winviewImage;
    view->ViewImage(TempImage);
    view->show();
}

// A click on an empty well asks for a file; on a filled one it opens the picture. The false lets
// the press go on to QLabel.
bool WinNewTransaction::ImageWell1_MouseDown() {
    if (TempImage.isNull())
        GetOpenMyImageFile(nullptr);
    else
        ViewLargerImage();
    return false;
}

void WinNewTransaction::ImageWell1_DropObject(const QMimeData* dropped) { GetOpenMyImageFile(dropped); }

void WinNewTransaction::BevelButton1_Action() { showPicture(QImage()); }

void WinNewTransaction::BevelButton2_Action() { GetOpenMyImageFile(nullptr); }

void WinNewTransaction::BevelButton3_Action() { ViewLargerImage(); }

// ---- ending split-cell editing -------------------------------------------------------------

namespace {
// The cell editors are children of the window and not of the tab page. Changing the tab would not
// hide them, and they would lie over the other page, so each way out of the list ends editing
// explicitly.
void endSplitEditing(LBSplitEditor* list) {
    list->IsEditing = false;
    list->HideInputs();
}
}  // namespace

void WinNewTransaction::TabPanel1_Change() { endSplitEditing(ListBox1); }
void WinNewTransaction::DateField_GotFocus() { endSplitEditing(ListBox1); }
void WinNewTransaction::PopCurrency_GotFocus() { endSplitEditing(ListBox1); }

bool WinNewTransaction::CombAccountTo_MouseDown() {
    endSplitEditing(ListBox1);
    return false;
}

// Esc in the account box differs from Esc elsewhere in the window, which goes through
// Event_KeyDown() and stores the window's frame.
bool WinNewTransaction::CombAccountTo_KeyDown(const QString& key) {
    if (key == QString(QChar(27))) {
        // Closes at once: nothing saved, no frame remembered.
        close();
        return true;
    }
    return false;
}

bool WinNewTransaction::CanvCalendarOpener1_MouseDown() {
    CanvCalendarOpener1->opencalendar(DateField, DateField->text(), false);
    return false;
}

// Only watches: the event goes on to the base class, so the controls still take focus and presses
// as usual.
bool WinNewTransaction::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == DateField)
            DateField_GotFocus();
        else if (watched == PopCurrency)
            PopCurrency_GotFocus();
    } else if (event->type() == QEvent::MouseButtonPress &&
               (watched == CombAccountTo || watched == CombAccountTo->lineEdit())) {
        CombAccountTo_MouseDown();
    }
    return LocalizedWindow::eventFilter(watched, event);
}

// Only notes the ID of a removed line; nothing is deleted from the database at this point.
void WinNewTransaction::ListBox1_DeletedRow(qint64 id) { DeletedTransactions << id; }

void WinNewTransaction::ListBox1_TellingToGoToDateInputs() {
    TypingFocus::moveInto(DateField);
}

// ---- buttons -------------------------------------------------------------------------------

bool WinNewTransaction::DoSave(bool unused) { return seams().DoSave ? seams().DoSave(*this, unused) : false; }

// Moves the default mark among OK, Previous and Next so that one of them at most has it. The cast
// gives the list a single pointer type, since OK is of a class of its own.
void WinNewTransaction::makeDefault(QPushButton* button) {
    for (QPushButton* b : {static_cast<QPushButton*>(PushButton1), PushButton3, PushButton4})
        b->setDefault(b == button);
}

// The window closes only after a successful save. Otherwise it stays open with the user's input.
void WinNewTransaction::PushButton1_Action() {
    if (DoSave(false))
        DoCloseAndPosSave();
}

// Discards the edits but still remembers where the window stood.
void WinNewTransaction::PushButton2_Action() { DoCloseAndPosSave(); }

// Saves first in both modes, and a failed save stops here with the input kept. After that, mode 1
// starts a new transaction that keeps date, account and currency; otherwise the previous
// transaction is loaded.
void WinNewTransaction::PushButton3_Action() {
    makeDefault(PushButton3);
    if (buttonmodes == 1) {
        if (DoSave(false))
            loadblanktransaction(true);
        return;
    }
    if (DoSave(false))
        walk(QStringLiteral("previous"));
}

void WinNewTransaction::PushButton4_Action() {
    makeDefault(PushButton4);
    if (buttonmodes != 0)
        return;
    if (DoSave(false))
        walk(QStringLiteral("next"));
}

void WinNewTransaction::walk(const QString& direction) {
    // When the record shown has another ID than the one walked to, that ID is passed as the group.
    // With 41 loaded and 40 shown the group is 40; with 41 shown it is -10, meaning no group.
    const qint64 group = TransIDHere != LoadedTransaction ? TransIDHere : -10;
    const qint64 neighbour = Globals::findNextTransaction(direction, LoadedTransaction, LoadedAccount, group);
    // At either end of the walk there is no neighbour, and the window closes; the edits were saved
    // before walk() was called.
    if (neighbour == -1 || neighbour == 0) {
        DoCloseAndPosSave();
        return;
    }
    ShowDorivorItring();
    // All three are set before the load, which reads TransIDHere and AccountToID and may change
    // both. LoadedTransaction keeps the neighbour's own ID as the start of the next step.
    TransIDHere = neighbour;
    LoadedTransaction = neighbour;
    AccountToID = LoadedAccount;
    loadintransaction();
    // As opening the transaction does: left on the button, the keys typed
    // next are lost and a space presses it again, saving and moving on.
    TypingFocus::openOn(this);
}

void WinNewTransaction::ShowDorivorItring() {
    // Shows which account is being walked through. If its name cannot be had, the label is hidden
    // and the walk goes on.
    try {
        StaticText5->setText(lookup("Account") + QStringLiteral(": ") + Globals::GetAccountName(LoadedAccount));
        StaticText5->show();
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "WinNewTransaction.ShowDorivorItring", e);
        StaticText5->hide();
    }
}

// ---- closing, keys, resizing ------------------------------------------------------------------

void WinNewTransaction::DoCloseAndPosSave() {
    // The shared way out for OK, Cancel, Esc and the end of a walk. It stores the window's frame,
    // not the transaction, so any save must come first.
    ModPrefs::TransWindowLocation = TransactionEditorRules::frameText(geometry());
    ModPrefs::SavePreferences();
    // Keeps closeEvent() from storing the frame a second time.
    closingThroughRoutine_ = true;
    close();
}

void WinNewTransaction::closeEvent(QCloseEvent* event) {
    // The window has no close box: a close the window manager still sends is
    // taken as Cancel. Closing from code (Close Window, quitting) stores nothing.
    if (event->spontaneous() && !closingThroughRoutine_) {
        ModPrefs::TransWindowLocation = TransactionEditorRules::frameText(geometry());
        ModPrefs::SavePreferences();
    }
    // Done on every kind of close, so that a calendar opened for the date field does not outlast
    // the editor.
    Windows::checkclosecalendarwindows();
    LocalizedWindow::closeEvent(event);
}

// The window's own handler comes first; a key it takes does not reach the base class.
bool WinNewTransaction::raiseKeyDown(const QString& key) {
    if (Event_KeyDown(key))
        return true;
    return LocalizedWindow::raiseKeyDown(key);
}

bool WinNewTransaction::Event_KeyDown(const QString& key) {
    if (key == QString(QChar(27))) {
        DoCloseAndPosSave();
        return true;
    }
    return false;
}

void WinNewTransaction::resizeEvent(QResizeEvent* event) {
    LocalizedWindow::resizeEvent(event);
    Event_Resizing();
}

// The cell editors lie on the window and do not move with the list, so the cell being edited is
// set up again at its new place. The test covers a resize that comes before the list exists.
void WinNewTransaction::Event_Resizing() {
    if (ListBox1)
        ListBox1->EditSpot(ListBox1->CurrentEditRow, ListBox1->CurrentEditColumn, true);
}

// ---- menus -------------------------------------------------------------------------------------

namespace {
const QString kPrintCommand = QStringLiteral("FilePrintSelectedTransactionasCheck");
}  // namespace

bool WinNewTransaction::handlesMenuCommand(const QString& name) const {
    return name.compare(kPrintCommand, Qt::CaseInsensitive) == 0;
}

// The answer tells whether the command belongs to this window, not whether a check was printed.
bool WinNewTransaction::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name))
        return false;
    // Handled here whatever it answers: the main window never prints for an editor.
    _FilePrintSelectedTransactionasCheck_Action();
    return true;
}

// Needs a print hook, a selected line and a State tag other than -1, the tag that marks a line
// with nothing to print from.
bool WinNewTransaction::canPrintSelectedLine() const {
    if (!seams().PrintCheckForTransaction)
        return false;
    const int row = ListBox1->ListIndex();
    return row >= 0 && ListBox1->CellTag(row, LBSplitEditor::State).toLongLong() != -1;
}

// A menu bar without this command is left as it is.
void WinNewTransaction::enableMenuItems(MenuBar1& bar) {
    if (MenuItem* item = bar.find(kPrintCommand))
        item->Enabled = canPrintSelectedLine();
}

// Returns true only after an exception; both a missing selection and a finished call give false.
// Exceptions of every type end here, so none escapes into the menu handling.
bool WinNewTransaction::_FilePrintSelectedTransactionasCheck_Action() {
    try {
        const int row = ListBox1->ListIndex();
        if (row < 0)
            return false;
        const qint64 id = ListBox1->CellTag(row, LBSplitEditor::State).toLongLong();
        if (seams().PrintCheckForTransaction)
            seams().PrintCheckForTransaction(id);
        return false;
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "WinNewTransaction._FilePrintSelectedTransactionasCheck_Action", e);
        return true;
    } catch (...) {
        return true;
    }
}
