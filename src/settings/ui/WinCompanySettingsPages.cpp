// The checks, companion syncing and currencies pages of the company settings
// window: their handlers, and the loading steps the window leaves to them.

#include "base/OpenCompany.h"
#include "base/RunState.h"
#include "checks/CheckForTransaction.h"
#include "base/AppServices.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/NewContMenu.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/RefusalHold.h"
#include "controls/ui/TypingFocus.h"
#include "controls/ui/alternatelistbox.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"
#include "format/ModDataDoers.h"
#include "import/CompanionLookups.h"
#include "base/HTTPSocket.h"
#include "settings/CompanySettingsPages.h"
#include "settings/ui/WinCompanySettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

#include <utility>

namespace {

QString L(const QString& text) {
    return localizations::getlocalstring(text);
}

void trace(const char* code) {
    OpenCompany::instance().addcurrentmethod(QString::fromLatin1(code));
}

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

constexpr int kFormats = 5;

// Every stored whole number (modes, forms, account IDs) goes in as one.
void store(const char* name, qint64 value) {
    Globals::SaveCompanySetting(QString::fromLatin1(name), QVariant::fromValue(value));
}

// Checks a box as loading does; Qt reports no change to the value it holds,
// so then the handler is run here.
void checkRaising(QAbstractButton* box, bool on, const std::function<void()>& handler) {
    if (box->isChecked() == on)
        handler();
    else
        box->setChecked(on);
}

// The table row of the currency whose ID the list row holds in column 0.
int tableRowOf(const QString& id) {
    return ModCurrency::findcurrencyspot(id);
}

// Writes one cell of the currency table.
void setCurrencyCell(int row, int column, const QString& text) {
    QList<QStringList> rows = ModCurrency::currencies();
    if (row < 0 || row >= rows.size())
        return;
    while (rows[row].size() < 7)
        rows[row].append(QString());
    rows[row][column] = text;
    ModCurrency::setcurrencies(rows);
}

QString shownRate(const QString& stored) {
    return ModDataDoers::FRMmoney(ModDataDoers::FRMtodoublefromstdbl(stored), true, false);
}

QString defaultCurrencyTag() {
    const int spot = ModCurrency::findcurrencyspot(ModCurrency::defaultcurrency());
    return ModCurrency::currencies().value(spot).value(2);
}

// ---- what the window's loading leaves to these pages -------------------------

void loadCheckTypes(WinCompanySettings& w) {
    alternatelistbox* formats = w.ListCheckPrintFormats;
    formats->DeleteAllRows();
    for (int format = 0; format < kFormats; ++format) {
        formats->AddRow(Globals::GetCheckPrintFormatName(format));
        formats->setCellTag(formats->LastIndex(), 0, format);
    }
    formats->rows().flushPendingRows();

    alternatelistbox* accounts = w.ListAccountCheckPF;
    accounts->DeleteAllRows();
    for (const CheckFormats::BankRow& bank : CheckFormats::bankAccounts()) {
        accounts->AddRow(QStringList{bank.name, Globals::GetCheckPrintFormatName(bank.format)});
        accounts->setCellTag(accounts->LastIndex(), 0, bank.id);
        accounts->setCellTag(accounts->LastIndex(), 1, bank.format);
    }
    accounts->rows().flushPendingRows();
}

void enableBasedOnRadios(WinCompanySettings& w) {
    const bool debts = w.BranSyncing[1]->isChecked();
    if (debts) {
        w.BRANDCmode[0]->setEnabled(true);
        w.CHBRNconvertDCwhenpaid->setEnabled(w.BRANDCmode[1]->isChecked());
    } else {
        w.BRANDCmode[0]->setEnabled(false);
        w.BRANDCmode[1]->setEnabled(false);
        w.CHBRNconvertDCwhenpaid->setEnabled(false);
    }
    w.CHBRNconvertDCwhenpaid1->setEnabled(w.BranSyncing[3]->isChecked());
    if (w.IsLoading)
        return;
    const bool receivable = w.BranSyncing[3]->isChecked() || (debts && w.BRANDCmode[1]->isChecked());
    if (!receivable)
        return;
    if (Globals::GetCompanySetting(QStringLiteral("UseDorivoriPayable"), QStringLiteral("boolean"), 2).toBool())
        return;
    // The refused mode never reaches the file: radio 0's own handler stores
    // "no syncing" before the user reads why.
    w.BranSyncing[0]->setChecked(true);
    const int answer = Ui::service().ask(
        L(QStringLiteral("This company has Dorivori Receivable/Payable turned off!")),
        L(QStringLiteral("With AR/AP turned off, you simply enter Bills or Payments when they are actually paid. "
                         "Press OK to edit your company's settings for AR/AP.")),
        {L(QStringLiteral("OK")), L(QStringLiteral("Cancel"))}, 0, 1);
    if (answer == 0)
        w.ListBox8->setListIndex(0);
}

void storeDefaultAccount(WinCompanySettings& w, QComboBox* popup, const char* setting) {
    if (w.IsLoading)
        return;
    const int row = popup->currentIndex();
    if (row < 0)
        return;
    store(setting, popup->itemData(row).toLongLong());
}

void loadNewCurrencies(WinCompanySettings& w) {
    w.CURloadingbottom = true;
    const int source = ModCurrency::updatecurrenciesfrom();
    if (source >= 0 && source <= 2) {
        if (w.RDupdatefrom[source]->isChecked())
            w.RDupdatefrom_Action(source);
        else
            w.RDupdatefrom[source]->setChecked(true);
    }
    checkRaising(w.CHsaveperitem, ModCurrency::useindividualexchangerates(), [&w] { w.CHsaveperitem_Action(); });
    checkRaising(w.CHusecurrencies, ModCurrency::enablecurrencies(), [&w] { w.CHusecurrencies_Action(); });
    w.STcurintag->setText(QStringLiteral("in ") +
                          ModCurrency::getcurrencydescriptivestring(ModCurrency::defaultcurrency()));
    w.loadcurrencylistbox();
    w.getexchangenames();
    w.CURloadingbottom = false;
}

}  // namespace

