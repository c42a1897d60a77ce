/*
 * Leads the user in three steps from a delimited text file to an import of accounts, transactions
 * or people. The chosen path waits in filefor until step 2 opens; the file is then read into
 * filestring and split into values, which fill the first preview. Step 3 copies values into a
 * second list, where each column gets a role as its heading, and mappedTable() reads that list
 * back for the import. Changing a split option repeats the split from filestring, not the file
 * read. Opening a page does the work for that step, so page changes have to go through PagePanel1.
 */
#include "import/ui/WinImportDelim.h"

#include "base/AppServices.h"
#include "base/Clock.h"
#include "controls/ColumnFit.h"
#include "controls/LayoutFont.h"
#include "base/CompanySetupLists.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/TypingFocus.h"
#include "controls/ui/TextRoom.h"
#include "controls/ui/alternatelistbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Becomes null when the window deletes itself on close, which is how shared() knows to build a new
// one and openInstance() comes to return null.
QPointer<WinImportDelim> s_window;

QString lookup(const char* text) {
    return localizations::getlocalstring(QString::fromUtf8(text));
}

// How long resizes must pause before the previews are rebuilt.
constexpr int kResizePauseMs = 150;

// Where the page panel sits: the frames of the controls on its pages are
// given in window coordinates.
constexpr int kPageX = 20;
constexpr int kPageY = 14;

template <typename W>
W* place(W* widget, int x, int y, int w, int h) {
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Converts a frame in window coordinates to the page's own. StaticText1, given at 40, 68, lands at
// 20, 54 on its page, since the panel starts at 20, 14. Moving the panel means changing kPageX and
// kPageY, not the frames.
template <typename W>
W* onPage(W* widget, int x, int y, int w, int h) {
    return place(widget, x - kPageX, y - kPageY, w, h);
}

}  // namespace

// Looks at the first URL alone. A remote address, a folder or a path that does not exist gives an
// empty string, which the drag and drop handlers take as nothing usable.
QString WinImportDelim::fileOfDrop(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty()) return {};
    const QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

namespace {

// The split's status line: its time is read every so many lines, and it is
// painted again once 0.1 s (in ticks of 1/60 s) has passed.
constexpr qsizetype kLinesBetweenLooks = 64;
constexpr qint64 kTicksBetweenPaints = 6;

// Adds the rows, naming in the status line, before the rows 499, 999 and so
// on, which row comes next of how many; the line is empty afterwards.
void fillWithProgress(alternatelistbox* list, const QVector<QStringList>& rows, QLabel* status) {
    // With a step of 500 and 1200 rows, last is 1199: rows 0 to 498 go in and "499/1199" shows,
    // rows 499 to 998 go in and "999/1199" shows, then the remaining 201 rows end the loop. With
    // no rows last is -1, so the first round adds nothing and leaves.
    const qsizetype last = rows.size() - 1;
    qsizetype start = 0;
    for (qsizetype mark = DelimitedImport::kProgressEvery - 1;; mark += DelimitedImport::kProgressEvery) {
        const qsizetype end = std::min(mark, last + 1);
        if (end > start) list->rows().AddRows(rows.mid(start, end - start));
        start = end;
        if (mark > last) break;
        status->setText(QString::number(mark) + QStringLiteral("/") + QString::number(last));
        // setText() merely schedules a paint, and no events are taken while this loop runs;
        // repaint() draws the count at once.
        status->repaint();
    }
    status->setText(QString());
}

}  // namespace

WinImportDelim* WinImportDelim::shared() {
    if (!s_window) {
        // The pointer is stored before ensureOpened() runs, so code reached during opening that
        // asks for shared() gets this window and not a second one.
        s_window = new WinImportDelim();
        s_window->ensureOpened();
    }
    return s_window;
}

WinImportDelim* WinImportDelim::openInstance() {
    return s_window;
}

// The kind is an index into PopupMenu1 with the separator counted, so 4 means "People -
// Employees".
void WinImportDelim::showForKind(int kind) {
    WinImportDelim* w = shared();
    LocalizedWindow::bringForward(w);
    w->PopupMenu1->setCurrentIndex(kind);
}

