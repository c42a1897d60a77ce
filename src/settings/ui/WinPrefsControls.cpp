// The preferences window's controls: each section's page, built in the
// order that gives the focus order and connected as it is made.

#include "settings/ui/WinPrefs.h"

#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "settings/ui/WinPrefsParts.h"

#include <QButtonGroup>
#include <QEnterEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStackedWidget>

namespace {

// greyNote gives this shade to every explanation it makes. The chosen backup folder uses
// kFolderGrey instead, two steps darker on each channel.
const QColor kNoteGrey(122, 122, 122);
const QColor kFolderGrey(120, 120, 120);

// palette() is read through a copy, so the colour only takes hold once setPalette hands the copy
// back. WindowText is the role a label draws its text with; the widget's other colours stay as
// they were.
void colorText(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

// A label for a control, right-aligned in its page's label column.
template <class Label>
Label* fieldLabel(const QString& text, QWidget* parent, const QRect& at, Qt::Alignment align = Qt::AlignRight) {
    // Label cannot be deduced from the arguments, so each call names it. Any type works that has a
    // (text, parent) constructor and a label's setAlignment, which is how plain and localized
    // labels share this helper.
    auto* label = new Label(text, parent);
    label->setGeometry(at);
    // The caller chooses the horizontal side only. The vertical centring is added here, so passing
    // a vertical flag as well would set two that conflict.
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// A multi-line grey explanation under the control it explains.
template <class Label>
Label* greyNote(const QString& text, QWidget* parent, const QRect& at, int points = 11) {
    // The rectangle is fixed and does not grow with the text: a caller must leave enough height
    // for the wrapped lines, or pass a smaller point size, as the note on the transaction list
    // order does with 10.
    auto* note = new Label(text, parent);
    note->setGeometry(at);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setFont(LayoutFont::font(points));
    colorText(note, kNoteGrey);
    return note;
}

template <class Popup>
Popup* popup(const QStringList& rows, QWidget* parent, const QRect& at) {
    auto* p = new Popup(parent);
    // Adding rows to an empty combo box moves its current row from -1 to 0 and signals that.
    // Callers attach their handlers after this returns, so filling the list is never taken for a
    // user's choice.
    p->addItems(rows);
    p->setGeometry(at);
    return p;
}

template <class Button>
Button* pushButton(const QString& caption, QWidget* parent, const QRect& at) {
    auto* b = new Button(caption, parent);
    b->setGeometry(at);
    // A dialog's buttons would take Return from the fields; none of these is
    // a default.
    b->setAutoDefault(false);
    return b;
}

template <class Box>
Box* checkBox(const QString& caption, QWidget* parent, const QRect& at) {
    // The box comes back unticked and unconnected; callers connect it afterwards, and LoadAllPrefs
    // later gives it the stored state.
    auto* c = new Box(caption, parent);
    c->setGeometry(at);
    return c;
}

// The data file label: reads as a link and reports the mouse to its owner.
class DataFileLabel : public QLabel {
public:
    DataFileLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    // All three hooks start empty and are tested before each call, so the label also works with
    // none of them set.
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    // The answer says whether the press was used: true ends its handling, false passes it on to
    // QLabel.
    std::function<bool(int x, int y)> MouseDown;

protected:
    void enterEvent(QEnterEvent* event) override {
        // Entering and leaving are only reported. The base class gets both events whatever the
        // hook does.
        if (MouseEnter)
            MouseEnter();
        QLabel::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        if (MouseExit)
            MouseExit();
        QLabel::leaveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The event's position is fractional and relative to the label; the hook receives it
        // rounded to whole pixels.
        const QPoint at = event->position().toPoint();
        if (MouseDown && MouseDown(at.x(), at.y())) {
            event->accept();
            return;
        }
        QLabel::mousePressEvent(event);
    }
};

}  // namespace

// The constructor runs this once, and LoadAllPrefs and the destructor then use the control
// pointers without testing them, so each must be set here. IsLoading is still false at this stage:
// a starting value has to be set before its handler is connected, or the handler would treat it as
// a user's change.
void WinPrefs::buildControls() {
    // Created in the order that gives the focus order, each group box
    // before what it holds, each control connected as it is made.
    listBox8_ = new alternatelistbox(this);
    listBox8_->setGeometry(0, 0, kListWidth, kHeight);
    listBox8_->setColumnCount(1);
    // ListBox8_CellTextPaint draws a 32-pixel icon from y = 1, so 34 leaves one pixel free above
    // and below it. Change the two together.
    listBox8_->setDefaultRowHeight(34);
    listBox8_->setAttribute(Qt::WA_MacShowFocusRect, false);
    listBox8_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBox8_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listBox8_->CellTextPaint = [this](ListCellGraphics& g, int row, int column, int x, int y) {
        return ListBox8_CellTextPaint(g, row, column, x, y);
    };
    listBox8_->Change = [this] { ListBox8_Change(); };
    // ListBox8_Open selects row 0, and ListBox8_Change turns the page through pagePanel1_, so this
    // hook must not run before the panel below has been made.
    listBox8_->Open = [this] { ListBox8_Open(); };
    listBox8_->CellBackgroundPaint = [this](ListCellGraphics& g, int row, int column) {
        return ListBox8_CellBackgroundPaint(g, row, column);
    };

    pagePanel1_ = new QStackedWidget(this);
    pagePanel1_->setGeometry(kListWidth, 0, kPageWidth, kHeight);
    // The reference to each pointer lets the loop fill pages_ itself. The order of adding gives
    // the stack's indexes, 0 to 3, which ListBox8_Change passes to setCurrentIndex.
    for (QWidget*& page : pages_) {
        page = new QWidget(pagePanel1_);
        pagePanel1_->addWidget(page);
    }
    // These names fix which index is which section. The page numbers from
    // WinPrefsRules::PageForTag have to follow the same order, or a section would open another
    // one's page.
    QWidget* const general = pages_[0];
    QWidget* const behavior = pages_[1];
    QWidget* const display = pages_[2];
    QWidget* const companion = pages_[3];

    // ---- Program Behavior, first group
    groupBox1_ = new QGroupBox(QStringLiteral("Transaction List Behavior"), behavior);
    groupBox1_->setGeometry(20, 14, 597, 144);
    // Positions inside a group box count from the box, not the page. The label's middle is 30 + 11
    // = 41 and the popup's 28 + 13 = 41, so the two line up despite their different heights.
    staticText1_ = fieldLabel<QLabel>(QStringLiteral("Arrow Keys:"), groupBox1_, QRect(10, 30, 150, 22));
    // LoadAllPrefs derives the row to show from the stored ArrowKeyFunction and the number of
    // rows, so adding or reordering rows affects what a stored value means.
    popArrowKeys_ = popup<QComboBox>({QStringLiteral("Move Cursor Within Cell"),
                                      QStringLiteral("Left/Right Move Cursor, Up/Down Change Cell"),
                                      QStringLiteral("Left/Right/Up Change Cell, Down Change Cell unless in Combo Box"),
                                      QStringLiteral("Always Change Cell")},
                                     groupBox1_, QRect(166, 28, 415, 26));
    connect(popArrowKeys_, &QComboBox::currentIndexChanged, this, [this] { PopArrowKeys_Change(); });
    chConfirmSavingChanges_ =
        checkBox<QCheckBox>(QStringLiteral("Confirm Saving Row Changes"), groupBox1_, QRect(166, 60, 415, 22));
    // toggled also fires when code changes the box, not just on a click. That is why LoadAllPrefs
    // blocks the signal while it sets the state and then calls the handler itself.
    connect(chConfirmSavingChanges_, &QCheckBox::toggled, this, [this] { CHConfirmSavingChanges_Action(); });
    // This wording describes the unticked box, the state it is created in. LoadAllPrefs runs
    // CHConfirmSavingChanges_Action after setting the stored state.
    staticText7_ = greyNote<QLabel>(QStringLiteral("Changes will automatically be saved to each row when selecting a "
                                                   "different row or pressing the return key."),
                                    groupBox1_, QRect(166, 84, 415, 52));

    // ---- General, the order of the transaction list
    staticText2_ = fieldLabel<QLabel>(QStringLiteral("Transaction List Order:"), general, QRect(0, 62, 196, 22));
    rdDisplayOrder0_ = new RDDisplayOrderButton(0, QStringLiteral("Chronological"), general);
    rdDisplayOrder0_->setGeometry(202, 62, 300, 22);
    // Checked before the connections below are made, so this starting choice does not reach
    // RDDisplayOrder_Action.
    rdDisplayOrder0_->setChecked(true);
    rdDisplayOrder1_ = new RDDisplayOrderButton(1, QStringLiteral("Reverse Chronological"), general);
    rdDisplayOrder1_->setGeometry(202, 84, 300, 22);
    rdDisplayOrderSet_ = new QButtonGroup(this);
    // The ids repeat the Index each button carries, 0 and 1; keep the two numberings equal.
    rdDisplayOrderSet_->addButton(rdDisplayOrder0_, 0);
    rdDisplayOrderSet_->addButton(rdDisplayOrder1_, 1);
    // One handler for both; it acts once per switch, on the button turned on.
    for (RDDisplayOrderButton* b : {rdDisplayOrder0_, rdDisplayOrder1_})
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            if (on)
                RDDisplayOrder_Action(b);
        });