void WinCompanySettings::installPages() {
    Hooks& h = hooks();
    h.LoadCheckTypes = loadCheckTypes;
    h.BRNDoEnableBasedonRadios = enableBasedOnRadios;
    h.loadnewcurrencies = loadNewCurrencies;
    h.PopupMenu2_Change = [](WinCompanySettings& w) { storeDefaultAccount(w, w.PopupMenu2, "BRNSYNCdefaultincome"); };
    h.PopupMenu3_Change = [](WinCompanySettings& w) { storeDefaultAccount(w, w.PopupMenu3, "BRNSYNCdefaultbank"); };
    h.EditCheckFormat = [](QWidget* parent, int format) {
        if (const auto& edit = AppServices::instance().EditCheckFormat)
            edit(parent, format);
    };
}

void WinCompanySettings::connectPages() {
    // checks
    connect(EDcurstring, &QLineEdit::textChanged, this, [this] { EDcurstring_TextChange(); });
    connect(EDcursymb, &QLineEdit::textChanged, this, [this] { EDcursymb_TextChange(); });
    ListCheckPrintFormats->Change = [this] { ListCheckPrintFormats_Change(); };
    ListCheckPrintFormats->DoubleClick = [this] { EditSelectCheckFormat(); };
    connect(BevelButton1, &QToolButton::clicked, this, [this] { EditSelectCheckFormat(); });
    ListAccountCheckPF->Open = [this] { ListAccountCheckPF_Open(); };
    ListAccountCheckPF->CellClick = [this](int row, int column, int x, int y) {
        return ListAccountCheckPF_CellClick(row, column, x, y);
    };
    ContCheck->Action = [this](const QString& text, const QString& tag) { ContCheck_Action(text, tag); };

    // companion syncing: a radio acts when it becomes selected, not when the
    // one before it is turned off.
    for (int i = 0; i < int(BranSyncing.size()); ++i)
        connect(BranSyncing[i], &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on)
                BranSyncing_Action(i);
        });
    for (int i = 0; i < int(BRANDCmode.size()); ++i)
        connect(BRANDCmode[i], &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on)
                BRANDCmode_Action(i);
        });
    connect(CHBRNconvertDCwhenpaid1, &QAbstractButton::toggled, this, [this] { CHBRNconvertDCwhenpaid1_Action(); });
    connect(CHBRNconvertDCwhenpaid, &QAbstractButton::toggled, this, [this] { CHBRNconvertDCwhenpaid_Action(); });
    connect(PushButton17, &QAbstractButton::clicked, this, [this] { PushButton17_Action(); });
    connect(PushButton171, &QAbstractButton::clicked, this, [this] { PushButton171_Action(); });

    // currencies
    LBcurrencies->Open = [this] { LBcurrencies_Open(); };
    LBcurrencies->Change = [this] { LBcurrencies_Change(); };
    connect(EDcursign, &QLineEdit::textChanged, this, [this] { EDcursign_TextChange(); });
    connect(EDcurexchange, &QLineEdit::textChanged, this, [this] { EDcurexchange_TextChange(); });
    connect(EDcurexchange, &QLineEdit::editingFinished, this, [this] { EDcurexchange_EditingDone(); });
    POPcuronlinetag->Change = [this] { POPcuronlinetag_Change(); };
    // "None" is there from the start: without an answer from the currency
    // service it is the one way to open a currency's rate for typing.
    fillOnlineTagPopup();
    connect(BBnewcurrency, &QAbstractButton::clicked, this, [this] { BBnewcurrency_Action(); });
    connect(BBdeletecurrency, &QAbstractButton::clicked, this, [this] { BBdeletecurrency_Action(); });
    connect(BBdefaultcurrency, &QAbstractButton::clicked, this, [this] { BBdefaultcurrency_Action(); });
    connect(CHusecurrencies, &QAbstractButton::toggled, this, [this] { CHusecurrencies_Action(); });
    for (int i = 0; i < int(RDupdatefrom.size()); ++i)
        connect(RDupdatefrom[i], &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on)
                RDupdatefrom_Action(i);
        });
    connect(pushbuttonupdate, &QAbstractButton::clicked, this, [this] { pushbuttonupdate_Action(); });
    connect(CHsaveperitem, &QAbstractButton::toggled, this, [this] { CHsaveperitem_Action(); });
    connect(TCPSocket1, &HTTPSocket::PageReceived, this,
            [this](const QUrl&, const UpdateCheck::Reply& reply) { TCPSocket1_PageReceived(reply); });
}