void WinImportDelim::showForFile(int kind, const QString& file, bool fromCompanySetup) {
    WinImportDelim* w = shared();
    LocalizedWindow::bringForward(w);
    // The path is taken as given here. It is read when step 2 opens, and a file refused there
    // sends the window back to step 1.
    w->filefor = file;
    w->PopupMenu1->setCurrentIndex(kind);
    w->PushButton1->setEnabled(true);
    TextRoom::showPath(w->StaticText2, QFileInfo(file).fileName());
    // Once set, the flag stays for this window's life: a later call without it does not clear it.
    // It travels with each of the three imports.
    if (fromCompanySetup) w->forcompanysetup = true;
}

// Puts this window behind two hooks, so callers elsewhere can open it without knowing the class.
// It has to run before those hooks are used.
void WinImportDelim::install() {
    AppServices::instance().ShowDelimitedImport = [](int kind) { showForKind(kind); };
    CompanySetupSeams::instance().ShowDelimitedImportFile = [](int kind, const QString& file, bool setup) {
        showForFile(kind, file, setup);
    };
}

WinImportDelim::WinImportDelim() : LocalizedWindow(nullptr, Document) {
    setObjectName(QStringLiteral("WinImportDelim"));
    setAttribute(Qt::WA_DeleteOnClose);
    // No close box: a close from the window manager still ends the window,
    // which is what Cancel does.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Import Delimited Data"));
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);

    PushButton1 = new LocalizedPushButton(QStringLiteral("Next"), this);
    PushButton1->setEnabled(false);
    PushButton1->setDefault(true);
    PushButton2 = new LocalizedPushButton(QStringLiteral("Back"), this);
    PushButton2->setEnabled(false);
    PushButton4 = new LocalizedPushButton(QStringLiteral("Cancel"), this);
    StatusText = new QLabel(this);
    // A message about what was typed can be long: it wraps inside the room
    // beside the buttons rather than growing over them.
    StatusText->setWordWrap(true);
    StatusText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusText->setTextFormat(Qt::PlainText);
    PagePanel1 = new QStackedWidget(this);
    // Its room reaches up into the page panel's empty bottom edge.
    StatusText->raise();
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    auto* page3 = new QWidget;
    PagePanel1->addWidget(page1);
    PagePanel1->addWidget(page2);
    PagePanel1->addWidget(page3);

    // ---- step 1
    StaticText1 =
        onPage(new LocalizedStaticText(QStringLiteral("Push the button below or drop a file onto this window."), page1),
               40, 68, 525, 20);
    StaticText1->setAlignment(Qt::AlignCenter);
    PushButton3 = onPage(new LocalizedPushButton(QStringLiteral("Choose File"), page1), 235, 100, 135, 20);
    StaticText2 = onPage(new LocalizedStaticText(QStringLiteral("No file selected."), page1), 40, 132, 525, 20);
    StaticText2->setAlignment(Qt::AlignCenter);
    StaticText2->setFont(LayoutFont::font(10));
    StaticText3 = onPage(new LocalizedStaticText(QStringLiteral("Import as:"), page1), 153, 238, 96, 20);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupMenu1 = onPage(new LocalizedPopupMenu(page1), 253, 238, 167, 20);
    PopupMenu1->addItems({QStringLiteral("Dorivori"), QStringLiteral("Transactions")});
    // The separator takes index 2, so the people kinds run from 3 to 6. PushButton1_Action() and
    // doimportpeople() count on those numbers; a row inserted higher up would shift them.
    PopupMenu1->insertSeparator(2);
    PopupMenu1->addItems({QStringLiteral("People - Vendors"), QStringLiteral("People - Employees"),
                          QStringLiteral("People - Customers"), QStringLiteral("People - Other")});
    PopupMenu1->setCurrentIndex(0);
    stcur = onPage(new LocalizedStaticText(QStringLiteral("Currency:"), page1), 153, 270, 96, 20);
    stcur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stcur->hide();
    PopCurrency = onPage(new LocalizedPopupMenu(page1), 253, 270, 167, 20);
    PopCurrency->hide();
    EDexchangerate = onPage(new QLineEdit(page1), 391, 315, 80, 22);
    holdWholeTexts(EDexchangerate);
    EDexchangerate->hide();

    // ---- step 2
    GroupBox1 = onPage(new LocalizedGroupBox(QStringLiteral("Delimiters"), page2), 33, 28, 285, 96);
    // The order is a contract: index i here becomes options.delimiters[i] in the split, and index
    // 4 is addressed directly as Other. The last frame is just 56 wide, so it ends at 156 and
    // leaves room for the character field at 159.
    const char* delimiterCaptions[] = {"Tab", "Semicolon", "Comma", "Space", "Other"};
    const QRect delimiterFrames[] = {
        {16, 30, 80, 20}, {100, 30, 80, 20}, {192, 30, 80, 20}, {16, 62, 80, 20}, {100, 62, 56, 20}};
    for (int i = 0; i < 5; ++i) {
        delimitercheckbox[i] = new LocalizedCheckBox(QString::fromUtf8(delimiterCaptions[i]), GroupBox1);
        delimitercheckbox[i]->setGeometry(delimiterFrames[i]);
        // The clicked signal reports the user's click and not setChecked(), so ticking Other from
        // code starts no split of its own.
        connect(delimitercheckbox[i], &QCheckBox::clicked, this, [this, i] { delimitercheckbox_Action(i); });
    }
    delimitercheckbox[0]->setChecked(true);
    EditField2 = place(new SelectAllEditField(GroupBox1), 159, 61, 28, 22);
    // Only a single character splits the lines.
    holdTextsUpTo(EditField2, 1);
    StaticText5 = onPage(new LocalizedStaticText(QStringLiteral("Start import at row:"), page2), 323, 44, 129, 20);
    StaticText5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditField1 = onPage(new SelectAllEditField(page2), 458, 43, 40, 22);
    EditField1->setText(QStringLiteral("1"));
    StaticText6 = onPage(new QLabel(QStringLiteral("Text qualifier:"), page2), 321, 78, 102, 20);
    StaticText6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupMenu3 = onPage(new QComboBox(page2), 427, 78, 80, 20);
    // The row order matters: updatethirdlistbox() strips qualifiers for rows 0 and 1 and leaves
    // the fields untouched for "None".
    PopupMenu3->addItems({QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("None")});
    CheckBox1 = onPage(new QCheckBox(QStringLiteral("Treat consecutive delimiters as one"), page2), 338, 102, 232, 20);
    ListBox2 = new alternatelistbox(page2);
    ListBox2->setHasHeading(false);
    ListBox2->setTextSize(10);
    ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);

    // ---- step 3
    StaticText8 =
        new LocalizedStaticText(QStringLiteral("Please select the label for each column you wish to import."), page3);
    StaticText8->setAlignment(Qt::AlignCenter);
    StaticText7 = onPage(new QLabel(QStringLiteral("Column Type:"), page3), 25, 48, 99, 20);
    StaticText7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupMenu4 = onPage(new QComboBox(page3), 127, 48, 212, 20);
    CheckBox2 = onPage(new LocalizedCheckBox(QStringLiteral("Invert Amounts"), page3), 398, 49, 146, 20);
    CheckBox2->setFont(LayoutFont::font(10));
    ListBox3 = new alternatelistbox(page3);
    ListBox3->setHasHeading(true);
    ListBox3->setTextSize(10);
    ListBox3->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox3->setColumnCount(0);

    // ---- events
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(PagePanel1, &QStackedWidget::currentChanged, this, [this] { PagePanel1_Change(); });
    PopupMenu1->Change = [this] { PopupMenu1_Change(); };
    PopCurrency->Change = [this] { PopCurrency_Change(); };
    // An event filter sees a key before the field does, so pasteKey_ is already right when the
    // field's KeyDown or textChanged handler asks for it.
    EditField2->installEventFilter(this);
    connect(EditField2, &QLineEdit::textChanged, this, [this] { EditField2_TextChange(); });
    EditField2->KeyDown = [this](const QString& key) { return EditField2_KeyDown(key); };
    connect(EditField1, &QLineEdit::textChanged, this, [this] { EditField1_TextChange(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1_Action(); });
    connect(PopupMenu3, &QComboBox::currentIndexChanged, this, [this] { PopupMenu3_Change(); });
    connect(PopupMenu4, &QComboBox::currentIndexChanged, this, [this] { PopupMenu4_Change(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2_Action(); });
    ListBox2->Open = [this] { ListBox2->alternatecolumncolors = true; };
    ListBox3->Open = [this] {
        ListBox3->docolumnhighlighting = true;
        ListBox3->alternatecolumncolors = true;
    };
    ListBox3->ColumnSelectionChanged = [this](int column) { ListBox3_ColumnSelectionChanged(column); };

    // resizeEvent() starts this timer without testing for null. That holds because a widget still
    // hidden gets its resize event when it is shown, after the constructor is done.
    resizeTimer_ = new QTimer(this);
    resizeTimer_->setSingleShot(true);
    resizeTimer_->setInterval(kResizePauseMs);
    connect(resizeTimer_, &QTimer::timeout, this, [this] { Resized(); });

    // Called last because it gives the buttons, the status line, the panel and the two lists their
    // frames, and so needs them to exist.
    placeControls();
}

// ---- opening, steps and size -----------------------------------------------------

void WinImportDelim::raiseOpen() {
    setAcceptDrops(true);
    // The size is fixed before the window is centred, since the position is worked out from its
    // width and height.
    fixStepOneSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(int(g.width() / 2.0 - width() / 2.0), int(g.height() / 2.0 - height() / 2.0));
    }
    loadcurrencies(QString());
    PopupMenu1_Change();  // the layout's kind rule for the first kind
    setStepTitle();
    LocalizedWindow::raiseOpen();
}

