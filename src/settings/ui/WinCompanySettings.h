#pragma once

#include "base/CompanySetupLists.h"
#include "controls/ui/LocalizedWindow.h"
#include "settings/TakenWhileTyping.h"

#include <QVector>

#include <array>
#include <functional>

class alternatelistbox;
class LBmainwin;
class LocalizedBevelButton;
class LocalizedCheckBox;
class LocalizedGroupBox;
class LocalizedPopupMenu;
class LocalizedPushButton;
class LocalizedRadioButton;
class LocalizedStaticText;
class NewContMenu;
class HTTPSocket;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QWidget;
class SelectAllEditField;
class QUrl;
namespace UpdateCheck {
struct Reply;
}

// The company settings window and, with IsCreation set, the new-company
// setup assistant: a page list at the left and eleven pages. Every settings
// control stores its setting as it changes; IsLoading keeps the window's own
// filling from storing anything. One shared instance, destroyed on close.
class WinCompanySettings : public LocalizedWindow, public CompanySetupLists {
    Q_OBJECT
public:
    ~WinCompanySettings() override;
    // The shared window, made (and opened) when none is open.
    static WinCompanySettings* instance();
    // The open window, or none; for callers that must not make one.
    static WinCompanySettings* existing();

    // Settings mode, prepared afresh, shown in front, on a row of its list.
    static void showSettings(int row = 0);
    // Fills the application's seams this window answers.
    static void installHooks();
    // Fills hooks() with the setup assistant (installHooks does it too).
    static void installAssistant();
    // Fills hooks() and the companion link's reloads with the checks,
    // companion syncing and currencies pages (installHooks does it too).
    static void installPages();

    bool IsLoading = false;
    bool IsCreation = false;
    bool IsFinished = false;
    // The last IRFloadall could not read the stored settings: no control
    // shows them, and the window is not shown.
    bool SettingsUnread = false;
    bool CURloadingbottom = false;

    // What the setup assistant and the other settings pages add to this
    // window. Each is called with the window; an empty one does nothing
    // (CheckForClose: closes without asking).
    struct Hooks {
        std::function<void(WinCompanySettings&)> LoadPresetList;
        std::function<void(WinCompanySettings&)> LoadCheckTypes;
        std::function<void(WinCompanySettings&)> loadnewcurrencies;
        std::function<void(WinCompanySettings&)> BRNDoEnableBasedonRadios;
        std::function<void(WinCompanySettings&)> PopupMenu2_Change;
        std::function<void(WinCompanySettings&)> PopupMenu3_Change;
        // The assistant's part of DoCreationSetup, after its row 0 is chosen.
        std::function<void(WinCompanySettings&)> AssistantSetup;
        std::function<void(WinCompanySettings&)> IRFloadaccounts;
        std::function<void(WinCompanySettings&)> CheckSetupBasicDorivori;
        std::function<bool(WinCompanySettings&)> CheckForClose;
        // Globals.EditCheckFormat: the check format window as a sheet.
        std::function<void(QWidget* parent, int format)> EditCheckFormat;
    };
    static Hooks& hooks();

    // ---- own operations
    void Event_Open();
    // True keeps the window open.
    bool Event_CancelClose(bool quitting);
    void DoCreationSetup();
    void IRFloadall();
    void LoadPresetList();
    void LoadCheckTypes();
    void loadnewcurrencies();
    void BRNDoEnableBasedonRadios();
    Q_INVOKABLE void IRFloadaccounts() override;
    Q_INVOKABLE void IRFloadPeople() override;
    Q_INVOKABLE void IRFloadtransactionAmount() override;
    void CheckSetupBasicDorivori();
    bool CheckForClose();
    double MyscalingFactor() const;
    void Canvas1_Paint(QPainter& g, int width, int height);