// ---- checks page -------------------------------------------------------------

void WinCompanySettings::EDcurstring_TextChange() {
    storeText(QStringLiteral("CurrencyString"), EDcurstring->text());
}

void WinCompanySettings::EDcursymb_TextChange() {
    storeText(QStringLiteral("CurrencySymbol"), EDcursymb->text());
}

void WinCompanySettings::ListCheckPrintFormats_Change() {
    BevelButton1->setEnabled(ListCheckPrintFormats->ListIndex() >= 0);
}

void WinCompanySettings::EditSelectCheckFormat() {
    const int row = ListCheckPrintFormats->ListIndex();
    if (row < 0)
        return;
    if (hooks().EditCheckFormat)
        hooks().EditCheckFormat(this, ListCheckPrintFormats->CellTag(row, 0).toInt());
}

void WinCompanySettings::ListAccountCheckPF_Open() {
    ListAccountCheckPF->setColumnAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
}

bool WinCompanySettings::ListAccountCheckPF_CellClick(int row, int column, int, int) {
    if (column != 1 || row < 0 || row >= ListAccountCheckPF->ListCount())
        return false;
    ListAccountCheckPF->setListIndex(row);
    ListAccountCheckPF->viewport()->update();
    ContCheck->DeleteAllRows();
    for (int format = 0; format < kFormats; ++format)
        ContCheck->AddRow(Globals::GetCheckPrintFormatName(format), QString());
    // Waits for the choice; ContCheck_Action runs inside the wait.
    ContCheck->Open();
    return true;
}