// The title is set again after the base class has had its turn, both here and on activation, so
// the step title is the one that stands whatever the base class did to it.
void WinImportDelim::showEvent(QShowEvent* event) {
    LocalizedWindow::showEvent(event);
    setStepTitle();
}

void WinImportDelim::changeEvent(QEvent* event) {
    LocalizedWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) setStepTitle();
}

int WinImportDelim::step() const {
    return PagePanel1->currentIndex() + 1;
}

void WinImportDelim::setStepTitle() {
    setWindowTitle(QStringLiteral("Import Delimited Data - Step ") + QString::number(step()) + QStringLiteral(" of ") +
                   QString::number(PagePanel1->count()));
}

// The maximum equals the minimum set in the constructor, so the window cannot be resized on step
// 1. Coming back from a larger step 2 also shrinks it to this size.
void WinImportDelim::fixStepOneSize() {
    setMaximumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
}

// dw and dh are the growth over the design size. In a window 100 wider, Next moves from 516 to 616
// and keeps its width, while the first preview stretches from 539 to 639. On both axes the buttons
// move and the lists grow.
void WinImportDelim::placeControls() {
    const int dw = width() - kWidth;
    const int dh = height() - kHeight;
    PushButton1->setGeometry(516 + dw, 402 + dh, 69, 20);
    PushButton2->setGeometry(435 + dw, 402 + dh, 69, 20);
    PushButton4->setGeometry(20, 402 + dh, 69, 20);
    // From Cancel to Back, and from under the lists to the window's bottom
    // edge: four lines of the longest message.
    StatusText->setGeometry(111, 372 + dh, 312 + dw, 68);
    PagePanel1->setGeometry(kPageX, kPageY, 565 + dw, 376 + dh);
    onPage(ListBox2, 33, 134, 539 + dw, 236 + dh);
    onPage(StaticText8, 33, 18, 539 + dw, 20);
    onPage(ListBox3, 33, 80, 539 + dw, 290 + dh);
}

