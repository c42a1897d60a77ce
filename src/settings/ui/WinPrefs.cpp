#include "settings/ui/WinPrefs.h"

#include "controls/AccountReportMenu.h"
#include "base/RunState.h"
#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/GraphicsExtras.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "controls/ui/MainWindowPictures.h"
#include "settings/ModPrefs.h"
#include "settings/WinPrefsRules.h"

#include <QButtonGroup>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <cmath>

static void initPrefsResources() { Q_INIT_RESOURCE(prefs); }

namespace {

QPointer<WinPrefs> sharedInstance;

constexpr int kWidth = 803;
constexpr int kHeight = 468;
constexpr int kListWidth = 166;
constexpr int kPageWidth = 637;

const QColor kNoteGrey(122, 122, 122);
const QColor kFolderGrey(120, 120, 120);
const QColor kHeaderGrey(150, 150, 150);

// The section icons and the selection strip: our own pictures, and the main
// window's for the companion.
QPixmap picture(const QString& name) {
    if (name.startsWith(QLatin1String("Brannoscope")))
        return MainWindowPictures::picture(name);
    static bool loaded = (initPrefsResources(), true);
    (void)loaded;
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QPixmap(QStringLiteral(":/prefs/%1.png").arg(name)));
    return *it;
}

void colorText(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

// A label for a control, right-aligned in its page's label column.
template <class Label>
Label* fieldLabel(const QString& text, QWidget* parent, const QRect& at, Qt::Alignment align = Qt::AlignRight) {
    auto* label = new Label(text, parent);
    label->setGeometry(at);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// A multi-line grey explanation under the control it explains.
template <class Label>
Label* greyNote(const QString& text, QWidget* parent, const QRect& at, int points = 11) {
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
    auto* c = new Box(caption, parent);
    c->setGeometry(at);
    return c;
}

// The data file label: reads as a link and reports the mouse to its owner.
class DataFileLabel : public QLabel {
public:
    DataFileLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    std::function<bool(int x, int y)> MouseDown;

protected:
    void enterEvent(QEnterEvent* event) override {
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
        const QPoint at = event->position().toPoint();
        if (MouseDown && MouseDown(at.x(), at.y())) {
            event->accept();
            return;
        }
        QLabel::mousePressEvent(event);
    }
};

}  // namespace

WinPrefs::RDDisplayOrderButton::RDDisplayOrderButton(int index, const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent), Index(index) {}

WinPrefs::WinPrefs(QWidget* parent) : LocalizedWindow(parent, Document) {
    setObjectName(QStringLiteral("WinPrefs"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A document window with close and minimise buttons only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(kWidth, kHeight);
    // The title passes through the text lookup when the window opens; the
    // section list replaces it before anyone sees it.
    setWindowTitle(QStringLiteral("Tallymoor Preferences"));
    this->setFont(LayoutFont::font(12));
    buildControls();
}

WinPrefs::~WinPrefs() = default;

void WinPrefs::buildControls() {
    // Created in the order that gives the focus order, each group box
    // before what it holds, each control connected as it is made.
    listBox8_ = new alternatelistbox(this);
    listBox8_->setGeometry(0, 0, kListWidth, kHeight);
    listBox8_->setColumnCount(1);
    listBox8_->setDefaultRowHeight(34);
    listBox8_->setAttribute(Qt::WA_MacShowFocusRect, false);
    listBox8_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBox8_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listBox8_->CellTextPaint = [this](ListCellGraphics& g, int row, int column, int x, int y) {
        return ListBox8_CellTextPaint(g, row, column, x, y);
    };
    listBox8_->Change = [this] { ListBox8_Change(); };
    listBox8_->Open = [this] { ListBox8_Open(); };
    listBox8_->CellBackgroundPaint = [this](ListCellGraphics& g, int row, int column) {
        return ListBox8_CellBackgroundPaint(g, row, column);
    };

    pagePanel1_ = new QStackedWidget(this);
    pagePanel1_->setGeometry(kListWidth, 0, kPageWidth, kHeight);
    for (QWidget*& page : pages_) {
        page = new QWidget(pagePanel1_);
        pagePanel1_->addWidget(page);
    }
    QWidget* const general = pages_[0];
    QWidget* const behavior = pages_[1];
    QWidget* const display = pages_[2];
    QWidget* const companion = pages_[3];

    // ---- Program Behavior, first group
    groupBox1_ = new QGroupBox(QStringLiteral("Transaction List Behavior"), behavior);
    groupBox1_->setGeometry(20, 14, 597, 144);
    staticText1_ = fieldLabel<QLabel>(QStringLiteral("Arrow Keys:"), groupBox1_, QRect(10, 30, 150, 22));
    popArrowKeys_ = popup<QComboBox>({QStringLiteral("Move Cursor Within Cell"),
                                      QStringLiteral("Left/Right Move Cursor, Up/Down Change Cell"),
                                      QStringLiteral("Left/Right/Up Change Cell, Down Change Cell unless in Combo Box"),
                                      QStringLiteral("Always Change Cell")},
                                     groupBox1_, QRect(166, 28, 415, 26));
    connect(popArrowKeys_, &QComboBox::currentIndexChanged, this, [this] { PopArrowKeys_Change(); });
    chConfirmSavingChanges_ =
        checkBox<QCheckBox>(QStringLiteral("Confirm Saving Row Changes"), groupBox1_, QRect(166, 60, 415, 22));
    connect(chConfirmSavingChanges_, &QCheckBox::toggled, this, [this] { CHConfirmSavingChanges_Action(); });
    staticText7_ = greyNote<QLabel>(QStringLiteral("Changes will automatically be saved to each row when selecting a "
                                                   "different row or pressing the return key."),
                                    groupBox1_, QRect(166, 84, 415, 52));

    // ---- General, the order of the transaction list
    staticText2_ = fieldLabel<QLabel>(QStringLiteral("Transaction List Order:"), general, QRect(0, 62, 196, 22));
    rdDisplayOrder0_ = new RDDisplayOrderButton(0, QStringLiteral("Chronological"), general);
    rdDisplayOrder0_->setGeometry(202, 62, 300, 22);
    rdDisplayOrder0_->setChecked(true);
    rdDisplayOrder1_ = new RDDisplayOrderButton(1, QStringLiteral("Reverse Chronological"), general);
    rdDisplayOrder1_->setGeometry(202, 84, 300, 22);
    rdDisplayOrderSet_ = new QButtonGroup(this);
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
    staticText3_ = fieldLabel<QLabel>(QStringLiteral("Color Transaction Lists By:"), display, QRect(13, 424, 230, 22),
                                      Qt::AlignLeft);
    checkTypeIcons_ =
        checkBox<QCheckBox>(QStringLiteral("Show Account Type Icons in Lists"), display, QRect(13, 388, 300, 22));
    connect(checkTypeIcons_, &QCheckBox::toggled, this, [this] { CheckTypeIcons_Action(); });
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
    editField4_->setText(QStringLiteral("10"));
    editField4_->setEnabled(false);
    connect(editField4_, &QLineEdit::textChanged, this, [this] { EditField4_TextChange(); });
    popupMenu10_ = popup<LocalizedPopupMenu>({QStringLiteral("MB"), QStringLiteral("Files")}, groupBox2_,
                                             QRect(436, 90, 90, 26));
    popupMenu10_->setEnabled(false);
    popupMenu10_->Change = [this] { PopupMenu10_Change(); };
    staticText51_ = fieldLabel<LocalizedStaticText>(QStringLiteral("Limit:"), groupBox2_, QRect(10, 92, 150, 22));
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
    popupMenu1_ = popup<LocalizedPopupMenu>(
        {QStringLiteral("Day"), QStringLiteral("Hour"), QStringLiteral("30 Minutes")}, groupBox3_,
        QRect(166, 28, 150, 26));
    popupMenu1_->Change = [this] { PopupMenu1_Change(); };
    staticText10_ = greyNote<LocalizedStaticText>(
        QStringLiteral("The duration between reminders when there are recurred transactions available."), groupBox3_,
        QRect(166, 60, 415, 34));

    pushButton4_ = pushButton<QPushButton>(QStringLiteral("Edit Company's Brannoscope Syncing Settings..."),
                                           companion, QRect((kPageWidth - 399) / 2, 222, 399, 26));
    connect(pushButton4_, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    // The company settings window is another part's; until it is there the
    // button leads nowhere.
    pushButton4_->setEnabled(static_cast<bool>(AppServices::instance().ShowCompanySettingsRow));

    // ---- Program Behavior, the split-line editor
    groupBox4_ = new QGroupBox(QStringLiteral("Split-Transaction Editor Behavior"), behavior);
    groupBox4_->setGeometry(20, 168, 597, 104);
    staticText11_ = fieldLabel<QLabel>(QStringLiteral("Tab To End of Line:"), groupBox4_, QRect(10, 30, 150, 22));
    popupMenu11_ = popup<LocalizedPopupMenu>({QStringLiteral("Next Row"), QStringLiteral("Same Row")}, groupBox4_,
                                             QRect(166, 28, 150, 26));
    popupMenu11_->Change = [this] { PopupMenu11_Change(); };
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
    auto* dataFile = new DataFileLabel(QStringLiteral("Untitled"), general);
    dataFile->setGeometry(202, 20, 415, 36);
    dataFile->setWordWrap(true);
    dataFile->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    dataFile->setTextFormat(Qt::PlainText);
    dataFile->setFont(LayoutFont::font(11));
    dataFile->MouseEnter = [this] { STDataFileText_MouseEnter(); };
    dataFile->MouseExit = [this] { STDataFileText_MouseExit(); };
    dataFile->MouseDown = [this](int x, int y) { return STDataFileText_MouseDown(x, y); };
    stDataFileText_ = dataFile;

    pagePanel1_->setCurrentIndex(0);
}

// ---- the shared instance ----------------------------------------------------------

WinPrefs* WinPrefs::shared() {
    if (!sharedInstance) {
        sharedInstance = new WinPrefs;
        sharedInstance->ensureOpened();
    }
    return sharedInstance;
}

WinPrefs* WinPrefs::openInstance() { return sharedInstance; }

void WinPrefs::ShowPreferences() {
    WinPrefs* window = shared();
    LocalizedWindow::bringForward(window);
}

void WinPrefs::install() { AppServices::instance().ShowPreferences = [] { ShowPreferences(); }; }

// ---- opening and filling ------------------------------------------------------------

void WinPrefs::raiseOpen() {
    Event_Open();
    LocalizedWindow::raiseOpen();
}

void WinPrefs::Event_Open() {
    LoadAllPrefs();
    centerme();
}

bool WinPrefs::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return LocalizedWindow::event(event);
}

void WinPrefs::Event_Activate() { stDataFileText_->setText(ModPrefs::LastLoadedFilePath); }

void WinPrefs::LoadAllPrefs() {
    // Each value is set without its signal, since Qt raises nothing for a
    // value that does not change, and then the handler runs once by hand:
    // under IsLoading it only brings its texts and enabling up to date.
    const auto select = [](QComboBox* popup, int row) {
        QSignalBlocker quiet(popup);
        popup->setCurrentIndex(row);
    };
    const auto check = [](QAbstractButton* box, bool on) {
        QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    IsLoading = true;

    check(chConfirmSavingChanges_, ModPrefs::ConfirmSavingChanges);
    CHConfirmSavingChanges_Action();

    select(popArrowKeys_, WinPrefsRules::PopupRow(ModPrefs::ArrowKeyFunction, popArrowKeys_->count()));

    RDDisplayOrderButton* order = ModPrefs::DisplayOrder != 0 ? rdDisplayOrder1_ : rdDisplayOrder0_;
    check(order, true);
    check(order == rdDisplayOrder0_ ? rdDisplayOrder1_ : rdDisplayOrder0_, false);
    RDDisplayOrder_Action(order);

    fillColorList();

    check(checkTypeIcons_, ModPrefs::ShowAccountIcons);

    select(popColorMode_, WinPrefsRules::ColorModeRow(ModPrefs::ColorMode));
    select(popupMenu11_, WinPrefsRules::PopupRow(ModPrefs::SplitTabEndofLineBehavior, popupMenu11_->count()));
    PopupMenu11_Change();

    check(checkBox1_, ModPrefs::AutoCheckForUpdates);
    check(checkBox11_, ModPrefs::ShowErrorWarnings);
    check(checkBox16_, ModPrefs::IncludeSubAccountTotalsinTicker);

    select(popBackupInterval_, WinPrefsRules::PopupRow(ModPrefs::BackupInterval, popBackupInterval_->count()));

    staticText6_->setText(ModPrefs::BackupFolderLocation.isEmpty()
                              ? localizations::getlocalstring(QStringLiteral("No Folder Selected"))
                              : ModPrefs::BackupFolderLocation);

    check(checkBox15_, ModPrefs::BackupDoLimit);
    CheckBox15_Action();

    {
        QSignalBlocker quiet(editField4_);
        editField4_->setText(QString::number(ModPrefs::BackupLimitAmount));
    }

    select(popupMenu10_, WinPrefsRules::PopupRow(ModPrefs::BackupLimitMode, popupMenu10_->count()));

    // The reminder interval belongs to the open company; with none open
    // there is nothing to show or store.
    const bool companyOpen = OpenCompany::instance().hasOpenCompany();
    popupMenu1_->setEnabled(companyOpen);
    const qint64 remind =
        companyOpen ? static_cast<qint64>(std::trunc(
                          Globals::GetCompanySetting(QStringLiteral("RecurRemindTime"), QStringLiteral("number"), 3)
                              .toDouble()))
                    : 0;
    select(popupMenu1_, WinPrefsRules::PopupRow(remind, popupMenu1_->count()));

    IsLoading = false;
}

void WinPrefs::fillColorList() {
    listColors_->DeleteAllRows();
    const RunState& core = RunState::instance();
    for (const WinPrefsRules::ColorRow& row : WinPrefsRules::ColorRows(core.AccountTypeNames, core.AccountTypeID)) {
        listColors_->AddRow(QStringList{row.name, row.swatch});
        listColors_->setCellTag(listColors_->LastIndex(), 0, row.tag);
    }
}

void WinPrefs::DoSavePreferences() { ModPrefs::SavePreferences(); }

// ---- the section list ----------------------------------------------------------------

void WinPrefs::ListBox8_Open() {
    for (const WinPrefsRules::Section& section : WinPrefsRules::Sections()) {
        listBox8_->AddRow(section.text);
        listBox8_->setCellTag(listBox8_->LastIndex(), 0, section.tag);
    }
    listBox8_->setListIndex(0);
}

void WinPrefs::ListBox8_Change() {
    const int row = listBox8_->ListIndex();
    if (row < 0) {
        // A section is always chosen: a click below the last row or a
        // Ctrl-click on the chosen one takes the last choice back.
        if (lastSection_ >= 0 && lastSection_ < listBox8_->ListCount())
            listBox8_->setListIndex(lastSection_);
        return;
    }
    lastSection_ = row;
    const int page = WinPrefsRules::PageForTag(listBox8_->CellTag(row, 0).toString());
    if (page >= 0)
        pagePanel1_->setCurrentIndex(page);
    setWindowTitle(WinPrefsRules::WindowTitle(listBox8_->Cell(row, 0)));
}

bool WinPrefs::ListBox8_CellTextPaint(ListCellGraphics& g, int row, int column, int, int) {
    QPainter& p = *g.painter;
    const QString icon =
        WinPrefsRules::IconForTag(listBox8_->CellTag(row, column).toString(), Globals::ScalingFactor());
    const QPixmap image = icon.isEmpty() ? GraphicsExtras::MakeNewPicture(nullptr, 32, 32, 32) : picture(icon);
    p.drawPixmap(QRect(0, 1, 32, 32), image, QRect(QPoint(0, 0), image.size()));

    const QString text = listBox8_->Cell(row, column);
    QFont f = p.font();
    f.setBold(true);
    if (listBox8_->Selected(row)) {
        p.setFont(f);
        GraphicsExtras::drawshadowedtext(p, text, 36, 21, true);
        f.setBold(false);
        p.setFont(f);
    } else {
        f.setBold(false);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0));
        p.drawText(QPoint(36, 21), text);
    }
    return true;
}

bool WinPrefs::ListBox8_CellBackgroundPaint(ListCellGraphics& g, int row, int) {
    if (!listBox8_->Selected(row))
        return false;
    const QPixmap strip = picture(QStringLiteral("selectionbg48"));
    g.painter->drawPixmap(QRect(0, 0, g.Width, 48), strip, QRect(0, 0, 1, strip.height()));
    return true;
}

// ---- the colour list --------------------------------------------------------------------

bool WinPrefs::ListColors_CellTextPaint(ListCellGraphics& g, int row, int column, int, int) {
    QPainter& p = *g.painter;
    const QVariant tag = listColors_->CellTag(row, 0);
    const bool header = WinPrefsRules::IsHeaderTag(tag);
    if (column == 0 && header) {
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(kHeaderGrey);
        const QString text = WinPrefsRules::HeaderText(tag);
        const int width = static_cast<int>(p.fontMetrics().horizontalAdvance(text));
        p.drawText(QPointF(std::trunc(g.Width / 2.0 - width / 2.0), 14), text);
        return true;
    }
    if (column == 0)
        return false;  // the list draws the name
    if (column == 1 && header)
        return true;
    if (column == 1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ModPrefs::GetColor(tag));
        p.drawRoundedRect(QRectF(4, 3, g.Width - 8, g.Height - 6), 2.5, 2.5);
        return true;
    }
    return false;
}

bool WinPrefs::ListColors_CellClick(int row, int column, int, int) {
    if (column != 1)
        return false;
    const QVariant tag = listColors_->CellTag(row, 0);
    if (WinPrefsRules::IsHeaderTag(tag))
        return false;
    listColors_->setListIndex(row);
    listColors_->Refresh();
    const QColor chosen = Ui::service().chooseColor(ModPrefs::GetColor(tag),
                                                    localizations::getlocalstring(QStringLiteral("Select a Color")));
    if (!chosen.isValid())
        return false;
    ModPrefs::SaveColor(tag, chosen);
    ModPrefs::SavePreferences();
    listColors_->InvalidateCell(row, 1);
    return false;
}

void WinPrefs::PushButton1_Action() {
    ModPrefs::LoadDefaultOtherColors();
    for (QColor& color : ModPrefs::AccountColors)
        color = QColor(0, 0, 0);
    for (int row = 0; row < listColors_->ListCount(); ++row)
        listColors_->InvalidateCell(row, 1);
    // Every other change here is stored at once; restored colours left in
    // memory only would be lost at quit.
    ModPrefs::SavePreferences();
}

// ---- General ---------------------------------------------------------------------------------

void WinPrefs::RDDisplayOrder_Action(RDDisplayOrderButton*) {
    const qint64 order = rdDisplayOrder0_->isChecked() ? 0 : 1;
    staticText4_->setText(WinPrefsRules::DisplayOrderNote(order));
    if (IsLoading)
        return;
    ModPrefs::DisplayOrder = order;
    ModPrefs::SavePreferences();
}

void WinPrefs::PopBackupInterval_Change() {
    if (IsLoading)
        return;
    ModPrefs::BackupInterval = popBackupInterval_->currentIndex();
    ModPrefs::SavePreferences();
}

void WinPrefs::PushButton3_Action() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000198"));
    const QString folder = Ui::service().chooseFolder(QString(), ModPrefs::BackupFolderLocation);
    if (folder.isEmpty())
        return;
    ModPrefs::BackupFolderLocation = QFileInfo(folder).absoluteFilePath();
    staticText6_->setText(ModPrefs::BackupFolderLocation);
    ModPrefs::SavePreferences();
}