void WinCompanySettings::ContCheck_Action(const QString& text, const QString&) {
    int format = -1;
    qint64 account = -1;
    const int row = ListAccountCheckPF->ListIndex();
    for (int candidate = 0; candidate < kFormats; ++candidate) {
        if (!sameText(text, Globals::GetCheckPrintFormatName(candidate)))
            continue;
        if (row >= 0) {
            format = candidate;
            account = ListAccountCheckPF->CellTag(row, 0).toLongLong();
        }
        break;
    }
    if (format < 0 || account < 0)
        return;
    // A failed write is rolled back and shown; the row keeps showing what
    // the file still holds.
    if (!CheckFormats::SetCheckPrintFormat(account, format))
        return;
    ListAccountCheckPF->setCellTag(row, 1, format);
    ListAccountCheckPF->setCell(row, 1, Globals::GetCheckPrintFormatName(format));
}

// ---- companion syncing page -------------------------------------------------

void WinCompanySettings::BranSyncing_Action(int) {
    BRNDoEnableBasedonRadios();
    if (IsLoading)
        return;
    // Read after the enabling step: a mode its guard refused is stored as 0.
    for (int mode = 0; mode < int(BranSyncing.size()); ++mode) {
        if (!BranSyncing[mode]->isChecked())
            continue;
        store("BRNSYNCmainmode", mode);
        if (mode == 1)
            store("BRNSYNCdcmode", 0);
        return;
    }
}

void WinCompanySettings::BRANDCmode_Action(int) {
    BRNDoEnableBasedonRadios();
    if (IsLoading)
        return;
    if (BRANDCmode[0]->isChecked())
        store("BRNSYNCdcmode", 0);
    else if (BRANDCmode[1]->isChecked())
        store("BRNSYNCdcmode", 1);
}

void WinCompanySettings::CHBRNconvertDCwhenpaid1_Action() {
    if (IsLoading)
        return;
    Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdoconvertinvoices"), CHBRNconvertDCwhenpaid1->isChecked());
}

void WinCompanySettings::CHBRNconvertDCwhenpaid_Action() {
    if (IsLoading)
        return;
    Globals::SaveCompanySetting(QStringLiteral("BRNSYNCdoconvertdebts"), CHBRNconvertDCwhenpaid->isChecked());
}

void WinCompanySettings::PushButton17_Action() {
    if (AppServices::instance().DoBrannoscopeImport)
        AppServices::instance().DoBrannoscopeImport(QString());
}

void WinCompanySettings::PushButton171_Action() {
    if (AppServices::instance().DoBrannoscopeImport)
        AppServices::instance().DoBrannoscopeImport(QStringLiteral("all"));
}

// ---- currencies page: the list and the currency editor -----------------------

int WinCompanySettings::selectedCurrencyRow() const {
    const int row = LBcurrencies->ListIndex();
    return row < 0 ? -1 : tableRowOf(LBcurrencies->Cell(row, 0));
}

void WinCompanySettings::LBcurrencies_Open() {
    trace("0001334");
    if (LBcurrencies->sorting.numberarray.size() < LBcurrencies->ColumnCount())
        LBcurrencies->sorting.numberarray.resize(LBcurrencies->ColumnCount());
    LBcurrencies->sorting.numberarray[2] = true;
    LBcurrencies->setColumnAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
    LBcurrencies->setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    LBcurrencies->setColumnAlignment(3, Qt::AlignHCenter | Qt::AlignVCenter);
}

void WinCompanySettings::LBcurrencies_Change() {
    trace("0001333");
    CURloadingbottom = true;
    GroupBox15->setEnabled(true);
    const int row = LBcurrencies->ListIndex();
    if (row < 0) {
        EDcurexchange->setText(QString());
        EDcursign->setText(QString());
        POPcuronlinetag->setCurrentIndex(0);
        GroupBox15->setEnabled(false);
        CURloadingbottom = false;
        return;
    }
    const int spot = tableRowOf(LBcurrencies->Cell(row, 0));
    const QStringList currency = ModCurrency::currencies().value(spot);
    EDcursign->setText(currency.value(1));
    EDcurexchange->setText(shownRate(currency.value(3)));
    rateTaken_.start(currency.value(3));
    const QString tag = currency.value(2);
    if (tag.isEmpty() || sameText(tag, QStringLiteral("None"))) {
        POPcuronlinetag->setCurrentIndex(0);
    } else {
        // A tag the pop-up does not list (the service has not answered, or
        // does not know it) shows no row: another currency's choice would
        // be shown as this one's, and choosing "None" would change nothing.
        int shown = -1;
        for (int i = 0; i < POPcuronlinetag->count(); ++i) {
            if (sameText(POPcuronlinetag->itemData(i).toString(), tag)) {
                shown = i;
                break;
            }
        }
        POPcuronlinetag->setCurrentIndex(shown);
    }
    // The rate of a currency the service prices as the default is always 1:
    // it is not typed.
    const QString shownTag = LBcurrencies->Cell(row, 3);
    const bool locked = !sameText(shownTag, L(QStringLiteral("None"))) && sameText(shownTag, defaultCurrencyTag());
    if (locked)
        EDcurexchange->setText(QString());
    EDcurexchange->setEnabled(!locked);
    CURloadingbottom = false;
}