void WinImportDelim::resizeEvent(QResizeEvent* event) {
    LocalizedWindow::resizeEvent(event);
    placeControls();
    // A drag sends many resizes: the previews are rebuilt once it pauses.
    resizeTimer_->start();
}

// Splits first and fills the third list second, because the latter is built from the values the
// former leaves. Off step 3 the third list can wait, as opening that page rebuilds it. Stopping
// the timer matters for a direct call, which would otherwise be followed by a second rebuild.
void WinImportDelim::Resized() {
    resizeTimer_->stop();
    updatesecondlistbox();
    if (PagePanel1->currentIndex() == 2) updatethirdlistbox();
}

bool WinImportDelim::resizePending() const {
    return resizeTimer_->isActive();
}

void WinImportDelim::PagePanel1_Change() {
    setStepTitle();
    switch (PagePanel1->currentIndex()) {
        case 0:
            fixStepOneSize();
            break;
        case 1:
            // The file is read as the step that shows it opens (again after a
            // drop): a file refused takes the window back to the first step,
            // its reason told, with nothing to preview or import.
            if (!loadfileforintolistbox()) {
                // This calls the handler again for page 0, which restores the title and the fixed
                // size before control returns here; the return then keeps the rest of step 2 from
                // running.
                PagePanel1->setCurrentIndex(0);
                return;
            }
            // Lifts the fixed size of step 1. Back from step 3 passes through here as well, so the
            // file is then read and split afresh.
            setMaximumSize(1000, 800);
            updatesecondlistbox();
            break;
        case 2:
            updatethirdlistbox();
            loadcolumnmenu();
            break;
        default:
            break;
    }
}

