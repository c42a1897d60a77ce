/*
 * Collects the details of one account and passes them to AccountEditing to be stored.
 * LoadAccountTypes has to run before loadblankaccount or loadinaccount, because both select a row
 * of the type menu. That selection drives the rest: the type decides which fields show and which
 * parents are offered, and the chosen parent decides the association. On OK, entries gathers the
 * controls' contents, and DoSave saves them, refreshes the list that shows accounts and closes.
 * Apart from this, moving the mouse over a control changes the help text, which the panel paints
 * by calling back into the window.
 */
#include "editors/ui/WinNewAccount.h"

#include "base/WindowService.h"
#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "base/Clock.h"
#include "base/CompanySetupLists.h"
#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "base/localizations.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/CanvCalendarOpener.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "controls/ui/AskingWindow.h"
#include "controls/ui/TypingFocus.h"
#include "data/AccountInfo.h"
#include "data/AfterChange.h"
#include "data/ui/ComboPickerTarget.h"
#include "format/DateHelper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextEdit>

#include <climits>
#include <cmath>

namespace {

// The panel is as wide as the window's fixed 585. With the margin of 45 on both sides its rules
// run from x 45 to 540, and the help text wraps at 495.
constexpr int kPanelWidth = 585;
constexpr int kPanelHeight = 104;
constexpr int kPanelMargin = 45;

// The help panel; the window paints it.
class HelpPanel : public QWidget {
public:
    // The owner is also the Qt parent and deletes the panel, so the panel keeps a plain pointer
    // and frees nothing.
    explicit HelpPanel(WinNewAccount* owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        owner_->Canvas1_Paint(g);
    }

private:
    WinNewAccount* owner_;
};

// Selects a row from code and runs the pop-up's handler for it, also when
// the row was already selected (Qt then says nothing).
void selectRow(QComboBox* box, int row, const std::function<void()>& handler) {
    // When the row differs, handler is not called here: the box's own Change hook is expected to
    // do the same work. The handler passed in must therefore match that hook, and the box's
    // signals must not be blocked at the time of the call.
    if (box->currentIndex() == row)
        handler();
    else
        box->setCurrentIndex(row);
}

}  // namespace

