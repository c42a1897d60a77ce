/*
 * Builds and runs the one shared window for entering a bill or an expected payment. instance
 * creates it on demand, and PrepForType then sets the type and account and fills the lists, which
 * the constructor leaves empty. OK and Create Another both go through DoSave, which packs the
 * fields into a form and hands it to BillEntry with the account and payee boxes. After a
 * successful save the window closes or is made ready for the next entry.
 */
#include "bills/ui/WinNewBill.h"

#include "base/AppServices.h"
#include "base/WindowService.h"
#include "base/Clock.h"
#include "controls/LayoutFont.h"
#include "base/OpenCompany.h"
#include "base/localizations.h"
#include "bills/ui/BillComboChecks.h"
#include "controls/ui/CanvCalendarOpener.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/moneyfield.h"
#include "controls/ui/TypingFocus.h"
#include "data/ui/ComboPickerTarget.h"
#include "format/Formatters.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// The QPointer turns null when the window is deleted, so instance builds a new one after a close
// instead of returning a dangling pointer.
QPointer<WinNewBill>& shared() {
    static QPointer<WinNewBill> window;
    return window;
}

// setEditable must come first: a combo box has no line edit or completer until it is editable.
// NoInsert keeps Return from adding typed text as a row without a tag.
QComboBox* typedBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    holdWholeTexts(box->lineEdit());
    box->setInsertPolicy(QComboBox::NoInsert);
    box->completer()->setCompletionMode(QCompleter::InlineCompletion);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return box;
}

}  // namespace

WinNewBill* WinNewBill::instance() {
    if (!shared())
        shared() = new WinNewBill(AppServices::instance().mainWindow());
    return shared();
}

// Null when no window is open; unlike instance, it never creates one.
WinNewBill* WinNewBill::existing() { return shared(); }

void WinNewBill::install() {
    // The window is built when the seam is called, not when it is installed.
    BillWindows::seams().WinNewBill = []() -> QObject* { return instance(); };
}