void WinImportDelim::PushButton1_Action() {
    const int page = PagePanel1->currentIndex();
    if (page == 1) {
        // The columns step works on the split rows: a refused start row, or
        // one past the file's end, keeps the window here with the reason.
        const QString problem = !splitProblem.isEmpty()
                                    ? splitProblem
                                    : DelimitedImport::columnsStepProblem(EditField1->text(), values);
        if (!problem.isEmpty()) {
            StatusText->setText(problem);
            // A start row refused: the row typed next replaces it ("8"
            // then "2" is row 2, not 82). A line too wide is no field's.
            if (splitProblem.isEmpty() || !DelimitedImport::readStartRow(EditField1->text()))
                TypingFocus::moveInto(EditField1);
            return;
        }
    }
    if (page < PagePanel1->count() - 1) {
        PagePanel1->setCurrentIndex(page + 1);
        // A file refused as its step opened: the window is on the first step.
        if (PagePanel1->currentIndex() != page + 1) return;
        // With three pages this holds on arriving at index 2, the last step, where the next press
        // imports instead of moving on.
        if (PagePanel1->count() == PagePanel1->currentIndex() + 1) PushButton1->setText(lookup("Import"));
        PushButton2->setEnabled(true);
        return;
    }
    // Index 2, the separator, matches no branch, so nothing is imported for it.
    const int kind = PopupMenu1->currentIndex();
    if (kind == 0)
        doimportaccount();
    else if (kind == 1)
        doimporttransaction();
    else if (kind >= 3)
        doimportpeople();
}

void WinImportDelim::PushButton2_Action() {
    PagePanel1->setCurrentIndex(std::max(PagePanel1->currentIndex() - 1, 0));
    // The index is read again rather than worked out: going back from step 3 reopens the file, and
    // if that is refused the window has already landed on step 1, where Back must be off.
    if (PagePanel1->currentIndex() == 0) PushButton2->setEnabled(false);
    PushButton1->setText(lookup("Next"));
}

void WinImportDelim::PushButton3_Action() {
    const QString file = Ui::service().chooseOpenFile(QString(), QString(), QString(), {});
    if (!file.isEmpty()) DropFile(file);
}

// Notes the file and leaves the reading to the opening of step 2. A path that is no regular file,
// or an empty one from fileOfDrop(), returns false and leaves the earlier choice standing.
bool WinImportDelim::DropFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    filefor = path;
    PushButton1->setEnabled(true);
    TextRoom::showPath(StaticText2, QFileInfo(path).fileName());
    return true;
}

void WinImportDelim::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the drag was accepted on entering, so this test uses the same
    // fileOfDrop() as the drop itself.
    if (!fileOfDrop(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void WinImportDelim::dropEvent(QDropEvent* event) {
    if (DropFile(fileOfDrop(event->mimeData()))) event->acceptProposedAction();
}

void WinImportDelim::PopupMenu1_Change() {
    const bool transactions = PopupMenu1->currentIndex() == 1;
    CheckBox2->setVisible(transactions);
    // The tick is removed along with the box, so an inversion chosen for transactions is not still
    // on, unseen, after the user switches to another kind and back.
    if (!transactions) CheckBox2->setChecked(false);
    stcur->setVisible(transactions);
    PopCurrency->setVisible(transactions);
}

void WinImportDelim::PushButton4_Action() {
    close();
}

// ---- step 2 -----------------------------------------------------------------------

void WinImportDelim::delimitercheckbox_Action(int index) {
    updatesecondlistbox({delimitercheckbox[index]});
}
void WinImportDelim::EditField2_TextChange() {
    // A paste reaches this point with Other still unticked, because EditField2_KeyDown() holds
    // back for it. A typed character finds Other ticked already and takes the plain path below.
    // Both changed controls are passed so that both repaint before the split.
    if (pasteKey_ && !delimitercheckbox[4]->isChecked()) {
        delimitercheckbox[4]->setChecked(true);
        updatesecondlistbox({delimitercheckbox[4], EditField2});
        return;
    }
    updatesecondlistbox({EditField2});
}

bool WinImportDelim::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditField2 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // A modifier pressed alone (the Control of a paste) is no key of its
        // own: what it goes with decides.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool modifierAlone = key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift ||
                                   key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta;
        // For Ctrl+V, the Control press sets the flag, the V press matches Paste and keeps it, and
        // the first release clears it. For Ctrl+A, the A press clears it again before the field's
        // KeyDown runs, so that key counts as ordinary.
        pasteKey_ = event->type() == QEvent::KeyPress && (modifierAlone || key->matches(QKeySequence::Paste));
    }
    return LocalizedWindow::eventFilter(watched, event);
}