    // ---- Display
    listColors_ = new alternatelistbox(display);
    listColors_->setGeometry(13, 12, 611, 364);
    listColors_->setColumnCount(2);
    listColors_->setHasHeading(true);
    listColors_->setHeading(0, QStringLiteral("Colors"));
    listColors_->setHeading(1, QStringLiteral(" "));
    listColors_->setDefaultRowHeight(20);
    // Stretching the last section would override the fixed width of column 1. With it off, the
    // swatch column stays 100 wide and the names take the rest. The resize modes are set per
    // column, so the column count has to be set first.
    listColors_->horizontalHeader()->setStretchLastSection(false);
    listColors_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    listColors_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    listColors_->setColumnWidth(1, 100);
    listColors_->CellTextPaint = [this](ListCellGraphics& g, int row, int column, int x, int y) {
        return ListColors_CellTextPaint(g, row, column, x, y);
    };
    listColors_->CellClick = [this](int row, int column, int x, int y) {
        return ListColors_CellClick(row, column, x, y);
    };
    // Left-aligned to start at the list's own left edge, 13. It ends at 13 + 230 = 243, six pixels
    // before the popup at 249, the same gap as between the other labels and their controls.
    staticText3_ = fieldLabel<QLabel>(QStringLiteral("Color Transaction Lists By:"), display, QRect(13, 424, 230, 22),
                                      Qt::AlignLeft);
    checkTypeIcons_ =
        checkBox<QCheckBox>(QStringLiteral("Show Account Type Icons in Lists"), display, QRect(13, 388, 300, 22));
    connect(checkTypeIcons_, &QCheckBox::toggled, this, [this] { CheckTypeIcons_Action(); });
    // The right edge, 444 + 180 = 624, meets that of the list, 13 + 611.
    pushButton1_ = pushButton<QPushButton>(QStringLiteral("Restore Default Colors"), display, QRect(444, 386, 180, 26));
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // ---- General, the backup group
    groupBox2_ = new QGroupBox(QStringLiteral("Backup Options"), general);
    groupBox2_->setGeometry(20, 172, 597, 124);
    staticText5_ =
        fieldLabel<LocalizedStaticText>(QStringLiteral("Backup Data:"), groupBox2_, QRect(10, 30, 150, 22));
    popBackupInterval_ = popup<LocalizedPopupMenu>(
        {QStringLiteral("Never"), QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")},
        groupBox2_, QRect(166, 28, 150, 26));
    popBackupInterval_->Change = [this] { PopBackupInterval_Change(); };
    pushButton3_ =
        pushButton<LocalizedPushButton>(QStringLiteral("Choose Backup Folder"), groupBox2_, QRect(387, 28, 200, 26));
    connect(pushButton3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    // Only a starting text: LoadAllPrefs puts in the stored folder, or the localized form of this
    // phrase when none is stored.
    staticText6_ = new QLabel(QStringLiteral("No Folder Selected"), groupBox2_);
    staticText6_->setGeometry(166, 56, 421, 32);
    staticText6_->setWordWrap(true);
    staticText6_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A chosen folder is data: shown as it stands, never as markup.
    staticText6_->setTextFormat(Qt::PlainText);
    staticText6_->setFont(LayoutFont::font(11));
    colorText(staticText6_, kFolderGrey);
    checkBox15_ =
        checkBox<LocalizedCheckBox>(QStringLiteral("Limit Backup Folder"), groupBox2_, QRect(166, 92, 200, 22));
    connect(checkBox15_, &QCheckBox::toggled, this, [this] { CheckBox15_Action(); });
    editField4_ = new SelectAllEditField(groupBox2_);
    editField4_->setGeometry(370, 92, 60, 22);
    // Set before textChanged is connected, so it is not handled as typing. LoadAllPrefs replaces
    // it with the stored limit.
    editField4_->setText(QStringLiteral("10"));
    // The field and its unit popup start disabled to agree with the unticked box above;
    // LoadAllPrefs calls CheckBox15_Action once the stored state is in.
    editField4_->setEnabled(false);
    connect(editField4_, &QLineEdit::textChanged, this, [this] { EditField4_TextChange(); });
    // This signal also comes when the field loses the focus, which can happen while the window is
    // being destroyed. The destructor cuts it with disconnect(this), which only reaches
    // connections that name this window as the receiver, as these two do.
    connect(editField4_, &QLineEdit::editingFinished, this, [this] { EditField4_EditingFinished(); });
    popupMenu10_ = popup<LocalizedPopupMenu>({QStringLiteral("MB"), QStringLiteral("Files")}, groupBox2_,
                                             QRect(436, 90, 90, 26));
    popupMenu10_->setEnabled(false);
    popupMenu10_->Change = [this] { PopupMenu10_Change(); };
    staticText51_ = fieldLabel<LocalizedStaticText>(QStringLiteral("Limit:"), groupBox2_, QRect(10, 92, 150, 22));
    // Belongs to the display-order buttons, though it is made after the backup group. It fits
    // between them: the second button ends at 84 + 22 = 106, the note runs from 108 to 166, and
    // the group starts at 172.
    staticText4_ = greyNote<LocalizedStaticText>(
        QStringLiteral("Older items will be shown at the top of the list and newer items at the bottom. If your "
                       "account contains a very large amount of transactions and load times become more than one or "
                       "two seconds, you may want to consider using Reverse Chronological."),
        general, QRect(202, 108, 415, 58), 10);

    // ---- Brannoscope Sync
    staticText8_ = new QLabel(
        QStringLiteral("Brannoscope Syncing settings are modified and saved in your company's settings!"), companion);
    staticText8_->setGeometry(20, 168, 597, 48);
    staticText8_->setAlignment(Qt::AlignCenter);
    staticText8_->setWordWrap(true);
    QFont bold = staticText8_->font();
    bold.setBold(true);
    staticText8_->setFont(bold);

    // ---- Program Behavior, the reminders
    groupBox3_ = new QGroupBox(QStringLiteral("Recurring Transactions"), behavior);
    groupBox3_->setGeometry(20, 282, 597, 104);
    staticText9_ = fieldLabel<QLabel>(QStringLiteral("Remind Interval:"), groupBox3_, QRect(10, 30, 150, 22));
    // LoadAllPrefs disables this popup when no company is open or the stored interval cannot be
    // read; in the second case it also selects row -1, so that no interval appears chosen.
    popupMenu1_ = popup<LocalizedPopupMenu>(
        {QStringLiteral("Day"), QStringLiteral("Hour"), QStringLiteral("30 Minutes")}, groupBox3_,
        QRect(166, 28, 150, 26));
    popupMenu1_->Change = [this] { PopupMenu1_Change(); };
    staticText10_ = greyNote<LocalizedStaticText>(
        QStringLiteral("The duration between reminders when there are recurred transactions available."), groupBox3_,
        QRect(166, 60, 415, 34));

    pushButton4_ = pushButton<QPushButton>(QStringLiteral("Edit Company's Brannoscope Syncing Settings..."),
                                           companion, QRect((kPageWidth - 399) / 2, 222, 399, 26));
    // The enabling below is worked out once, as the window is built, so the company settings
    // service has to be in place by then.
    connect(pushButton4_, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    // The company settings window is another part's; until it is there the
    // button leads nowhere.
    pushButton4_->setEnabled(static_cast<bool>(AppServices::instance().ShowCompanySettingsRow));

    // ---- Program Behavior, the split-line editor
    groupBox4_ = new QGroupBox(QStringLiteral("Split-Transaction Editor Behavior"), behavior);
    // Made after the reminders but placed above them. The three groups stack with gaps of 10: the
    // first ends at 14 + 144 = 158, this one runs from 168 to 272, and the reminders start at 282.
    groupBox4_->setGeometry(20, 168, 597, 104);
    staticText11_ = fieldLabel<QLabel>(QStringLiteral("Tab To End of Line:"), groupBox4_, QRect(10, 30, 150, 22));
    popupMenu11_ = popup<LocalizedPopupMenu>({QStringLiteral("Next Row"), QStringLiteral("Same Row")}, groupBox4_,
                                             QRect(166, 28, 150, 26));
    popupMenu11_->Change = [this] { PopupMenu11_Change(); };
    // The text fits "Next Row", the row a newly filled popup stands on. LoadAllPrefs calls
    // PopupMenu11_Change after selecting the stored row.
    staticText101_ = greyNote<LocalizedStaticText>(
        QStringLiteral("When pressing tab and you reach the last field in a row, the next line will be selected."),
        groupBox4_, QRect(166, 60, 415, 34));

    // ---- General, the three boxes across the page
    checkBox1_ =
        checkBox<LocalizedCheckBox>(QStringLiteral("Check for Updates on launch"), general, QRect(20, 334, 597, 22));
    connect(checkBox1_, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    checkBox11_ = checkBox<LocalizedCheckBox>(QStringLiteral("Show warnings when Tallymoor encounters an error"),
                                              general, QRect(20, 360, 597, 22));
    connect(checkBox11_, &QCheckBox::toggled, this, [this] { CheckBox11_Action(); });
    // The topmost of the three boxes, at 308 against 334 and 360, but made last, so Tab reaches it
    // after the other two.
    checkBox16_ = checkBox<LocalizedCheckBox>(
        QStringLiteral("Include all sub-Account totals when calculating an Account's Total Ticker"), general,
        QRect(20, 308, 597, 22));
    connect(checkBox16_, &QCheckBox::toggled, this, [this] { CheckBox16_Action(); });

    // ---- Display, the colour mode; row 1 is a line that cannot be chosen
    popColorMode_ = popup<LocalizedPopupMenu>({QStringLiteral("None")}, display, QRect(249, 422, 260, 26));
    popColorMode_->insertSeparator(1);
    popColorMode_->addItems({QStringLiteral("Associated Account(s) Color"), QStringLiteral("Transaction Type Color")});
    popColorMode_->Change = [this] { PopColorMode_Change(); };

    // ---- General, the data file
    label1_ = fieldLabel<QLabel>(QStringLiteral("Current Data File:"), general, QRect(0, 20, 196, 22));
    // Held in a local of its own type because the member is a plain QLabel pointer, through which
    // the mouse hooks could not be set. The text stands until the window is activated, when
    // Event_Activate shows the loaded file's path.
    auto* dataFile = new DataFileLabel(QStringLiteral("Untitled"), general);
    dataFile->setGeometry(202, 20, 415, 36);
    dataFile->setWordWrap(true);
    dataFile->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A path is data as well, so characters that look like markup are shown literally.
    dataFile->setTextFormat(Qt::PlainText);
    dataFile->setFont(LayoutFont::font(11));
    dataFile->MouseEnter = [this] { STDataFileText_MouseEnter(); };
    dataFile->MouseExit = [this] { STDataFileText_MouseExit(); };
    // The handler's answer goes back to mousePressEvent, which uses it to decide whether QLabel
    // still sees the press.
    dataFile->MouseDown = [this](int x, int y) { return STDataFileText_MouseDown(x, y); };
    stDataFileText_ = dataFile;

    pagePanel1_->setCurrentIndex(0);
}