    // ---- the setup assistant
    // DoCreationSetup, then the window modally; true once it has closed
    // (the window is gone by then).
    bool ShowModal();
    void DoAddPresetList();
    void PushButton1_Action();  // Next / Finish
    void PushButton2_Action();  // Previous
    void PushButton3_Action();  // Leave Setup Assistant
    void PushButton4_Action();  // accounts: Import From File...
    void PushButton5_Action();  // Create New Account...
    void PushButton7_Action();  // people: Import From File...
    void PushButton8_Action();  // Create New Person...
    void PushButton9_Action();  // Import People From Address Book...
    void PushButton10_Action();  // Import Transactions From File...
    void PushButton11_Action();  // Edit Historical Data...
    void PushButton18_Action();  // Generate Sample Data...
    // The companion requests of PushButton14, 15 and 16.
    void CompanionButton_Action(const QString& request);
    void ListDorivori_DoubleClick();
    void ListPeople_DoubleClick();
    // Enables each hand-off button whose service exists.
    void EnableAssistantButtons();

    // ---- page list
    void ListBox8_Change();

    // ---- company information page
    void EDcompanyname_TextChange();
    void EDlglname_GotFocus();
    void EDlglname_TextChange();
    void EDtaxid_TextChange();
    void EDemail_TextChange();
    void EDaddress_TextChange();
    void ARAPradio_Action(int index);
    void StaticText38_MouseDown();
    void PushButton19_Action();

    // ---- dates page
    void PopTYstart_Change();
    void PopFYStart_Change();

    // ---- checks page
    void EDcurstring_TextChange();
    void EDcursymb_TextChange();
    void ListCheckPrintFormats_Change();
    void EditSelectCheckFormat();
    void ListAccountCheckPF_Open();
    // True: the click opened the format menu (and the menu has closed).
    bool ListAccountCheckPF_CellClick(int row, int column, int x, int y);
    void ContCheck_Action(const QString& text, const QString& tag);

    // ---- companion syncing page
    void BranSyncing_Action(int index);
    void BRANDCmode_Action(int index);
    void CHBRNconvertDCwhenpaid1_Action();
    void CHBRNconvertDCwhenpaid_Action();
    void PushButton17_Action();   // Import New
    void PushButton171_Action();  // Import All

    // ---- currencies page
    void LBcurrencies_Open();
    void LBcurrencies_Change();
    void EDcursign_TextChange();
    void EDcurexchange_TextChange();
    // Editing the rate ended: the field shows the stored rate again.
    void EDcurexchange_EditingDone();
    void POPcuronlinetag_Change();
    void BBnewcurrency_Action();
    void BBdeletecurrency_Action();
    void BBdefaultcurrency_Action();
    void CHusecurrencies_Action();
    void RDupdatefrom_Action(int index);
    void pushbuttonupdate_Action();
    void CHsaveperitem_Action();
    void TCPSocket1_PageReceived(const UpdateCheck::Reply& reply);
    void loadcurrencylistbox();
    void getexchangenames();
    // "None", a separator, then the currencies of the service's last answer.
    void fillOnlineTagPopup();
    void currencysaver();

    // ---- the window itself
    alternatelistbox* ListBox8 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QFrame* Separator1 = nullptr;
    QPushButton* PushButton3 = nullptr;
    LocalizedPushButton* PushButton2 = nullptr;
    LocalizedPushButton* PushButton1 = nullptr;
    HTTPSocket* TCPSocket1 = nullptr;
    NewContMenu* ContCheck = nullptr;
    std::array<LocalizedRadioButton*, 2> BRANDCmode{};
    QButtonGroup* BRANDCmodeGroup = nullptr;
    LocalizedCheckBox* CHBRNconvertDCwhenpaid = nullptr;

    // ---- page 0: company information
    SelectAllEditField* EDcompanyname = nullptr;
    SelectAllEditField* EDtaxid = nullptr;
    SelectAllEditField* EDlglname = nullptr;
    SelectAllEditField* EDemail = nullptr;
    QLabel* StaticText15 = nullptr;
    QPlainTextEdit* EDaddress = nullptr;
    LocalizedPushButton* PushButton19 = nullptr;
    std::array<QRadioButton*, 2> ARAPradio{};
    QButtonGroup* ARAPradioGroup = nullptr;
    QLabel* StaticText38 = nullptr;
    QLabel* ARAPEXP = nullptr;

    // ---- page 1: dates
    LocalizedPopupMenu* PopFYStart = nullptr;
    LocalizedPopupMenu* PopTYstart = nullptr;