void WinPrefs::CheckBox15_Action() {
    const bool on = checkBox15_->isChecked();
    editField4_->setEnabled(on);
    popupMenu10_->setEnabled(on);
    if (IsLoading)
        return;
    ModPrefs::BackupDoLimit = on;
    ModPrefs::SavePreferences();
}

void WinPrefs::EditField4_TextChange() {
    if (IsLoading)
        return;
    ModPrefs::BackupLimitAmount = WinPrefsRules::BackupLimitFromText(editField4_->text());
    ModPrefs::SavePreferences();
}

void WinPrefs::PopupMenu10_Change() {
    if (IsLoading)
        return;
    ModPrefs::BackupLimitMode = popupMenu10_->currentIndex();
    ModPrefs::SavePreferences();
}

void WinPrefs::CheckBox1_Action() {
    if (IsLoading)
        return;
    ModPrefs::AutoCheckForUpdates = checkBox1_->isChecked();
    ModPrefs::SavePreferences();
}

void WinPrefs::CheckBox11_Action() {
    if (IsLoading)
        return;
    ModPrefs::ShowErrorWarnings = checkBox11_->isChecked();
    ModPrefs::SavePreferences();
}

void WinPrefs::CheckBox16_Action() {
    if (IsLoading)
        return;
    ModPrefs::IncludeSubAccountTotalsinTicker = checkBox16_->isChecked();
    ModPrefs::SavePreferences();
}