WinNewAccount::WinNewAccount(QWidget* parent) : LocalizedWindow(parent, Sheet) {
    setObjectName(QStringLiteral("WinNewAccount"));
    setWindowTitle(QStringLiteral("Edit Account"));
    setFixedSize(585, 625);
    setFont(LayoutFont::font(12));

    // The object names set by these helpers matter at run time: the end of the constructor finds
    // the controls with help by name, and eventFilter passes the name on to showHelp. Renaming a
    // control cuts it off from its help.
    auto label = [this](const char* name, const char* text, int left, int top, int width) {
        auto* l = new LocalizedStaticText(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left, top, width, 18);
        return l;
    };
    auto edit = [this](SelectAllEditField* field, const char* name, int left, int top, int width) {
        field->setObjectName(QString::fromLatin1(name));
        field->setGeometry(left, top, width, 22);
        return field;
    };
    auto popup = [this](const char* name, int left, int top) {
        auto* box = new LocalizedPopupMenu(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(left, top, 260, 22);
        return box;
    };

    label("StaticText1", "Account Name:", 20, 15, 260);
    EDAccountName = edit(new SelectAllEditField(this), "EDAccountName", 20, 33, 260);
    label("StaticText2", "Type:", 305, 15, 260);
    POPAccountType = popup("POPAccountType", 305, 33);

    label("StaticText9", "Association:", 20, 65, 260);
    CombAssociation = new B11ComboBox(this);
    CombAssociation->setObjectName(QStringLiteral("CombAssociation"));
    CombAssociation->AutoComplete = true;
    CombAssociation->setGeometry(20, 83, 260, 22);
    label("StaticText3", "Sub-account of:", 305, 65, 260);
    POPSubAccountOf = popup("POPSubAccountOf", 305, 83);

    label("StaticText4", "Description:", 20, 115, 260);
    EDDescription = edit(new SelectAllEditField(this), "EDDescription", 20, 133, 545);

    label("StaticText5", "Notes:", 20, 165, 260);
    EDNotes = new QTextEdit(this);
    EDNotes->setObjectName(QStringLiteral("EDNotes"));
    EDNotes->setAcceptRichText(false);
    EDNotes->setTabChangesFocus(true);
    EDNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EDNotes->setGeometry(20, 183, 545, 90);

    label("StaticText8", "Bank/Account Number:", 20, 283, 260);
    EDBankNumber = edit(new SelectAllEditField(this), "EDBankNumber", 20, 301, 260);
    CHtaxaccount = new LocalizedCheckBox(QStringLiteral("Is Tax Account"), this);
    CHtaxaccount->setObjectName(QStringLiteral("CHtaxaccount"));
    CHtaxaccount->setGeometry(305, 301, 260, 20);
    CHtaxable = new LocalizedCheckBox(QStringLiteral("Show in \"Taxable\" Reports"), this);
    CHtaxable->setObjectName(QStringLiteral("CHtaxable"));
    CHtaxable->setGeometry(305, 331, 260, 20);

    StaDate = label("StaDate", "Opening Date:", 20, 333, 130);
    EDOpeningDate = edit(new SelectAllEditField(this), "EDOpeningDate", 20, 351, 110);
    EDOpeningDate->Open = [this] { EDOpeningDate_Open(); };
    CanvCalendarOpener1 = new CanvCalendarOpener(this);
    CanvCalendarOpener1->setGeometry(136, 355, 13, 13);
    CanvCalendarOpener1->setFocusPolicy(Qt::NoFocus);
    CanvCalendarOpener1->MouseDown = [this](int x, int y) { return CanvCalendarOpener1_MouseDown(x, y); };
    StaBal = label("StaBal", "Opening Balance:", 160, 333, 140);
    EDOpeningBalance = new moneyfield(this);
    edit(EDOpeningBalance, "EDOpeningBalance", 160, 351, 120);
    EDOpeningBalance->Open = [this] { EDOpeningBalance_Open(); };

    label("StaDate1", "Account Currency:", 20, 383, 260);
    PopCurrency = popup("PopCurrency", 20, 401);

    Canvas1 = new HelpPanel(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(0, 463, kPanelWidth, kPanelHeight);
    Canvas1->setFocusPolicy(Qt::NoFocus);

    PushButton2 = new LocalizedPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setAutoDefault(false);
    PushButton2->setGeometry(393, 585, 80, 20);
    PushButton1 = new LocalizedPushButton(QStringLiteral("OK"), this);
    PushButton1->setDefault(true);
    PushButton1->setGeometry(485, 585, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    // Hooked up once the controls exist, since the type handler touches the opening fields,
    // CHtaxable and the parent menu.
    POPAccountType->Change = [this] { POPAccountType_Change(); };
    POPSubAccountOf->Change = [this] { POPSubAccountOf_Change(); };

    QWidget* order[] = {EDAccountName, CombAssociation, POPAccountType, POPSubAccountOf, EDDescription,
                        EDNotes,       EDBankNumber,    EDOpeningDate,  EDOpeningBalance, PopCurrency,
                        CHtaxaccount,  CHtaxable,       PushButton1,    PushButton2};
    // Each call links one neighbouring pair, so the 14 controls need 13 calls, made from first to
    // last to build one chain.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A name without a matching control is skipped.
    for (const QString& name : AccountEditing::helpControls())
        if (QWidget* control = findChild<QWidget*>(name))
            control->installEventFilter(this);
}

// ---- the controls' handlers --------------------------------------------------------

void WinNewAccount::POPAccountType_Change() {
    // The layout is looked up by the menu row, not by the type ID in the row's tag. The order in
    // which LoadAccountTypes adds the types is therefore part of the logic.
    const AccountEditing::TypeLayout layout = AccountEditing::layoutForType(POPAccountType->currentIndex());
    for (QWidget* w : {static_cast<QWidget*>(StaDate), static_cast<QWidget*>(StaBal),
                       static_cast<QWidget*>(EDOpeningDate), static_cast<QWidget*>(EDOpeningBalance),
                       static_cast<QWidget*>(CanvCalendarOpener1)})
        w->setVisible(layout.openingFields);
    if (layout.taxable) {
        CHtaxable->setVisible(true);
    } else {
        // A hidden box is also unchecked, because entries reads it whether it shows or not and an
        // old tick would be saved. The opening date and balance are merely hidden, so their text
        // still reaches the save.
        CHtaxable->setVisible(false);
        CHtaxable->setChecked(false);
    }
    // The parents on offer depend on the type, so the list is rebuilt; -2 asks it to hold on to
    // the present choice if it can.
    LoadSubAccountMenu(-2);
}

// A sub-account shows its parent's association and can't have one typed in, so the field is filled
// and locked. Going back to "None" unlocks it but leaves the last text standing. With no row
// selected (-1) nothing changes.
void WinNewAccount::POPSubAccountOf_Change() {
    const int row = POPSubAccountOf->currentIndex();
    if (row == 0) {
        CombAssociation->setEnabled(true);
    } else if (row > 0) {
        CombAssociation->setEnabled(false);
        AccountInfo parent;
        parent.AccountNumber = ComboPickerTarget::rowTag(POPSubAccountOf, row);
        showAssociation(parent.GetAssociation());
    }
}

void WinNewAccount::showAssociation(const QString& association) {
    // Text from the file is shown as stored: completing it would turn "Ho"
    // into a longer association the list holds, and a save would store that.
    QSignalBlocker block(CombAssociation->lineEdit());
    CombAssociation->setText(association);
}

void WinNewAccount::PushButton1_Action() {
    // The text is put right in the control itself because DoSave reads it back through entries. A
    // direct call of DoSave skips this step and passes on a blank or "-" as it is.
    const QString association = CombAssociation->text();
    if (association.isEmpty() || association == QLatin1String("-"))
        CombAssociation->setText(QStringLiteral("None"));
    DoSave();
}

bool WinNewAccount::CanvCalendarOpener1_MouseDown(int, int) {
    CanvCalendarOpener1->opencalendar(EDOpeningDate, EDOpeningDate->text(), false);
    return false;
}

void WinNewAccount::EDOpeningBalance_Open() {
    EDOpeningBalance->isthisamoneyfield = true;
    EDOpeningBalance->allowpositiveornegative = true;
}

void WinNewAccount::EDOpeningDate_Open() { EDOpeningDate->isdatefield = true; }

// ---- loading ------------------------------------------------------------------------

void WinNewAccount::LoadAccountTypes() {
    // Qt makes the first item added to an empty combo box current. Without the block, the type
    // handler would run in the middle of the fill.
    QSignalBlocker block(POPAccountType);
    POPAccountType->clear();
    const RunState& app = RunState::instance();
    // The two lists run in parallel by index; value(i) gives a default ID if the ID list is the
    // shorter one.
    for (int i = 0; i < app.AccountTypeNames.size(); ++i)
        POPAccountType->addItem(app.AccountTypeNames.at(i), QVariant(qint64(app.AccountTypeID.value(i))));
    // Leaving no row selected makes the next selectRow a real change, even for row 0.
    POPAccountType->setCurrentIndex(-1);
}

// Prepares the window for a new account. The type menu must be filled first: row 0 can't be
// selected in an empty menu, and the handler that arranges the fields and builds the parent list
// would not run. The account name is left alone, so a caller may set it beforehand.
void WinNewAccount::loadblankaccount() {
    EDOpeningDate->setText(DateHelper::shortDateText(Clock::today()));
    selectRow(POPAccountType, 0, [this] { POPAccountType_Change(); });
    loadcurrencies(QString());
    Globals::GetAssociationsList(CombAssociation);
    TypingFocus::moveInto(EDAccountName);
}

void WinNewAccount::loadinaccount() {
    if (myaccountid == -1)
        return;
    CanvCalendarOpener1->hide();
    AccountEditing::Loaded account;
    if (AccountEditing::load(myaccountid, account) != AccountEditing::LoadStatus::Loaded) {
        // Saving a window that shows nothing would overwrite the row with
        // empty fields.
        PushButton1->setEnabled(false);
        return;
    }
    EDAccountName->setText(account.name);
    // The type comes before the values that hang on it. Its handler may untick CHtaxable and
    // rebuilds the parent list, so the stored tick and parent are applied further down. If no row
    // carries the stored type, the menu keeps the selection it had.
    for (int row = 0; row < POPAccountType->count(); ++row) {
        if (ComboPickerTarget::rowTag(POPAccountType, row) == account.type) {
            selectRow(POPAccountType, row, [this] { POPAccountType_Change(); });
            break;
        }
    }
    Globals::GetAssociationsList(CombAssociation);
    showAssociation(account.association);
    // Selecting the parent runs POPSubAccountOf_Change. With a parent found, its association
    // replaces the stored one just shown and the field is locked; without one, the stored text
    // stays and can be edited.
    LoadSubAccountMenu(account.parent);
    EDDescription->setText(account.description);
    EDNotes->setPlainText(account.notes);
    EDBankNumber->setText(account.bankNo);
    // An empty stored date doesn't clear the field; whatever it held stays.
    if (!account.openingDate.isEmpty())
        EDOpeningDate->setText(account.openingDate);
    CHtaxable->setChecked(account.taxable);
    CHtaxaccount->setChecked(account.taxAccount);
    EDOpeningBalance->setText(account.openingBalance);
    loadcurrencies(account.currency);
}

void WinNewAccount::LoadSubAccountMenu(qint64 parentID) {
    // Called for a type change: a parent the new list lacks gives way to
    // "None". Called with the stored parent: it keeps its place even where
    // the list would not offer it, so an edit does not detach the account.
    const bool keepStored = parentID != -2;
    // The current parent has to be read here, before the menu is cleared below.
    if (parentID == -2 && POPSubAccountOf->currentIndex() >= 0)
        parentID = ComboPickerTarget::rowTag(POPSubAccountOf, POPSubAccountOf->currentIndex());
    int chosen = -1;
    {
        // Signals stay blocked through the rebuild, so POPSubAccountOf_Change doesn't run for
        // half-built lists and overwrite the association on the way.
        QSignalBlocker block(POPSubAccountOf);
        POPSubAccountOf->clear();
        POPSubAccountOf->addItem(localizations::getlocalstring(QStringLiteral("None")), QVariant(qint64(-1)));
        POPSubAccountOf->insertSeparator(POPSubAccountOf->count());
        const int type = POPAccountType->currentIndex();
        if (type >= 0) {
            // The account's own ID goes along with the type's menu row when the possible parents
            // are asked for.
            for (const AccountEditing::Choice& c : AccountEditing::parentChoices(type, myaccountid)) {
                POPSubAccountOf->addItem(c.text, QVariant(c.id));
                // The row just added is the last one. "None" is row 0 and the separator row 1, so
                // the first choice makes the count 3 and its row 2.
                if (c.id == parentID)
                    chosen = POPSubAccountOf->count() - 1;
            }
        }
        // Adds the stored parent at the end when the offered choices lack it. The value -1 means
        // no parent, and an account can't be its own parent, so both cases fall through to "None",
        // as does a parent that accountChoice doesn't find.
        if (chosen < 0 && keepStored && parentID >= 0 && parentID != myaccountid) {
            if (const auto stored = AccountEditing::accountChoice(parentID)) {
                POPSubAccountOf->addItem(stored->text, QVariant(stored->id));
                chosen = POPSubAccountOf->count() - 1;
            }
        }
        // With no row selected and the block lifted, the selectRow below is a real change, so the
        // parent handler runs once, on the finished list.
        POPSubAccountOf->setCurrentIndex(-1);
    }
    selectRow(POPSubAccountOf, chosen < 0 ? 0 : chosen, [this] { POPSubAccountOf_Change(); });
}

void WinNewAccount::loadcurrencies(const QString& currencyID) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003120"));
    QSignalBlocker block(PopCurrency);
    PopCurrency->clear();
    // This row carries the text "none", so that is what entries passes on when no currency is
    // picked, not an empty string.
    PopCurrency->addItem(localizations::getlocalstring(QStringLiteral("None Specified")), QStringLiteral("none"));
    PopCurrency->insertSeparator(PopCurrency->count());
    const QVector<AccountEditing::CurrencyRow> rows = AccountEditing::currencyRows();
    for (const AccountEditing::CurrencyRow& row : rows)
        PopCurrency->addItem(row.text, row.id);
    // The match is an index into rows, and the menu has two rows ahead of those, "None Specified"
    // and the separator. A match at 0 selects row 2, a match at 3 selects row 5, and no match
    // (negative) selects row 0.
    const int match = AccountEditing::currencyMatch(rows, currencyID);
    PopCurrency->setCurrentIndex(match < 0 ? 0 : match + 2);
}

qint64 WinNewAccount::ShowModal(const QString& name) {
    // The name can go in first because the two loaders below don't overwrite it.
    EDAccountName->setText(name);
    LoadAccountTypes();
    loadblankaccount();
    setWindowModality(Qt::ApplicationModal);
    // Returns once the window is done. The exec result is not used: myreturnid is still -1 unless
    // DoSave stored an ID before closing.
    AskingWindow::runOver(*this, [this] { return exec(); });
    return myreturnid;
}

// ---- saving -------------------------------------------------------------------------

AccountEditing::Entries WinNewAccount::entries() const {
    AccountEditing::Entries e;
    e.name = EDAccountName->text();
    e.association = CombAssociation->text();
    // With no type selected, e.type keeps the default from Entries.
    if (POPAccountType->currentIndex() >= 0)
        e.type = ComboPickerTarget::rowTag(POPAccountType, POPAccountType->currentIndex());
    // An empty selection gives -1, the same value that the "None" row carries, so the save sees
    // one value for "no parent".
    e.parent = POPSubAccountOf->currentIndex() >= 0
                   ? ComboPickerTarget::rowTag(POPSubAccountOf, POPSubAccountOf->currentIndex())
                   : -1;
    e.parentName = POPSubAccountOf->currentText();
    e.description = EDDescription->text();
    e.notes = EDNotes->toPlainText();
    e.bankNo = EDBankNumber->text();
    e.openingDate = EDOpeningDate->text();
    e.openingBalance = EDOpeningBalance->text();
    e.taxable = CHtaxable->isChecked();
    e.taxAccount = CHtaxaccount->isChecked();
    if (PopCurrency->currentIndex() >= 0)
        e.currency = PopCurrency->currentData().toString();
    return e;
}

// Saves and, on success, closes. A refused entry puts the typing focus into the field at fault so
// the user can correct it in place.
void WinNewAccount::DoSave() {
    const AccountEditing::SaveOutcome outcome = AccountEditing::save(myaccountid, entries());
    switch (outcome.refused) {
    case AccountEditing::RefusedEntry::Name:
        TypingFocus::moveInto(EDAccountName);
        break;
    case AccountEditing::RefusedEntry::OpeningDate:
        TypingFocus::moveInto(EDOpeningDate);
        break;
    case AccountEditing::RefusedEntry::OpeningBalance:
        TypingFocus::moveInto(EDOpeningBalance);
        break;
    case AccountEditing::RefusedEntry::None:
        break;
    }
    // Tested apart from refused, since a save may fail without an entry being at fault. The window
    // then stays open with the entries intact.
    if (outcome.result != AccountEditing::SaveResult::Saved)
        return;
    // Set before close, because ShowModal hands this value to its caller after the window has
    // closed.
    myreturnid = outcome.newID;
    // One list at most is refreshed. During company setup it is the setup window's list, and if
    // that window is no longer open the main list is not reloaded in its place.
    if (IsInCompanySetup) {
        if (CompanySetupLists* lists = CompanySetupLists::open())
            lists->IRFloadaccounts();
    } else if (AppServices::instance().IRFLoadDorivori) {
        AppServices::instance().IRFLoadDorivori();
    }
    // The list's rebuild keeps the register's rows; a register drawn from
    // what changed must be loaded again.
    if (outcome.registerChanged)
        Globals::ReloadRegistersOfAccount(myaccountid);
    close();
}

// ---- the help panel -----------------------------------------------------------------

void WinNewAccount::showHelp(const QString& control) {
    // A control without help leaves the panel as it was. Nothing reacts to the mouse leaving, so a
    // text stays until another control with help is entered.
    const std::optional<AccountEditing::Help> help = AccountEditing::helpFor(control);
    if (!help)
        return;
    currenthelpstring = help->text;
    currenthelptitle = help->title;
    drawontocanvas();
}

// In Qt, repaint draws at once, while update would wait for the event loop.
void WinNewAccount::drawontocanvas() { Canvas1->repaint(); }

bool WinNewAccount::eventFilter(QObject* watched, QEvent* event) {
    // The filter only looks on: the base class still decides whether the event goes further.
    if (event->type() == QEvent::Enter)
        showHelp(watched->objectName());
    return LocalizedWindow::eventFilter(watched, event);
}

QFont WinNewAccount::panelFont(bool bold) const {
    return LayoutFont::font(11, bold);
}

// Gives the y of the rule below the help text, which moves with the number of wrapped lines. A
// text measured at 28 px puts the rule at 28 + 23 = 51.
int WinNewAccount::lowerRuleY() const {
    const QFontMetrics metrics(panelFont(false));
    // Width, font and wrap flag must match those in Canvas1_Paint, or the measured height would
    // differ from the drawn one and the rule could cut through the text.
    const int wrap = Canvas1->width() - 2 * kPanelMargin;
    // The height is in effect unlimited, so long text is measured whole; taking half of INT_MAX
    // leaves room to add an offset without overflow.
    const QRect measured = metrics.boundingRect(QRect(0, 0, wrap, INT_MAX / 2), Qt::TextWordWrap, currenthelpstring);
    return int(std::trunc(double(measured.height()))) + 23;
}

void WinNewAccount::Canvas1_Paint(QPainter& g) {
    const int w = Canvas1->width();
    const QColor rule(150, 150, 150);
    g.eraseRect(0, 0, w, Canvas1->height());
    g.setPen(rule);
    g.drawLine(kPanelMargin, 2, w - kPanelMargin, 2);

    g.setFont(panelFont(true));
    g.setPen(Qt::black);
    // This form of drawText takes the baseline, so the title stands on y 16.
    g.drawText(kPanelMargin, 16, currenthelptitle);

    const QFont text = panelFont(false);
    g.setFont(text);
    g.setPen(QColor(120, 120, 120));
    // Drawing into a rectangle starts from its top, not from a baseline, so the ascent is taken
    // off to put the first line's baseline near y 30. With an ascent of 11, for example, the top
    // is 19.
    const int top = 30 - QFontMetrics(text).ascent();
    g.drawText(QRect(kPanelMargin, top, w - 2 * kPanelMargin, INT_MAX / 2), Qt::TextWordWrap, currenthelpstring);

    const int h = lowerRuleY();
    g.setPen(rule);
    g.drawLine(kPanelMargin, h, w - kPanelMargin, h);
}

void WinNewAccount::closeEvent(QCloseEvent* event) {
    // A calendar opened here was given the window's date field, so open calendars are dealt with
    // before the window itself closes.
    Windows::checkclosecalendarwindows();
    LocalizedWindow::closeEvent(event);
}
