/*
 * Runs the one company settings window, which serves as setup assistant or as settings editor, as
 * IsCreation decides. instance() builds and opens it on demand; once IsCreation is set,
 * DoCreationSetup sizes the window, fills the page list and, for the settings, loads the stored
 * values. Selecting a row in ListBox8 turns the page through the row's tag. While IsLoading is on,
 * a change to a control is part of the filling and not a user's edit. Work belonging to particular
 * pages goes through hooks(), whose members may be empty.
 */
#include "settings/ui/WinCompanySettings.h"

#include "base/AppInfo.h"
#include "base/OpenCompany.h"
#include "base/OpeningHooks.h"
#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "base/FailureLog.h"
#include "base/UserLocale.h"
#include "controls/GraphicsExtras.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/NewContMenu.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/TypingFocus.h"
#include "data/CompanySettings.h"
#include "data/ModFiscalDates.h"
#include "format/Formatters.h"
#include "base/HTTPSocket.h"
#include "platform/PlatformServices.h"
#include "settings/CompanySettingsRules.h"
#include "settings/ui/CompanySettingsPictures.h"
#include "settings/ui/WinCompanySettingsParts.h"
#include "settings/ui/WinProcessYears.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace {

// Turns null by itself when the closed window is deleted, so the next instance() call builds a new
// one.
QPointer<WinCompanySettings> s_window;

// A link label: blue and underlined with the pointing hand while the
// pointer is over it, black and plain otherwise.
void linkLook(QLabel* l, bool over) {
    QFont font = l->font();
    font.setUnderline(over);
    l->setFont(font);
    coloured(l, 0, 0, over ? 255 : 0);
    l->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Selects the member of a radio group with the id, or none when no member
// has it (an exclusive group cannot clear itself).
void selectInGroup(QButtonGroup* group, int id) {
    if (QAbstractButton* b = group->button(id)) {
        b->setChecked(true);
        return;
    }
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

// Draws the page list's rows: the selection picture, the icon and the text
// as the window's mode wants them.
class PageListDelegate : public QStyledItemDelegate {
public:
    PageListDelegate(WinCompanySettings* window, alternatelistbox* list)
        : QStyledItemDelegate(list), window_(window), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect rect = option.rect;
        const int row = index.row();
        painter->save();
        // From here coordinates count from the cell's own corner, and the clip keeps drawing off
        // the neighbouring rows; restore() undoes both for the next cell.
        painter->translate(rect.topLeft());
        painter->setClipRect(QRect(0, 0, rect.width(), rect.height()));
        ListCellGraphics g{painter, rect.width(), rect.height()};
        list_->paintCellBackground(g, row, index.column());
        paintText(*painter, row);
        painter->restore();
    }

private:
    // Places icon and text by mode. The assistant's 22-pixel rows take a 16-pixel icon ending at
    // 19, the settings' 34-pixel rows a 32-pixel icon ending at 33. The y of the text point is its
    // baseline, not its top.
    void paintText(QPainter& g, int row) const {
        const bool creation = window_->IsCreation;
        const bool selected = list_->ListIndex() == row;
        const QString tag = list_->CellTag(row, 0).toString();
        const QString icon = CompanySettingsRules::rowIconName(tag, creation, window_->MyscalingFactor());
        const int iconSize = creation ? 16 : 32;
        const QRect iconBox = creation ? QRect(0, 3, 16, 16) : QRect(0, 1, 32, 32);
        // The box sets the drawn size, so a 64-pixel picture in the 32-pixel box keeps its extra
        // detail on a dense screen.
        if (!icon.isEmpty()) g.drawPixmap(iconBox, CompanySettingsPictures::named(icon, iconSize));
        const QPoint at = creation ? QPoint(20, 15) : QPoint(36, 21);
        const QString text = list_->Cell(row, 0);
        if (selected) {
            QFont bold = list_->font();
            bold.setBold(true);
            g.setFont(bold);
            GraphicsExtras::drawshadowedtext(g, text, at.x(), at.y(), true);
        } else {
            g.setFont(list_->font());
            g.setPen(QColor(0, 0, 0));
            g.drawText(at, text);
        }
    }

    WinCompanySettings* window_;
    alternatelistbox* list_;
};

}  // namespace

// ---- the shared instance ----------------------------------------------------

WinCompanySettings::Hooks& WinCompanySettings::hooks() {
    static Hooks h;
    return h;
}