bool WinImportDelim::EditField2_KeyDown(const QString&) {
    // A paste ticks Other only once the field took it (EditField2_TextChange):
    // one the field refuses changes nothing.
    if (pasteKey_)
        return false;
    if (!delimitercheckbox[4]->isChecked()) {
        delimitercheckbox[4]->setChecked(true);
        delimitercheckbox[4]->repaint();
        // Split once the key has done its work: a key that changes the text
        // splits it then, its character shown first; one that does not (an
        // arrow) leaves this split to show the tick's effect.
        const quint64 asked = splits_;
        QMetaObject::invokeMethod(
            this,
            [this, asked] {
                if (splits_ == asked) updatesecondlistbox();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void WinImportDelim::CheckBox1_Action() {
    updatesecondlistbox({CheckBox1});
}
void WinImportDelim::PopupMenu3_Change() {
    updatesecondlistbox({PopupMenu3});
}
void WinImportDelim::EditField1_TextChange() {
    updatesecondlistbox({EditField1});
}

bool WinImportDelim::loadfileforintolistbox() {
    // With no file chosen there is nothing to explain, so this returns without a message, unlike a
    // read that fails.
    if (filefor.isEmpty()) return false;
    ImportText::Problem problem;
    if (DelimitedImport::readFile(filefor, filestring, linebreak, problem)) return true;
    // Nothing of an earlier file may be imported under this one's name.
    filestring.clear();
    // The rows and their line origins describe each other, so they are emptied together, and both
    // previews with them, before the message appears.
    values.clear();
    valueOrigins = {};
    ListBox2->DeleteAllRows();
    ListBox3->DeleteAllRows();
    ImportText::showProblem(problem);
    return false;
}

// Rebuilds the split and its preview from filestring and the controls of step 2. The caller names
// the controls the user just touched, which are the ones repainted before the long work starts; a
// call with none still does the full split.
void WinImportDelim::updatesecondlistbox(std::initializer_list<QWidget*> changed) {
    // Counted at the start of each run, whatever started it; EditField2_KeyDown() compares this
    // number to see whether its own split is still needed.
    ++splits_;
    ListBox2->DeleteAllRows();
    // The whole text is split again and the whole list filled again, which
    // on a long file takes a while with no events taken: the key typed or
    // the box ticked shows at once, not after it.
    for (QWidget* control : changed)
        if (control->isVisible()) control->repaint();
    DelimitedImport::SplitOptions options;
    for (int i = 0; i < 5; ++i) options.delimiters[size_t(i)] = delimitercheckbox[i]->isChecked();
    options.other = EditField2->text();
    options.consecutiveAsOne = CheckBox1->isChecked();
    options.qualifier = DelimitedImport::qualifierOf(PopupMenu3->currentText());
    // A text that holds no start row goes in as 0. The message for a refused row is built further
    // down from the typed text, not from this number.
    options.startRow = DelimitedImport::readStartRow(EditField1->text()).value_or(0);
    ImportText::Problem problem;
    // No row shows before the whole text is split: on a long file the status
    // line tells meanwhile which line the split has reached, painted a few
    // times a second however slowly the lines go (its time read every few
    // hundred lines, which costs nothing beside the split).
    qint64 paintedAt = Clock::ticks();
    const auto progress = [&](qsizetype done, qsizetype lines) {
        if (done % kLinesBetweenLooks != 0) return;
        const qint64 now = Clock::ticks();
        if (now - paintedAt < kTicksBetweenPaints) return;
        paintedAt = now;
        StatusText->setText(QString::number(done) + QStringLiteral("/") + QString::number(lines));
        StatusText->repaint();
    };
    const auto result =
        DelimitedImport::split(filestring, linebreak, options, values, problem, &valueOrigins, progress);
    // Emptied before the result is looked at: PushButton1_Action() refuses to leave step 2 while
    // this holds text, so a reason from an earlier split must not outlive it.
    splitProblem.clear();
    if (result != DelimitedImport::SplitResult::Split) {
        ListBox2->setColumnCount(1);
        ListBox2->setColumnWidths(DelimitedImport::splitPreviewWidths(1, ListBox2->width()));
        if (result == DelimitedImport::SplitResult::TooWide || result == DelimitedImport::SplitResult::Unclosed) {
            values.clear();
            valueOrigins = {};
            // The reason is appended after arg() has filled in the line number, so a percent sign
            // inside the reason is not taken for a placeholder.
            splitProblem = lookup("Line %1: ").arg(problem.line) + problem.what;
        } else if (result == DelimitedImport::SplitResult::BadStartRow) {
            splitProblem = DelimitedImport::startRowProblem(EditField1->text());
        }
        StatusText->setText(splitProblem);
        return;
    }
    // The first row sets the column count for the whole preview. A split without rows still gets
    // one column.
    const qsizetype columns = values.isEmpty() ? 1 : values.constFirst().size();
    ListBox2->setColumnCount(int(columns));
    // Filling also ends with an empty status line, which removes the last count the split painted.
    fillWithProgress(ListBox2, values, StatusText);
    ListBox2->setColumnWidths(DelimitedImport::splitPreviewWidths(columns, ListBox2->width()));
}

// ---- step 3 -----------------------------------------------------------------------

void WinImportDelim::updatethirdlistbox() {
    ListBox3->DeleteAllRows();
    const qsizetype columns = values.isEmpty() ? 0 : values.constFirst().size();
    // The headings do not shrink with the columns. With five labelled columns and a new split into
    // three, the size asked for is still 5; the first three show, and the other two are there if
    // the next split is wider again.
    headings_ = DelimitedImport::keepHeadings(headings_, std::max(columns, headings_.size()));
    ListBox3->setColumnCount(int(columns));
    for (qsizetype c = 0; c < columns; ++c) ListBox3->setHeading(int(c), headings_[c]);
    // Qualifiers are stripped from the copies shown, while values keeps the fields as split, so a
    // rebuild starts from the originals. The import reads this list and therefore gets the
    // stripped text.
    const int qualifierRow = PopupMenu3->currentIndex();
    QVector<QStringList> rows;
    rows.reserve(values.size());
    for (const QStringList& fields : values) {
        if (qualifierRow == 0 || qualifierRow == 1) {
            QStringList cells;
            cells.reserve(fields.size());
            for (const QString& field : fields) cells << DelimitedImport::withoutQualifier(field, qualifierRow);
            rows << cells;
        } else {
            rows << fields;
        }
    }
    fillWithProgress(ListBox3, rows, StatusText);
    ListBox3->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ListBox3->setColumnWidths(QList<int>(columns, DelimitedImport::narrowColumns(columns, ListBox3->width())
                                                      ? 80
                                                      : ColumnFit::kShared));
}

void WinImportDelim::loadcolumnmenu() {
    changingpopupmenu = true;
    {
        QSignalBlocker block(PopupMenu4);
        PopupMenu4->clear();
        importtypestring = DelimitedImport::kindText(PopupMenu1->currentIndex(), importtypestring);
        const QStringList rows = DelimitedImport::roleMenuRows(importtypestring);
        for (int i = 0; i < rows.size(); ++i) {
            // Row 1 of the roles becomes the separator, so menu indexes and role rows stay equal,
            // and the row found by roleMenuRow() can be used directly as a menu index.
            if (i == 1)
                PopupMenu4->insertSeparator(1);
            else
                PopupMenu4->addItem(rows[i]);
        }
        // Starts with no role selected, as no column has been picked yet; PopupMenu4_Change()
        // ignores a negative index.
        PopupMenu4->setCurrentIndex(-1);
    }
    changingpopupmenu = false;
}

void WinImportDelim::ListBox3_ColumnSelectionChanged(qint64 column) {
    changingpopupmenu = true;
    {
        // Showing the picked column's role must not count as choosing it, or the selection would
        // write the heading back. The blocker stops the signal, and the flag also turns away a
        // direct call of PopupMenu4_Change().
        QSignalBlocker block(PopupMenu4);
        if (column >= 0 && column < ListBox3->ColumnCount()) {
            const int row = DelimitedImport::roleMenuRow(ListBox3->Heading(int(column)), importtypestring);
            if (row >= 0) PopupMenu4->setCurrentIndex(row);
        }
    }
    changingpopupmenu = false;
}

void WinImportDelim::PopupMenu4_Change() {
    if (changingpopupmenu || PopupMenu4->currentIndex() < 0) return;
    // A role goes to the highlighted column, so the column has to be picked first; without one the
    // choice changes nothing.
    const qint64 column = ListBox3->highlightedcolumn;
    if (column >= 0 && column < ListBox3->ColumnCount()) setlistboxheading(ListBox3, column, PopupMenu4->currentText());
}

void WinImportDelim::setlistboxheading(alternatelistbox* list, qint64 column, const QString& text) {
    if (list->ColumnCount() < 1) return;
    // headings_ is the master copy and the list merely shows it. Every heading is written again,
    // not just the one for this column, so whatever the call changed in headings_ becomes visible.
    // A column with no entry shows a single space.
    DelimitedImport::setlistboxheading(headings_, column, text);
    for (int c = 0; c < list->ColumnCount(); ++c) list->setHeading(c, headings_.value(c, QStringLiteral(" ")));
}

void WinImportDelim::CheckBox2_Action() {
    if (CheckBox2->isChecked())
        Ui::service().message(lookup("When importing, amounts will be multiplied by negative one."));
}

// Gathers headings and cells as step 3 shows them, so updatethirdlistbox() must have filled the
// list from the current split. An empty list gives a table with neither headings nor rows.
DelimitedImport::MappedTable WinImportDelim::mappedTable() const {
    DelimitedImport::MappedTable table;
    table.firstLine = DelimitedImport::readStartRow(EditField1->text()).value_or(1);
    // The origins are passed on only if there is one for each listed row; with a different count
    // they would tie rows to the wrong lines of the file.
    if (valueOrigins.lines.size() == ListBox3->ListCount()) table.origins = valueOrigins;
    const int columns = ListBox3->ListCount() > 0 ? ListBox3->ColumnCount() : 0;
    for (int c = 0; c < columns; ++c) table.headings << ListBox3->Heading(c);
    table.rows.reserve(ListBox3->ListCount());
    for (int r = 0; r < ListBox3->ListCount(); ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) cells << ListBox3->Cell(r, c);
        table.rows << cells;
    }
    return table;
}

// ---- importing -------------------------------------------------------------------

void WinImportDelim::finish(DelimitedImport::Outcome outcome) {
    // Other outcomes leave the window open with its rows and roles, so the user can correct
    // something and import again.
    if (outcome == DelimitedImport::Outcome::Imported) close();
}

// The import's window counts its moment from the click: the rows of a long
// list take a while to gather before the import makes them ready.
void WinImportDelim::doimportaccount() {
    // A named local lives until the method returns, so it spans the gathering in mappedTable() as
    // well as the import; an unnamed temporary would be gone before the gathering began.
    const ImportText::ReadingProgress gathering(lookup("Importing:"));
    finish(DelimitedImport::doimportaccount(mappedTable(), forcompanysetup));
}

void WinImportDelim::doimportpeople() {
    const ImportText::ReadingProgress gathering(lookup("Importing:"));
    // Drops the three menu rows above the people kinds: Vendors at 3 becomes 0, Employees 1,
    // Customers 2 and Other 3.
    finish(DelimitedImport::doimportpeople(mappedTable(), PopupMenu1->currentIndex() - 3, forcompanysetup));
}

bool WinImportDelim::ConfirmDorivori() {
    return DelimitedImport::ConfirmDorivori(mappedTable(), CheckBox2->isChecked());
}

void WinImportDelim::doimporttransaction() {
    DelimitedImport::TransactionChoices choices;
    choices.invertAmounts = CheckBox2->isChecked();
    // The ID stored with the menu row is used, not the text shown. With no row selected the
    // currency keeps its default.
    if (PopCurrency->currentIndex() >= 0) choices.currency = PopCurrency->currentData().toString();
    choices.rateText = EDexchangerate->text();
    choices.forCompanySetup = forcompanysetup;
    const ImportText::ReadingProgress gathering(lookup("Importing transactions:"));
    finish(DelimitedImport::doimporttransaction(mappedTable(), choices));
}

void WinImportDelim::loadcurrencies(const QString& id) {
    const DelimitedImport::CurrencyRows rows = DelimitedImport::loadcurrencies(id);
    {
        // Clearing and adding rows would otherwise report changes halfway through. The rate is
        // then brought up to date by one direct call after the fill, which also covers a selection
        // whose index did not change.
        QSignalBlocker block(PopCurrency);
        PopCurrency->clear();
        for (int i = 0; i < rows.texts.size(); ++i) PopCurrency->addItem(rows.texts[i], rows.ids[i]);
        PopCurrency->setCurrentIndex(rows.selected);
    }
    PopCurrency_Change();
}

void WinImportDelim::PopCurrency_Change() {
    if (PopCurrency->currentIndex() < 0) return;
    // The rate field is hidden, yet doimporttransaction() reads the rate from it, so it has to
    // follow each change of currency.
    EDexchangerate->setText(DelimitedImport::rateText(PopCurrency->currentData().toString()));
}
