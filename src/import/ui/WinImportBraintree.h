#pragma once

#include "import/BraintreeStatement.h"

#include <QWidget>

#include <array>

class PaymentAccountsPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class alternatelistbox;

// The Braintree statement import: paste the deposit lines and prune the
// records they make, then give the year and the accounts and write. A plain
// window; one shared instance, destroyed on close.
class WinImportBraintree : public QWidget {
    Q_OBJECT
public:
    explicit WinImportBraintree(QWidget* parent = nullptr);

    static WinImportBraintree* shared();  // the open window, or null
    // Brings the open window forward unchanged, or makes a new one.
    static WinImportBraintree* showShared();

    std::array<bool, 3>& statusesokay();  // kept by the accounts panel

    // ---- controls
    QStackedWidget* PagePanel1;
    QPushButton* PushButton1;  // Continue
    QLabel* Label2;
    QPlainTextEdit* TextArea1;
    QLineEdit* TextField1;  // the record length
    QWidget* UpDownArrows1;
    QToolButton* UpArrow;
    QToolButton* DownArrow;
    alternatelistbox* Listbox1;
    QPushButton* PushButton2;  // Remove Row
    QLabel* Label1;
    QLineEdit* TXYear;
    PaymentAccountsPanel* accountsPanel;
    QComboBox* CombPPAccount;
    QComboBox* CombINCaccount;
    QComboBox* CombFeesAccount;

    // ---- events
    void PushButton1_Action();
    void TextArea1_TextChange() { LoadListFromText(); }
    void TextField1_TextChange() { LoadListFromText(); }
    void TXYear_Open();
    bool Listbox1_KeyDown(const QString& key);
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void PushButton2_Action() { removeSelectedRows(); }

    // ---- methods
    static QString CleanThis(const QString& line) { return BraintreeStatement::CleanThis(line); }
    void loadaccounts();
    bool updatestatusicons(bool showMessages);
    bool doimport();
    void LoadListFromText();

    QVector<QStringList> previewRows() const;

private:
    void removeSelectedRows();
};