// s_window is set before ensureOpened() runs, so opening code that asks for the instance gets this
// window and does not build a second one.
WinCompanySettings* WinCompanySettings::instance() {
    if (!s_window) {
        s_window = new WinCompanySettings();
        // The controls open, then the window (Event_Open).
        s_window->ensureOpened();
    }
    return s_window;
}

WinCompanySettings* WinCompanySettings::existing() {
    return s_window;
}

// Switches an already open window to settings mode too. IsCreation must be set before
// DoCreationSetup, which reads it for the size, the rows and what to load; with it false, the
// close() below is not held up by the assistant's question.
void WinCompanySettings::showSettings(int row) {
    WinCompanySettings* w = instance();
    w->IsCreation = false;
    w->DoCreationSetup();
    if (w->SettingsUnread) {
        // Not shown with defaults in their place, and so nothing can be
        // written over the settings the file holds.
        w->close();
        OpenCompany::instance().tellCommandStopped(
            L(QStringLiteral("The company settings could not be read from it: they are not shown, and nothing in "
                             "them was changed.")));
        return;
    }
    LocalizedWindow::bringForward(w);
    // DoCreationSetup has already selected row 0, so only another row needs selecting, and one
    // past the end is ignored: row 9 of a nine-row list leaves row 0.
    if (row != 0 && w->ListBox8 && row < w->ListBox8->ListCount()) w->ListBox8->setListIndex(row);
}

// Stores the callbacks through which the rest of the program reaches these windows. The lambdas
// build nothing now; a window is made when a callback needs it.
void WinCompanySettings::installHooks() {
    AppServices& services = AppServices::instance();
    services.ShowCompanySettings = [] { showSettings(0); };
    services.ShowCompanySettingsRow = [](int row) { showSettings(row); };
    // Sets the mode alone, building the window if there is none; the list and controls follow at
    // the next DoCreationSetup.
    OpeningHooks::instance().setCompanySettingsIsCreation = [](bool on) { instance()->IsCreation = on; };
    services.ShowProcessYears = [] {
        WinProcessYears* w = WinProcessYears::instance();
        w->showNow();
        w->DoDelayedStart = true;
    };
    installAssistant();
    installPages();
}

WinCompanySettings::WinCompanySettings() : LocalizedWindow(nullptr, Document) {
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    Open = [this] { Event_Open(); };
}

WinCompanySettings::~WinCompanySettings() {
    // A field holding the focus loses it as the children are destroyed,
    // after this window's own part is gone: its leaving is no edit to finish.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        field->disconnect(this);
}