void WinPrefs::STDataFileText_MouseEnter() { stDataFileText_->setCursor(Qt::PointingHandCursor); }

void WinPrefs::STDataFileText_MouseExit() { stDataFileText_->setCursor(Qt::ArrowCursor); }

bool WinPrefs::STDataFileText_MouseDown(int, int) {
    if (ModPrefs::LastLoadedFilePath != QLatin1String("-1"))
        if (const auto& reveal = AppServices::instance().ShowDataFileInFinder)
            reveal();
    return false;
}

// ---- Program Behavior ------------------------------------------------------------------------

void WinPrefs::PopArrowKeys_Change() {
    if (IsLoading)
        return;
    ModPrefs::ArrowKeyFunction = popArrowKeys_->currentIndex();
    DoSavePreferences();
}

void WinPrefs::CHConfirmSavingChanges_Action() {
    if (!IsLoading) {
        ModPrefs::ConfirmSavingChanges = chConfirmSavingChanges_->isChecked();
        DoSavePreferences();
    }
    staticText7_->setText(WinPrefsRules::ConfirmSavingNote(chConfirmSavingChanges_->isChecked()));
}

void WinPrefs::PopupMenu11_Change() {
    if (!IsLoading) {
        ModPrefs::SplitTabEndofLineBehavior = popupMenu11_->currentIndex();
        DoSavePreferences();
    }
    staticText101_->setText(WinPrefsRules::SplitTabNote(popupMenu11_->currentIndex()));
}

void WinPrefs::PopupMenu1_Change() {
    if (IsLoading || !OpenCompany::instance().hasOpenCompany())
        return;
    // The store commits: the interval survives quitting and any later
    // rollback of another action.
    Globals::SaveCompanySetting(QStringLiteral("RecurRemindTime"), static_cast<qint64>(popupMenu1_->currentIndex()));
}

// ---- Display and Brannoscope Sync -------------------------------------------------------------

void WinPrefs::CheckTypeIcons_Action() {
    if (IsLoading)
        return;
    ModPrefs::ShowAccountIcons = checkTypeIcons_->isChecked();
    DoSavePreferences();
}

void WinPrefs::PopColorMode_Change() {
    if (IsLoading)
        return;
    ModPrefs::ColorMode = popColorMode_->currentIndex();
    ModPrefs::SavePreferences();
}

void WinPrefs::PushButton4_Action() {
    if (const auto& open = AppServices::instance().ShowCompanySettingsRow)
        open(4);
}
