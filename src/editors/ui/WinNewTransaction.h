#pragma once

#include "controls/CommandRouter.h"
#include "base/EditorOpeners.h"
#include "controls/ui/LocalizedWindow.h"
#include "editors/TransactionEditorLoad.h"

#include <QImage>
#include <QLabel>
#include <QList>

#include <functional>
#include <optional>

class B11ComboBox;
class CanvCalendarOpener;
class LBSplitEditor;
class LocalizedPushButton;
class QComboBox;
class QMimeData;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class SPLTcomboeditor;
class SPLTtexteditor;
class SelectAllEditField;
class moneyfield;

// The transaction editor's picture well: shows the thumbnail, takes dropped
// picture files and pictures, and reports presses.
class TransactionImageWell : public QLabel {
public:
    explicit TransactionImageWell(QWidget* parent = nullptr);
    std::function<void(const QMimeData*)> DropObject;
    std::function<bool(int x, int y)> MouseDown;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The window in which one transaction, plain or split, is entered or
// changed as a whole: To account, date, currency and rate, split lines,
// notes and a picture. A new window is made for every opening and deleted
// when it closes.
class WinNewTransaction : public LocalizedWindow, public EditorOpeners::TransactionEditor, public CommandTarget {
    Q_OBJECT
public:
    explicit WinNewTransaction(QWidget* parent = nullptr);
    ~WinNewTransaction() override;

    static constexpr int kWidth = 672;
    static constexpr int kHeight = 455;

    // What the window calls outside itself. DoSave is the save sequence;
    // without one nothing is saved and the buttons that need it stop.
    struct Seams {
        std::function<bool(WinNewTransaction&, bool)> DoSave;
        std::function<void(qint64 transactionID)> PrintCheckForTransaction;
        // The main screen's size; the primary screen's unless a test fakes one.
        std::function<QSize()> mainScreenSize;
    };
    static Seams& seams();
    // Connects the check printing of the application.
    static void install();

    // ---- controls
    QWidget* Content = nullptr;  // the window's area below the menu bar
    QTabWidget* TabPanel1 = nullptr;
    SelectAllEditField* DateField = nullptr;
    LBSplitEditor* ListBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText8 = nullptr;
    CanvCalendarOpener* CanvCalendarOpener1 = nullptr;
    B11ComboBox* CombAccountTo = nullptr;
    QComboBox* PopCurrency = nullptr;
    moneyfield* EDexchangerate = nullptr;
    QTextEdit* EDnotes = nullptr;
    TransactionImageWell* ImageWell1 = nullptr;
    QToolButton* BevelButton1 = nullptr;
    QToolButton* BevelButton2 = nullptr;
    QToolButton* BevelButton3 = nullptr;
    LocalizedPushButton* PushButton1 = nullptr;
    LocalizedPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    SPLTcomboeditor* SPLCOMB = nullptr;
    SPLTtexteditor* SPLTEXT = nullptr;

    // ---- state (TransIDHere, LoadedTransaction, AccountToID and
    // LoadedAccount come with the opener's interface)
    QList<qint64> DeletedTransactions;
    int buttonmodes = 0;
    QImage TempImage;
    // The stored bytes of a picture loaded unchanged, so that saving it
    // again stores them as they are; empty once the picture changes.
    QByteArray TempImageData;
    bool boolloading = false;
    bool fillingAccountTo_ = false;  // the To list is being filled, not chosen from
    // A stored transaction's accounts, currency and rate as loaded, and the
    // currency a change of the To account moved it to: the accounts chosen
    // back give the transaction its own currency and rate again.
    struct LoadedMoney {
        qint64 to = 0;
        QVector<qint64> lines;
        QString currency;
        QString rate;
    };
    std::optional<LoadedMoney> loadedMoney_;
    QString currencyMovedTo_;
    // The accounts the lines name, in their order.
    QVector<qint64> lineAccounts() const;
    qint64 PreviousFiscalYear = 0;
    QList<qint64> accountnumberstoupdatebalances;

    // ---- loading
    void loadblanktransaction(bool keep) override;
    void loadintransaction() override;
    void LoadAccountToMenu(qint64 account) override;
    void AddLine(const TransactionEditorLoad::Line& line);

    // ---- services of the window
    bool DoSave(bool unused);
    void ClearAllFields(bool keepDate);
    void loadcurrencies(const QString& currencyID);
    void GetOpenMyImageFile(const QMimeData* dropped);
    QImage GetThumbnailForProduct(const QImage& picture) const;
    void ViewLargerImage();
    void ShowDorivorItring();
    void DoCloseAndPosSave();

    // ---- saving (TransactionSaveSteps.cpp)
    // Selects the To row whose name is the typed text (case ignored), or
    // offers to create the account; false when the save must stop.
    bool checkaccountforto();
    // Drops the untouched blank lines, then tests the account of every line
    // (row -1) or of one line against the To account.
    bool ClearBlanksAndCheckDorivori(int row);
    // The account the save books to: the selected To row's tag, -1 for none.
    qint64 chosenAccountTo() const;

    // ---- handlers
    void TabPanel1_Change();
    void DateField_GotFocus();
    bool CombAccountTo_MouseDown();
    bool CombAccountTo_KeyDown(const QString& key);
    void PopCurrency_GotFocus();
    void PopCurrency_Change();
    void CombAccountTo_Change();
    bool CanvCalendarOpener1_MouseDown();
    bool ImageWell1_MouseDown();
    void ImageWell1_DropObject(const QMimeData* dropped);
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    void ListBox1_Open();
    void ListBox1_DeletedRow(qint64 id);
    void ListBox1_TellingToGoToDateInputs();

    // ---- window events
    void Event_Open();
    void Event_Resizing();
    bool Event_KeyDown(const QString& key);
    bool _FilePrintSelectedTransactionasCheck_Action();

    // ---- menus: the window handles the check printing command only
    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;
    void enableMenuItems(MenuBar1& bar) override;
    // Whether the print command may run now.
    bool canPrintSelectedLine() const;

protected:
    void raiseOpen() override;
    bool raiseKeyDown(const QString& key) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void walk(const QString& direction);
    void makeDefault(QPushButton* button);
    void showPicture(const QImage& picture);
    bool closingThroughRoutine_ = false;
};