void WinCompanySettings::loadcurrencylistbox() {
    const int selected = LBcurrencies->ListIndex();
    // The rebuild raises no change of its own; the selection is applied
    // once it stands.
    std::function<void()> change = std::exchange(LBcurrencies->Change, nullptr);
    LBcurrencies->DeleteAllRows();
    const QString defaultId = ModCurrency::defaultcurrency();
    const QList<QStringList> rows = ModCurrency::currencies();
    for (const QStringList& currency : rows) {
        const QString tag = currency.value(2);
        LBcurrencies->AddRow(QStringList{currency.value(0), currency.value(1), shownRate(currency.value(3)),
                                         tag.isEmpty() ? L(QStringLiteral("None")) : tag});
        if (sameText(currency.value(0), defaultId))
            for (int column = 1; column <= 3; ++column)
                LBcurrencies->rows().setCellBold(LBcurrencies->LastIndex(), column, true);
    }
    LBcurrencies->rows().flushPendingRows();
    const bool reselected = selected >= 0 && selected < LBcurrencies->ListCount();
    if (reselected)
        LBcurrencies->setListIndex(selected);
    LBcurrencies->Change = std::move(change);
    // A typed sign or rate keeps its field as typed; any other rebuild
    // shows the currency again.
    if (selected >= 0 && !(reselected && keepTypedCurrencyText_))
        LBcurrencies_Change();
    STcurintag->setText(QStringLiteral("in ") +
                        ModCurrency::getcurrencydescriptivestring(ModCurrency::defaultcurrency()));
}

void WinCompanySettings::rebuildCurrencyListKeepingTypedText() {
    keepTypedCurrencyText_ = true;
    loadcurrencylistbox();
    keepTypedCurrencyText_ = false;
}

void WinCompanySettings::EDcursign_TextChange() {
    trace("0001331");
    if (CURloadingbottom)
        return;
    const int spot = selectedCurrencyRow();
    if (spot < 0)
        return;
    setCurrencyCell(spot, 1, EDcursign->text());
    rebuildCurrencyListKeepingTypedText();
    currencysaver();
}

void WinCompanySettings::EDcurexchange_TextChange() {
    trace("0001332");
    if (CURloadingbottom)
        return;
    const int spot = selectedCurrencyRow();
    // Taken while typed once it reads wholly as a rate; anything else keeps
    // the rate the currency has (refused, and put back, when the field is
    // left).
    const LocaleNumber::AmountReading rate = CurrencyEdits::typedRate(EDcurexchange->text());
    if (spot < 0 || !rate.ok())
        return;
    if (!ModCurrency::setcurrencyrate(spot, rate.value))
        return;
    rebuildCurrencyListKeepingTypedText();
    currencysaver();
}

