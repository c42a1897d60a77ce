#include "settings/ui/WinPrefs.h"

#include "controls/AccountReportMenu.h"
#include "base/RunState.h"
#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "controls/GraphicsExtras.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/TextRoom.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "controls/ui/MainWindowPictures.h"
#include "data/ModPrefs.h"
#include "settings/WinPrefsRules.h"
#include "settings/ui/WinPrefsParts.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <cmath>

static void initPrefsResources() { Q_INIT_RESOURCE(prefs); }

namespace {

QPointer<WinPrefs> sharedInstance;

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

WinPrefs::~WinPrefs() {
    // The limit field loses the focus as the children are destroyed, after
    // this window's own part is gone: its leaving is no edit to finish.
    editField4_->disconnect(this);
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

void WinPrefs::Event_Activate() { TextRoom::showPath(stDataFileText_, ModPrefs::LastLoadedFilePath); }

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
    limitTaken_.start(QString::number(ModPrefs::BackupLimitAmount));

    select(popupMenu10_, WinPrefsRules::PopupRow(ModPrefs::BackupLimitMode, popupMenu10_->count()));

    // The reminder interval belongs to the open company; with none open
    // there is nothing to show or store.
    // A stored interval that could not be read is not shown as the default
    // one, and the control that would write over it is off.
    const bool companyOpen = OpenCompany::instance().hasOpenCompany();
    const std::optional<QVariant> stored =
        companyOpen ? Globals::ReadCompanySetting(QStringLiteral("RecurRemindTime"), QStringLiteral("number"), 3)
                    : std::optional<QVariant>(0);
    popupMenu1_->setEnabled(companyOpen && stored);
    if (stored)
        select(popupMenu1_, WinPrefsRules::PopupRow(static_cast<qint64>(std::trunc(stored->toDouble())),
                                                    popupMenu1_->count()));
    else
        select(popupMenu1_, -1);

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