WinNewBill::WinNewBill(QWidget* parent) : LocalizedWindow(parent, Document) {
    setObjectName(QStringLiteral("WinNewBill"));
    // Closing deletes the window and all typed in it. Qt defers the deletion, so a button handler
    // that calls close can still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    // A minimise button and no close box; OK, Cancel and Esc close it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("New Payable Bill"));
    // The controls sit at fixed positions without a layout, so a resized window would not
    // rearrange them.
    setFixedSize(595, 339);
    setFont(LayoutFont::font(12));

    // Only a starting text: PrepForType replaces it with the explanation for the type.
    StaticText1 = new LocalizedStaticText(BillEntry::textsFor(BillEntry::Payable).explanation, this);
    StaticText1->setGeometry(20, 17, 555, 53);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText1->setFont(LayoutFont::font(11));

    auto caption = [this](int left, int top, int width) {
        auto* label = new QLabel(this);
        label->setGeometry(left, top, width, 20);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    StaticText2 = caption(145, 106, 121);
    DateField = new SelectAllEditField(this);
    DateField->setGeometry(275, 106, 80, 20);
    CanvCalendarOpener1 = new CanvCalendarOpener(this);
    CanvCalendarOpener1->setGeometry(364, 110, 13, 13);
    // Without focus of its own, the opener leaves the cursor in the field being typed in when it
    // is clicked.
    CanvCalendarOpener1->setFocusPolicy(Qt::NoFocus);
    CanvCalendarOpener1->MouseDown = [this](int, int) {
        CanvCalendarOpener1->opencalendar(DateField, DateField->text(), false);
        return false;
    };

    StaticText3 = caption(145, 138, 121);
    CombAccountTo = typedBox(this);
    CombAccountTo->setGeometry(275, 138, 192, 20);
    // This caption is shown as written.
    StaticText5 = caption(145, 169, 121);
    StaticText5->setText(QStringLiteral("Payee:"));
    CombPayee = typedBox(this);
    CombPayee->setGeometry(275, 169, 192, 20);

    StaticText4 = new LocalizedStaticText(this);
    StaticText4->setGeometry(111, 201, 152, 20);
    StaticText4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditField1 = new moneyfield(this);
    EditField1->setGeometry(275, 201, 80, 20);
    EditField1->isthisamoneyfield = true;
    PopCurrency = new QComboBox(this);
    PopCurrency->setGeometry(364, 201, 103, 20);
    // Reached by mouse only, in keeping with the tab order below, which leaves it out.
    PopCurrency->setFocusPolicy(Qt::ClickFocus);
    // This signal also fires when code changes the selection, hence the blocker in loadcurrencies
    // and the boolloading test in the handler.
    connect(PopCurrency, &QComboBox::currentIndexChanged, this, [this] { PopCurrency_Change(); });

    StaticText41 = new LocalizedStaticText(QStringLiteral("Memo:"), this);
    StaticText41->setGeometry(111, 231, 152, 20);
    StaticText41->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditField11 = new SelectAllEditField(this);
    EditField11->setGeometry(275, 231, 192, 20);

    PushButton3 = new LocalizedPushButton(QStringLiteral("Create Another"), this);
    PushButton3->setGeometry(20, 299, 131, 20);
    PushButton2 = new LocalizedPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setGeometry(403, 299, 80, 20);
    PushButton1 = new LocalizedPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(495, 299, 80, 20);
    for (LocalizedPushButton* button : {PushButton1, PushButton2, PushButton3})
        button->setAutoDefault(false);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });

    // Each call places its second widget right after its first, so the pairs have to be set in
    // chain order: the buttons, then the fields from top to bottom.
    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, PushButton3);
    setTabOrder(PushButton3, DateField);
    setTabOrder(DateField, CombAccountTo);
    setTabOrder(CombAccountTo, CombPayee);
    setTabOrder(CombPayee, EditField1);
    setTabOrder(EditField1, EditField11);

    Open = [this] { centerme(); };
    KeyDown = [this](const QString& key) { return Window_KeyDown(key); };
}

// Sets what depends on the type but leaves date, amount and memo alone; CreateSemiBlank prepares
// those.
void WinNewBill::PrepForType(int accountType, qint64 accountID) {
    // While set, PopCurrency_Change returns at once, so filling the window cannot set a rate.
    boolloading = true;
    AccountTypeHere = accountType;
    CurrentAPARAccountNumber = accountID;
    const BillEntry::TypeTexts texts = BillEntry::textsFor(accountType);
    // For a type without texts the captions stay as they were, though its type, account and lists
    // are still taken over.
    if (!texts.title.isEmpty()) {
        setWindowTitle(texts.title);
        StaticText1->SetText(texts.explanation);
        StaticText2->setText(texts.dateCaption);
        StaticText3->setText(texts.accountCaption);
        StaticText4->SetText(texts.amountCaption);
    }
    Globals::LoadInfoToCombo(CombAccountTo, 0, 0, QString(), accountID, -1);
    Globals::LoadInfoToCombo(CombPayee, 1, 0, QString(), accountID, -1);
    // A rate picked for the type before must not travel with the default
    // currency the pop-up returns to.
    EDexchangerate.clear();
    loadcurrencies(QString());
    boolloading = false;
}

void WinNewBill::loadcurrencies(const QString& currencyID) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000419"));
    // Clearing, filling and selecting would each look like a pick by the user and overwrite
    // EDexchangerate.
    QSignalBlocker quiet(PopCurrency);
    PopCurrency->clear();
    const QList<QStringList> table = ModCurrency::currencies();
    for (int spot = 0; spot < table.size(); ++spot)
        PopCurrency->addItem(CurrencyTable::popupLabel(table, spot), table[spot].value(0));
    // Rows are added in table order, so a spot in the table serves as the row number. An unknown
    // currency falls back to "none", and if that is not found either, nothing is selected and form
    // reports no currency.
    int index = ModCurrency::findcurrencyspot(currencyID.isEmpty() ? ModCurrency::defaultcurrency() : currencyID);
    if (index < 0 || index >= PopCurrency->count())
        index = ModCurrency::findcurrencyspot(QStringLiteral("none"));
    PopCurrency->setCurrentIndex(index >= 0 && index < PopCurrency->count() ? index : -1);
}