void WinCompanySettings::EDcurexchange_EditingDone() {
    const int spot = selectedCurrencyRow();
    if (CURloadingbottom || spot < 0 || !EDcurexchange->isEnabled())
        return;
    const QString typed = EDcurexchange->text();
    const LocaleNumber::AmountReading rate = CurrencyEdits::typedRate(typed);
    // A rate shown as it is stored was not typed, whatever it reads as (an
    // older file's rate below the bounds shows as ".00").
    bool refused = false;
    if (!rate.ok() && typed != shownRate(rateTaken_.held())) {
        // The rate held on entering stays, not one taken on the way (".9"
        // of ".92" erased, "1" of "1,5"); nothing typed is no rate, and
        // says nothing.
        refused = !typed.trimmed().isEmpty();
        const QString kept = rateTaken_.held();
        if (!kept.isEmpty() && ModCurrency::currencies().value(spot).value(3) != kept) {
            setCurrencyCell(spot, 3, kept);
            rebuildCurrencyListKeepingTypedText();
            currencysaver();
        }
    }
    rateTaken_.start(ModCurrency::currencies().value(spot).value(3));
    // A text shown already is left as it is: the message about a refusal
    // takes the field's focus, which ends the edit a second time, and
    // setting the text again there would drop the kept rate's selection.
    const QString shown = shownRate(ModCurrency::currencies().value(spot).value(3));
    if (EDcurexchange->text() != shown) {
        CURloadingbottom = true;
        EDcurexchange->setText(shown);
        CURloadingbottom = false;
    }
    if (!refused)
        return;
    // The click that left the rate (another section, another window) does
    // nothing: the rate's page stays, its window in front, until the message
    // is answered.
    RefusalHold::refused(EDcurexchange);
    CurrencyEdits::tellRateRefused(rate, typed);
    // However the field was left and the message answered, the keys come
    // back to it with the kept rate selected: the next ones replace it.
    TypingFocus::moveInto(EDcurexchange);
}

void WinCompanySettings::POPcuronlinetag_Change() {
    trace("0001335");
    if (CURloadingbottom)
        return;
    const int chosen = POPcuronlinetag->currentIndex();
    const int row = LBcurrencies->ListIndex();
    // A refill or no currency to give the tag to: nothing is stored.
    if (chosen < 0 || row < 0)
        return;
    const QString id = LBcurrencies->Cell(row, 0);
    if (chosen == 0 && sameText(id, ModCurrency::defaultcurrency()))
        RDupdatefrom[2]->setChecked(true);
    const QString tag = chosen == 0 ? L(QStringLiteral("None")) : POPcuronlinetag->itemData(chosen).toString();
    setCurrencyCell(tableRowOf(id), 2, tag);
    loadcurrencylistbox();
    getexchangenames();
    currencysaver();
}

void WinCompanySettings::BBnewcurrency_Action() {
    trace("0001327");
    QList<QStringList> rows = ModCurrency::currencies();
    rows.append(CurrencyEdits::newCurrencyRow(CurrencyEdits::newCurrencyId(rows)));
    ModCurrency::setcurrencies(rows);
    loadcurrencylistbox();
    currencysaver();
}

void WinCompanySettings::BBdeletecurrency_Action() {
    trace("0001328");
    const int row = LBcurrencies->ListIndex();
    if (row < 0 || LBcurrencies->ListCount() <= 1)
        return;
    QList<QStringList> rows = ModCurrency::currencies();
    const int spot = tableRowOf(LBcurrencies->Cell(row, 0));
    if (spot < 0 || spot >= rows.size() || rows.size() <= 1)
        return;
    rows.removeAt(spot);
    ModCurrency::setcurrencies(rows);
    // The default gone, the first remaining currency takes its place.
    bool defaultLeft = false;
    for (const QStringList& currency : rows)
        defaultLeft = defaultLeft || sameText(currency.value(0), ModCurrency::defaultcurrency());
    if (!defaultLeft)
        ModCurrency::setdefaultcurrency(rows.first().value(0));
    {
        std::function<void()> change = std::exchange(LBcurrencies->Change, nullptr);
        LBcurrencies->RemoveRow(row);
        LBcurrencies->setListIndex(-1);
        LBcurrencies->Change = std::move(change);
    }
    LBcurrencies_Change();
    getexchangenames();
    currencysaver();
}

void WinCompanySettings::BBdefaultcurrency_Action() {
    trace("0001329");
    const int row = LBcurrencies->ListIndex();
    if (row < 0)
        return;
    ModCurrency::setdefaultcurrency(LBcurrencies->Cell(row, 0));
    currencysaver();
    loadcurrencylistbox();
    getexchangenames();
}

// ---- currencies page: options and rate updates --------------------------------