void WinCompanySettings::Layout() {
    setObjectName(QStringLiteral("WinCompanySettings"));
    setWindowTitle(QStringLiteral("Company Settings"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setMinimumSize(600, 500);
    setFixedSize(858, kFullHeight);
}

// createWindowControls() comes first because it makes PagePanel1 and its pages; the connect calls
// come last, when the create calls have all run.
void WinCompanySettings::CreateControls() {
    createWindowControls();
    createCompanyPage();
    createDatesPage();
    createWelcomePage();
    createChecksPage();
    createIntroPage();
    createAccountsPage();
    createPeoplePage();
    createTransactionsPage();
    createTutorialPage();
    createCompanionPage();
    createCurrenciesPage();
    connectAssistant();
    connectPages();
    PagePanel1->setCurrentIndex(0);
}

void WinCompanySettings::createWindowControls() {
    ListBox8 = named(new alternatelistbox(this), QStringLiteral("ListBox8"), 0, 0, kPanelLeft, kFullHeight);
    ListBox8->setColumnCount(1);
    ListBox8->setDefaultRowHeight(48);
    ListBox8->setTextSize(12);
    ListBox8->setItemDelegate(new PageListDelegate(this, ListBox8));
    ListBox8->Change = [this] { ListBox8_Change(); };
    // The striped background is the list's own; the selected row gets the
    // mode's selection picture instead of the system highlight.
    ListBox8->CellBackgroundPaint = [this](ListCellGraphics& g, int row, int) {
        // Returning false leaves the row to the list's own stripes; true says the background is
        // done.
        if (ListBox8->ListIndex() != row) return false;
        const bool creation = IsCreation;
        const QPixmap strip = CompanySettingsPictures::named(
            creation ? QStringLiteral("selectionbgTWENTY") : QStringLiteral("selectionbg48"), 0);
        // The one-pixel strip is stretched across the row. In settings mode it is drawn at its
        // full 48 pixels and the delegate's clip cuts it to the row, so a 34-pixel row shows the
        // top 34 of the gradient.
        g.painter->drawPixmap(QRect(0, 0, g.Width, creation ? g.Height : 48), strip);
        return true;
    };

    PagePanel1 =
        named(new QStackedWidget(this), QStringLiteral("PagePanel1"), kPanelLeft, 0, kPageWidth, kSettingsHeight);
    // The loop number is also the page's index in the panel, which is what pageForTag answers
    // with, so the order of the pages must stay.
    for (int i = 0; i < 11; ++i) {
        auto* page = new QWidget(PagePanel1);
        page->setObjectName(QStringLiteral("Page%1").arg(i));
        PagePanel1->addWidget(page);
    }

    Separator1 = named(new QFrame(this), QStringLiteral("Separator1"), 200, 518, 644, 2);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    PushButton3 = named(new QPushButton(L(QStringLiteral("Leave Setup Assistant")), this),
                        QStringLiteral("PushButton3"), 206, 534, 180, 26);
    PushButton2 = named(new LocalizedPushButton(QStringLiteral("Previous"), this), QStringLiteral("PushButton2"), 668,
                        534, 80, 26);
    PushButton1 =
        named(new LocalizedPushButton(QStringLiteral("Next"), this), QStringLiteral("PushButton1"), 758, 534, 80, 26);
    PushButton1->setDefault(true);
    PushButton1->setAutoDefault(true);

    TCPSocket1 = new HTTPSocket(this);
    TCPSocket1->setObjectName(QStringLiteral("TCPSocket1"));
    ContCheck = new NewContMenu(this);
    ContCheck->setObjectName(QStringLiteral("ContCheck"));

    // State the companion page reads and sets, kept beyond the right edge.
    BRANDCmodeGroup = new QButtonGroup(this);
    const QStringList forms{QStringLiteral("As Transactions once paid in Brannoscope"),
                            QStringLiteral("As Dorivori Receivable Items  (Not Yet Implemented)")};
    for (int i = 0; i < 2; ++i) {
        BRANDCmode[i] = named(new LocalizedRadioButton(forms[i], this), QStringLiteral("BRANDCmode%1").arg(i), 1001,
                              20 + 30 * i, 400, 22);
        BRANDCmode[i]->setFont(LayoutFont::font(11));
        BRANDCmode[i]->setEnabled(false);
        BRANDCmodeGroup->addButton(BRANDCmode[i], i);
    }
    BRANDCmode[0]->setChecked(true);
    BRANDCmode[1]->setVisible(false);
    CHBRNconvertDCwhenpaid = named(new LocalizedCheckBox(QStringLiteral("Convert when paid in Brannoscope"), this),
                                   QStringLiteral("CHBRNconvertDCwhenpaid"), 1001, 80, 300, 22);
    CHBRNconvertDCwhenpaid->setFont(LayoutFont::font(11));
    CHBRNconvertDCwhenpaid->setVisible(false);
    CHBRNconvertDCwhenpaid->setEnabled(false);
}

// ---- opening, preparing and loading ---------------------------------------

void WinCompanySettings::Event_Open() {
    // Opening does only what both modes share: instance() opens the window before showSettings has
    // set the mode.
    centerme();
    StaticText5->setText(
        L(QStringLiteral("Tallymoor is a professional accounting package that mixes ease of use and a streamlined "
                         "interface with double-entry accounting features found in larger accounting packages.")));
    LoadPresetList();
}

// Prepares the controls for the mode in IsCreation, which the caller must set first. It can run
// again on an open window, so the month pop-ups are emptied before filling. They have to be filled
// before IRFloadall, which selects months in them by row.
void WinCompanySettings::DoCreationSetup() {
    {
        LoadingScope loading(IsLoading);
        for (LocalizedPopupMenu* popup : {PopFYStart, PopTYstart}) {
            // Emptying and filling report changes of their own; the rows are
            // the layout's, so none of them may store a month.
            const QSignalBlocker block(popup);
            popup->clear();
            // Row and month differ by one: April, month 4, sits at row 3.
            for (int month = 1; month <= 12; ++month) popup->addItem(Formatters::getmonthtext(month, false));
            popup->setCurrentIndex(0);
        }
    }
    PushButton1->setVisible(IsCreation);
    PushButton2->setVisible(IsCreation);
    PushButton3->setVisible(IsCreation);
    // Settings mode hides the three buttons, so the window takes just the page panel's height.
    setFixedSize(858, IsCreation ? kFullHeight : kSettingsHeight);
    fillPageList(IsCreation);
    if (IsCreation) {
        // The assistant's fields keep their layout values; the explanation
        // matches the choice that shows.
        ARAPEXP->setText(CompanySettingsRules::arapExplanation(ARAPradio[0]->isChecked()));
        if (hooks().AssistantSetup) hooks().AssistantSetup(*this);
        return;
    }
    LoadCheckTypes();
    IRFloadall();
}

// Signals are blocked while the old rows go, so no page change is raised for a half-emptied list.
// Each new row carries its tag, which later decides both page and icon; the looked-up text plays
// no part in that.
void WinCompanySettings::fillPageList(bool creation) {
    {
        const QSignalBlocker block(ListBox8);
        ListBox8->DeleteAllRows();
    }
    ListBox8->setDefaultRowHeight(creation ? 22 : 34);
    const auto& rows = creation ? CompanySettingsRules::assistantRows() : CompanySettingsRules::settingsRows();
    for (const auto& row : rows) {
        ListBox8->AddRow(L(row.text));
        ListBox8->setCellTag(ListBox8->LastIndex(), 0, row.tag);
    }
    ListBox8->rows().flushPendingRows();
    // If row 0 was already selected, the handler is called directly so that page, title and button
    // caption match the new rows.
    if (ListBox8->ListIndex() == 0)
        ListBox8_Change();  // a selection that stays raises nothing
    else
        ListBox8->setListIndex(0);
}

// Works in two halves: all values are read into locals, then the controls are filled. A failed
// read returns between the two with SettingsUnread set and the controls untouched, and
// showSettings then closes the window.
void WinCompanySettings::IRFloadall() {
    LoadingScope loading(IsLoading);
    // Every stored setting is read before any control shows one: a store
    // that could not be read shows no default as the settings, and a control
    // left holding one would write it over them.
    SettingsUnread = false;
    // The watch has to exist before the first read and be asked after the last. It also spans the
    // two fiscal date calls, whose results show no failure here.
    const db::ReadWatch watch(OpenCompany::instance().db());
    const auto read = [this](const QString& name, const char* kind, int index) {
        const std::optional<QVariant> value = Globals::ReadCompanySetting(name, QString::fromLatin1(kind), index);
        // A missing result marks the load as failed but reading goes on; the empty QVariant
        // becomes an empty text, false or 0, which is never shown because of the return below.
        if (!value) SettingsUnread = true;
        return value.value_or(QVariant());
    };
    const auto text = [&read](const QString& name, int index) { return read(name, "string", index).toString(); };
    const auto flag = [&read](const QString& name, int index) { return read(name, "boolean", index).toBool(); };
    const auto whole = [&read](const QString& name, int index) {
        return qRound64(read(name, "number", index).toDouble());
    };
    const int fiscalMonth = ModFiscalDates::ThisFiscalYearStart().date().month();
    const int taxMonth = ModFiscalDates::ThisTaxYearStart().date().month();
    const QString companyName = text(QStringLiteral("CompanyName"), 1);
    const QString legalName = text(QStringLiteral("LegalCompanyName"), 1);
    const QString taxID = text(QStringLiteral("TaxID"), 1);
    const QString email = text(QStringLiteral("CompanyEmail"), 1);
    const QString address = text(QStringLiteral("CompanyAddress"), 1);
    const QString currencyString = text(QStringLiteral("CurrencyString"), 7);
    const QString currencySymbol = text(QStringLiteral("CurrencySymbol"), 8);
    const bool receivables = flag(QStringLiteral("UseDorivoriPayable"), 2);
    const bool convertDebts = flag(QStringLiteral("BRNSYNCdoconvertdebts"), 9);
    const bool convertInvoices = flag(QStringLiteral("BRNSYNCdoconvertinvoices"), 9);
    const qint64 mainMode = whole(QStringLiteral("BRNSYNCmainmode"), 10);
    const qint64 dcMode = whole(QStringLiteral("BRNSYNCdcmode"), 11);
    const qint64 defaultBank = whole(QStringLiteral("BRNSYNCdefaultbank"), 10);
    const qint64 defaultIncome = whole(QStringLiteral("BRNSYNCdefaultincome"), 10);
    const QString lastImport = text(QStringLiteral("BRNSYNClasttime"), 12);
    if (watch.failed()) SettingsUnread = true;
    if (SettingsUnread) return;

    PopFYStart->setCurrentIndex(fiscalMonth - 1);
    PopTYstart->setCurrentIndex(taxMonth - 1);
    EDcompanyname->setText(companyName);
    EDlglname->setText(legalName);
    EDtaxid->setText(taxID);
    EDemail->setText(email);
    EDaddress->setPlainText(address);
    EDcurstring->setText(currencyString);
    EDcursymb->setText(currencySymbol);
    ARAPradio[receivables ? 0 : 1]->setChecked(true);
    CHBRNconvertDCwhenpaid->setChecked(convertDebts);
    CHBRNconvertDCwhenpaid1->setChecked(convertInvoices);
    selectInGroup(BranSyncingGroup, int(mainMode));
    selectInGroup(BRANDCmodeGroup, int(dcMode));
    // Type 0 accounts are offered for the default bank and type 3 for the default income, each
    // with its stored ID.
    fillAccountPopup(PopupMenu3, 0, defaultBank);
    fillAccountPopup(PopupMenu2, 3, defaultIncome);
    StaticText55->setText(CompanySettingsRules::lastImportLabel(lastImport, UserLocale::get()));
    loadnewcurrencies();
    // Qt reports no selection that stays as it was: the texts and states
    // that follow the selections are set here.
    ARAPEXP->setText(CompanySettingsRules::arapExplanation(receivables));
    BRNDoEnableBasedonRadios();
}

// Lists the accounts of one type by name, with the ID as item data, and selects the stored one.
// With Cash (ID 7) and Savings (ID 4), a stored 4 selects row 1; a stored 9 matches nothing, so
// row 0 is chosen below and Cash becomes the default. Call it only while IsLoading is on, as
// choosing a default leaves the flag on.
void WinCompanySettings::fillAccountPopup(QComboBox* popup, int type, qint64 stored) {
    {
        // Qt selects the first row added; the stored account decides instead.
        const QSignalBlocker block(popup);
        popup->clear();
        int chosen = -1;
        try {
            auto st = OpenCompany::instance().db().prepare(
                QStringLiteral("SELECT Name, ID FROM Dorivori WHERE Type = ? ORDER BY Name COLLATE NOCASE"));
            st.bindInt(1, type);
            while (st.step()) {
                const qint64 id = st.intValue(QStringLiteral("ID"));
                popup->addItem(st.textValue(QStringLiteral("Name")), id);
                if (id == stored && chosen < 0) chosen = popup->count() - 1;
            }
        } catch (const db::DatabaseError& e) {
            FailureLog::swallowed(lcData(), "WinCompanySettings::fillAccountPopup", e);
            // Emptying the partly filled list also keeps count() at 0, so a failed query cannot
            // make the first account the default over the stored one.
            popup->clear();
        }
        popup->setCurrentIndex(chosen);
    }
    if (popup->currentIndex() < 0 && popup->count() > 0) {
        // The first account by name becomes the stored default.
        IsLoading = false;
        // The flag is off for just this one change, so that it counts as a user's choice and is
        // stored; it goes back on for the rest of IRFloadall.
        popup->setCurrentIndex(0);
        IsLoading = true;
    }
}

// ---- hooks of the assistant and the other pages -----------------------------

namespace {
// An empty std::function throws when called, so a hook that was not installed is skipped.
void runHook(const std::function<void(WinCompanySettings&)>& hook, WinCompanySettings& w) {
    if (hook) hook(w);
}
}  // namespace

void WinCompanySettings::LoadPresetList() {
    runHook(hooks().LoadPresetList, *this);
}
void WinCompanySettings::LoadCheckTypes() {
    runHook(hooks().LoadCheckTypes, *this);
}
void WinCompanySettings::loadnewcurrencies() {
    runHook(hooks().loadnewcurrencies, *this);
}
void WinCompanySettings::BRNDoEnableBasedonRadios() {
    runHook(hooks().BRNDoEnableBasedonRadios, *this);
}
void WinCompanySettings::IRFloadaccounts() {
    runHook(hooks().IRFloadaccounts, *this);
}
void WinCompanySettings::CheckSetupBasicDorivori() {
    runHook(hooks().CheckSetupBasicDorivori, *this);
}
bool WinCompanySettings::CheckForClose() {
    return hooks().CheckForClose ? hooks().CheckForClose(*this) : true;
}

double WinCompanySettings::MyscalingFactor() const {
    // The page list asks for this at each paint, so a window moved to a screen of another density
    // gets the fitting icons.
    return devicePixelRatioF();
}

// ---- page list and closing ---------------------------------------------------

void WinCompanySettings::ListBox8_Change() {
    const int row = ListBox8->ListIndex();
    if (row < 0) return;
    const int page = CompanySettingsRules::pageForTag(ListBox8->CellTag(row, 0).toString());
    // A tag with no page keeps the current page, yet title and button caption still follow the
    // row.
    if (page >= 0) {
        PagePanel1->setCurrentIndex(page);
        if (page == 0) TypingFocus::moveInto(EDcompanyname);
    }
    setWindowTitle(L(QStringLiteral("Company Settings")) + QStringLiteral(" - ") + ListBox8->Cell(row, 0));
    PushButton1->setText(L(row == ListBox8->ListCount() - 1 ? QStringLiteral("Finish") : QStringLiteral("Next")));
}

// True keeps the window open. Only an unfinished assistant asks: a refusal from CheckForClose
// stops the close, and otherwise CheckSetupBasicDorivori runs before the window goes.
bool WinCompanySettings::Event_CancelClose(bool) {
    if (IsCreation && !IsFinished) {
        if (!CheckForClose()) return true;
        CheckSetupBasicDorivori();
    }
    return false;
}

void WinCompanySettings::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    // Reached only when closing is allowed; once accepted, the close deletes the window and
    // s_window turns null.
    LocalizedWindow::closeEvent(event);
}

// Uses ListBox8 unchecked, so the list must exist before the first resize arrives; Qt holds that
// event back until the window is shown.
void WinCompanySettings::resizeEvent(QResizeEvent* event) {
    // The page list keeps to the top, left and bottom edges.
    ListBox8->setGeometry(0, 0, kPanelLeft, height());
    LocalizedWindow::resizeEvent(event);
}

// True swallows an event, false lets it reach the widget. Two sets of objects are handled: the
// legal name field, where a click that also fills the field must not lose the selection, and three
// labels acting as links.
bool WinCompanySettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EDlglname) {
        switch (event->type()) {
            case QEvent::FocusIn: {
                // Taken before EDlglname_GotFocus, which may fill the field: only a change from
                // empty to filled by a mouse click sets the flag.
                const bool wasEmpty = EDlglname->text().isEmpty();
                EDlglname_GotFocus();
                // A click gives the focus before the field sees its press,
                // which would put the caret where it lands and drop the
                // selection just made: typing would add to the name instead
                // of replacing it. That one click is left out.
                legalNameFillClick_ = wasEmpty && !EDlglname->text().isEmpty() &&
                                      static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
                return false;
            }
            case QEvent::FocusOut:
                legalNameFillClick_ = false;
                break;
            case QEvent::MouseButtonPress:
                // The left press is swallowed and the flag stays set until the release, so the
                // whole click is left out; another button clears the flag and works as usual.
                if (legalNameFillClick_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    return true;
                legalNameFillClick_ = false;
                break;
            case QEvent::MouseMove:
                if (legalNameFillClick_)
                    return true;
                break;
            case QEvent::MouseButtonRelease:
                if (legalNameFillClick_) {
                    legalNameFillClick_ = false;
                    return true;
                }
                break;
            default:
                break;
        }
        return LocalizedWindow::eventFilter(watched, event);
    }
    if (watched == StaticText38 || watched == StaticText40 || watched == StaticText44) {
        auto* link = static_cast<QLabel*>(watched);
        switch (event->type()) {
            case QEvent::Enter:
                linkLook(link, true);
                break;
            case QEvent::Leave:
                linkLook(link, false);
                break;
            case QEvent::MouseButtonPress:
                // The first label runs an action of this window; the other two open a web page,
                // StaticText40 on double-entry bookkeeping and StaticText44 the tutorial.
                if (link == StaticText38) {
                    StaticText38_MouseDown();
                } else {
                    Platform::services().openUrl(QUrl(
                        link == StaticText40 ? QStringLiteral("https://en.wikipedia.org/wiki/Double-entry_bookkeeping")
                                             : AppInfo::siteUrl(QStringLiteral("support/tutorial/"))));
                }
                return true;
            default:
                break;
        }
    }
    return LocalizedWindow::eventFilter(watched, event);
}
