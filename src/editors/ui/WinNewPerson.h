#pragma once

#include "controls/CommandRouter.h"
#include "base/EditorOpeners.h"
#include "editors/PersonEditing.h"

#include <QWidget>

class B11ComboBox;
class LocalizedPushButton;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QTextEdit;
class SelectAllEditField;
class alternatelistbox;

// The window in which one person is created or changed, with the person's
// transactions on its last tab. A plain window (its title is never looked
// up), made anew for every opening and deleted when it closes. It has no
// close box: a close from the window manager, Esc and Cancel all discard the
// edits without a question.
class WinNewPerson : public QWidget, public EditorOpeners::PersonEditor, public CommandTarget {
    Q_OBJECT
public:
    explicit WinNewPerson(QWidget* parent = nullptr);

    QTabWidget* TabPanel1 = nullptr;
    // Contact
    QComboBox* PopupMenu1 = nullptr;
    B11ComboBox* CombCompany = nullptr;
    SelectAllEditField* clientfirstnamefield = nullptr;
    SelectAllEditField* clientlastnamefield = nullptr;
    SelectAllEditField* titlefield = nullptr;
    SelectAllEditField* emailfield = nullptr;
    SelectAllEditField* addressonefield = nullptr;
    SelectAllEditField* addresstwofield = nullptr;
    SelectAllEditField* cityfield = nullptr;
    SelectAllEditField* statefield = nullptr;
    SelectAllEditField* zipfield = nullptr;
    SelectAllEditField* countryfield = nullptr;
    SelectAllEditField* workphonefield = nullptr;
    SelectAllEditField* homephonefield = nullptr;
    SelectAllEditField* mobilephonefield = nullptr;
    SelectAllEditField* faxfield = nullptr;
    // Billing (no security code: one is never kept)
    B11ComboBox* combcardtype = nullptr;
    SelectAllEditField* cardnumberfield = nullptr;
    SelectAllEditField* expfield = nullptr;
    QTextEdit* otheronefield = nullptr;
    QTextEdit* othertwofield = nullptr;
    // Notes
    QPlainTextEdit* notesfield = nullptr;
    // Transactions
    alternatelistbox* ListBox1 = nullptr;
    LocalizedPushButton* PushButton1 = nullptr;  // OK
    LocalizedPushButton* PushButton2 = nullptr;  // Cancel

    void ListBox1_Open();
    void ListBox1_DoubleClick();
    void PushButton1_Action();
    void PushButton2_Action() { close(); }
    bool Event_KeyDown(int key);
    void Event_Activate() { irfloadtransactions(); }
    // Prints the Transactions list: true after the empty-list message, the
    // message that the list could not be read or a failure that stopped the
    // printout, false after printing or a cancel.
    bool _FilePrint_Action();
    void loadblankperson() override;
    void loadinperson() override;
    // False when nothing was saved (the editor stays open with its input).
    bool DoSave();
    void irfloadtransactions();
    // The last load of the Transactions list could not read it: the list is
    // empty, but it is no list of a person without transactions.
    bool TransactionsUnread = false;

    // The fields as a save writes them (before the company rule).
    PersonEditing::Fields fields() const;

    bool handlesMenuCommand(const QString& name) const override;
    bool runMenuCommand(const QString& name) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showFields(const PersonEditing::Loaded& loaded);
    void reloadPeopleList();
};