void WinCompanySettings::CHusecurrencies_Action() {
    trace("0001330");
    const bool on = CHusecurrencies->isChecked();
    if (!CURloadingbottom) {
        ModCurrency::setenablecurrencies(on);
        currencysaver();
    }
    stcuredescription1->setText(
        on ? L(QStringLiteral("Currencies can be entered and used and amounts will be converted with exchange rates."))
           : L(QStringLiteral(
                 "Currencies can be entered and used but amounts will not be converted with exchange rates.")));
}

void WinCompanySettings::RDupdatefrom_Action(int index) {
    trace("0001330");
    // Taken at the start: clearing the selection below refills the currency
    // editor, which sets and clears the flag on its own.
    const bool loading = CURloadingbottom;
    static const char* const texts[] = {
        "Tallymoor will occasionally grab exchange rates from the Internet.",
        "Tallymoor will grab exchange rates from Brannoscope whenever you sync between the two applications. "
        "Tallymoor will also grab all currencies and currency ID numbers to allow you to keep the same currencies "
        "for items synced between the applications.",
        "You will need to manually update any currencies and any exchange."};
    if (index < 0 || index > 2)
        return;
    stcuredescription->setText(L(QString::fromLatin1(texts[index])));
    const bool fromCompanion = index == 1;
    if (fromCompanion) {
        LBcurrencies->setEnabled(false);
        GroupBox15->setEnabled(false);
        if (LBcurrencies->ListIndex() >= 0)
            LBcurrencies->setListIndex(-1);
    } else {
        LBcurrencies->setEnabled(true);
    }
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{BBnewcurrency, BBdeletecurrency, BBdefaultcurrency})
        b->setEnabled(!fromCompanion);
    pushbuttonupdate->setVisible(index != 2);
    CURloadingbottom = loading;
    if (loading)
        return;
    ModCurrency::setupdatecurrenciesfrom(index);
    currencysaver();
    if (index == 0)
        getexchangenames();
}

void WinCompanySettings::pushbuttonupdate_Action() {
    if (RunState::instance().ISLOCKED) {
        Ui::service().beep();
        return;
    }
    if (RDupdatefrom[0]->isChecked()) {
        loadnewcurrencies();
    } else if (RDupdatefrom[1]->isChecked()) {
        if (CompanionLink* link = Globals::ConnectedOrNewLink())
            link->DoConnect(QStringLiteral("01-CURRENCIES"), true);
    }
}

void WinCompanySettings::CHsaveperitem_Action() {
    trace("0001330");
    if (CURloadingbottom)
        return;
    ModCurrency::setuseindividualexchangerates(CHsaveperitem->isChecked());
    currencysaver();
}

void WinCompanySettings::TCPSocket1_PageReceived(const UpdateCheck::Reply& reply) {
    trace("0001339");
    // An error page, a failed or an oversized reply is no list of
    // currencies: the pop-up and every rate stay as they are.
    if (!CurrencyService::usable(reply)) {
        if (const QString why = CurrencyService::refusal(reply); !why.isEmpty())
            Ui::service().message(why);
        return;
    }
    ModCurrency::parsepageintocurrencies(reply.content);
    fillOnlineTagPopup();
    ModCurrency::updateallexchangerates();
    loadcurrencylistbox();
}

void WinCompanySettings::fillOnlineTagPopup() {
    // Emptying and filling must not store a tag into the selected currency
    // (nor switch the default's source to none).
    const QSignalBlocker block(POPcuronlinetag);
    POPcuronlinetag->clear();
    POPcuronlinetag->addItem(L(QStringLiteral("None")));
    POPcuronlinetag->insertSeparator(POPcuronlinetag->count());
    for (const QStringList& online : ModCurrency::onlinecurrencydata())
        POPcuronlinetag->addItem(online.value(1) + QStringLiteral(" (") + online.value(0) + QStringLiteral(")"),
                                 online.value(1));
    POPcuronlinetag->setCurrentIndex(-1);
}

void WinCompanySettings::getexchangenames() {
    CurrencyService::send()(*TCPSocket1, CurrencyService::requestUrl(defaultCurrencyTag()));
}

void WinCompanySettings::currencysaver() {
    ModCurrency::savecurrenciestodb();
}