void WinNewBill::PopCurrency_Change() {
    const int row = PopCurrency->currentIndex();
    if (boolloading || row < 0)
        return;
    const QList<QStringList> table = ModCurrency::currencies();
    // Looked up by the row's tag rather than its number, because the table is read afresh and may
    // have changed since the pop-up was filled.
    const int spot = ModCurrency::findcurrencyspot(PopCurrency->itemData(row).toString());
    if (spot < 0 || spot >= table.size())
        return;
    EDexchangerate = ModDataDoers::FRMmoney(ModDataDoers::FRMtodoublefromstdbl(table.at(spot).value(3)), true, false);
}

// Keeps a date already entered, so a run of bills can share it, and leaves account, payee,
// currency and rate standing. Only amount and memo are reset.
void WinNewBill::CreateSemiBlank() {
    if (DateField->text().isEmpty())
        DateField->setText(ModDataDoers::FRMDate(Clock::now()));
    EditField1->setText(Formatters::formatmoney(QStringLiteral("0"), false, false, QString()));
    EditField11->clear();
    TypingFocus::moveInto(CombAccountTo);
}

// Date, amount and rate travel as the text shown or kept, not yet parsed. currencySelected tells
// an empty currency ID apart from no selection.
BillEntry::Form WinNewBill::form() const {
    BillEntry::Form f;
    f.type = AccountTypeHere;
    f.aparAccount = CurrentAPARAccountNumber;
    f.date = DateField->text();
    f.amount = EditField1->text();
    f.currencySelected = PopCurrency->currentIndex() >= 0;
    if (f.currencySelected)
        f.currencyID = PopCurrency->currentData().toString();
    f.rate = EDexchangerate;
    f.memo = EditField11->text();
    return f;
}

bool WinNewBill::CheckAccount() {
    BillComboChecks box(CombAccountTo);
    return BillChecks::CheckNewBillAccount(box, CurrentAPARAccountNumber);
}

bool WinNewBill::CheckPayee() {
    BillComboChecks box(CombPayee);
    return BillChecks::CheckNewBillPayee(box);
}

// Account and payee go as boxes rather than in the form, which lets the save select or append rows
// in them. The two callbacks are told apart by position alone: the amount field first, then the
// date field.
bool WinNewBill::DoSave() {
    BillComboChecks account(CombAccountTo);
    BillComboChecks payee(CombPayee);
    return BillEntry::DoSave(form(), account, payee, [this] { TypingFocus::moveInto(EditField1); },
                             [this] { TypingFocus::moveInto(DateField); });
}

void WinNewBill::PushButton1_Action() {
    // A failed save leaves the window open with its entries.
    if (DoSave())
        close();
}

void WinNewBill::PushButton2_Action() { close(); }

void WinNewBill::PushButton3_Action() {
    // From now on Return means "Create Another", whatever this save gives.
    PushButton1->setDefault(false);
    PushButton3->setDefault(true);
    // The fields are reset only after a successful save, so a refused entry can be corrected.
    if (DoSave())
        CreateSemiBlank();
}

bool WinNewBill::Window_KeyDown(const QString& key) {
    // Character 27 is Escape.
    if (key == QString(QChar(27))) {
        close();
        return true;
    }
    return false;
}

// OK, Cancel and Escape all end in close, so open calendar windows are shut here on each of those
// ways, before the date field they serve is deleted.
void WinNewBill::closeEvent(QCloseEvent* event) {
    // Whatever closes the window (a window manager that still offers a close
    // box, too) writes nothing: it is Cancel.
    Windows::checkclosecalendarwindows();
    LocalizedWindow::closeEvent(event);
}