    // ---- page 2: welcome
    QWidget* Canvas1 = nullptr;
    QLabel* StaticText5 = nullptr;

    // ---- page 3: checks
    SelectAllEditField* EDcurstring = nullptr;
    SelectAllEditField* EDcursymb = nullptr;
    alternatelistbox* ListCheckPrintFormats = nullptr;
    QToolButton* BevelButton1 = nullptr;
    alternatelistbox* ListAccountCheckPF = nullptr;

    // ---- page 4: intro
    QPushButton* PushButton18 = nullptr;

    // ---- page 5: accounts
    LBmainwin* ListDorivori = nullptr;
    QComboBox* PopupMenu1 = nullptr;
    QPushButton* PushButton6 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton14 = nullptr;

    // ---- page 6: people
    alternatelistbox* ListPeople = nullptr;
    QPushButton* PushButton9 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton15 = nullptr;
    QPushButton* PushButton16 = nullptr;

    // ---- page 7: transactions
    QLabel* STtransactionstotal = nullptr;
    QPushButton* PushButton10 = nullptr;
    QPushButton* PushButton11 = nullptr;

    // ---- page 8: tutorial
    QLabel* StaticText40 = nullptr;
    QLabel* StaticText44 = nullptr;

    // ---- page 9: companion syncing
    QComboBox* PopupMenu2 = nullptr;
    QComboBox* PopupMenu3 = nullptr;
    std::array<LocalizedRadioButton*, 4> BranSyncing{};
    QButtonGroup* BranSyncingGroup = nullptr;
    LocalizedCheckBox* CHBRNconvertDCwhenpaid1 = nullptr;
    QLabel* StaticText55 = nullptr;
    LocalizedPushButton* PushButton17 = nullptr;
    LocalizedPushButton* PushButton171 = nullptr;

    // ---- page 10: currencies
    LocalizedCheckBox* CHusecurrencies = nullptr;
    QLabel* stcuredescription1 = nullptr;
    std::array<LocalizedRadioButton*, 3> RDupdatefrom{};
    QButtonGroup* RDupdatefromGroup = nullptr;
    LocalizedPushButton* pushbuttonupdate = nullptr;
    QLabel* stcuredescription = nullptr;
    alternatelistbox* LBcurrencies = nullptr;
    LocalizedBevelButton* BBdefaultcurrency = nullptr;
    QToolButton* BBdeletecurrency = nullptr;
    QToolButton* BBnewcurrency = nullptr;
    LocalizedGroupBox* GroupBox15 = nullptr;
    SelectAllEditField* EDcursign = nullptr;
    SelectAllEditField* EDcurexchange = nullptr;
    LocalizedStaticText* STcurintag = nullptr;
    LocalizedPopupMenu* POPcuronlinetag = nullptr;
    LocalizedCheckBox* CHsaveperitem = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WinCompanySettings();
    void Layout();
    void CreateControls();
    void createWindowControls();
    void createCompanyPage();
    void createDatesPage();
    void createWelcomePage();
    void createChecksPage();
    void createIntroPage();
    void createAccountsPage();
    void createPeoplePage();
    void createTransactionsPage();
    void createTutorialPage();
    void createCompanionPage();
    void createCurrenciesPage();
    void fillPageList(bool creation);
    // Lists the accounts of the type and selects the stored one; with none
    // stored the first becomes the stored default.
    void fillAccountPopup(QComboBox* popup, int type, qint64 stored);
    void restoreFiscalMonth();
    void storeText(const QString& setting, const QString& text);
    void connectAssistant();
    void connectPages();
    int selectedCurrencyRow() const;
    void rebuildCurrencyListKeepingTypedText();
    // Set while a typed sign or rate rebuilds the list: the field being
    // typed in keeps its text and caret.
    bool keepTypedCurrencyText_ = false;
    // The selected currency's stored rates, from when its field was last
    // filled or left and as they were taken while typed: what a refused
    // rate gives way to.
    TakenWhileTyping rateTaken_;
    // Set while the click that focused the empty legal-name field and filled
    // it is still going: that click leaves the filled name selected.
    bool legalNameFillClick_ = false;
    void importFileFrom(int page);
    void raiseSampleWindowsLater(const QList<QWidget*>& before);
};
