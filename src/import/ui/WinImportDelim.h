#pragma once

#include "controls/ui/LocalizedWindow.h"
#include "import/DelimitedImport.h"

#include <QPointer>
#include <QStringList>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QStackedWidget;
class QTimer;
class LocalizedCheckBox;
class LocalizedGroupBox;
class LocalizedPopupMenu;
class LocalizedPushButton;
class LocalizedStaticText;
class SelectAllEditField;
class alternatelistbox;

// The three-step import of accounts, transactions or people from delimited
// text: the file and its kind, how its lines split, what each column holds.
// One shared instance; closing it (Cancel, a finished import, or the window
// manager's close) ends it.
class WinImportDelim : public LocalizedWindow {
    Q_OBJECT
public:
    // The open instance, or a new one, opened but not yet shown.
    static WinImportDelim* shared();
    static WinImportDelim* openInstance();  // null when none is open
    // The menu commands: shown (or brought forward) with the kind chosen.
    static void showForKind(int kind);
    // The setup assistant's buttons: shown with the file handed over.
    static void showForFile(int kind, const QString& file, bool fromCompanySetup);
    static void install();

    static constexpr int kWidth = 605;
    static constexpr int kHeight = 442;

    // ---- controls
    QStackedWidget* PagePanel1 = nullptr;
    LocalizedPushButton* PushButton1 = nullptr;  // Next, Import on step 3
    LocalizedPushButton* PushButton2 = nullptr;  // Back
    LocalizedPushButton* PushButton3 = nullptr;  // Choose File
    LocalizedPushButton* PushButton4 = nullptr;  // Cancel
    QLabel* StatusText = nullptr;
    LocalizedStaticText* StaticText1 = nullptr;
    LocalizedStaticText* StaticText2 = nullptr;
    LocalizedStaticText* StaticText3 = nullptr;
    LocalizedPopupMenu* PopupMenu1 = nullptr;
    LocalizedStaticText* stcur = nullptr;
    LocalizedPopupMenu* PopCurrency = nullptr;
    QLineEdit* EDexchangerate = nullptr;
    LocalizedGroupBox* GroupBox1 = nullptr;
    LocalizedCheckBox* delimitercheckbox[5] = {};
    SelectAllEditField* EditField2 = nullptr;
    LocalizedStaticText* StaticText5 = nullptr;
    SelectAllEditField* EditField1 = nullptr;
    QLabel* StaticText6 = nullptr;
    QComboBox* PopupMenu3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    alternatelistbox* ListBox2 = nullptr;
    LocalizedStaticText* StaticText8 = nullptr;
    QLabel* StaticText7 = nullptr;
    QComboBox* PopupMenu4 = nullptr;
    LocalizedCheckBox* CheckBox2 = nullptr;
    alternatelistbox* ListBox3 = nullptr;

    // ---- properties
    QString filefor;
    QString filestring;
    QString linebreak;
    ModDataDoers::TextTable values;
    // Where each row of `values` comes from in the file.
    ModDataDoers::RowOrigins valueOrigins;
    // Why the last split gave no rows (told on the status line); empty when
    // it split.
    QString splitProblem;
    bool changingpopupmenu = false;
    QString importtypestring;
    bool forcompanysetup = false;

    // ---- handlers
    void PushButton1_Action();
    void PushButton2_Action();
    void PagePanel1_Change();
    void PushButton3_Action();
    void PopupMenu1_Change();
    void delimitercheckbox_Action(int index);
    void EditField2_TextChange();
    bool EditField2_KeyDown(const QString& key);
    void CheckBox1_Action();
    void PopupMenu3_Change();
    void ListBox3_ColumnSelectionChanged(qint64 column);
    void EditField1_TextChange();
    void PopupMenu4_Change();
    void CheckBox2_Action();
    void PopCurrency_Change();
    void PushButton4_Action();
    // What a resize rebuilds; resizes reach it once after a burst.
    void Resized();
    // Whether a resize's rebuild is still to come: it fills the previews
    // afresh and empties the status line.
    bool resizePending() const;
    // A file dropped or chosen: false (nothing changed) when it does not exist.
    bool DropFile(const QString& path);
    // The first file a drag carries when it is a local file that exists, or "".
    static QString fileOfDrop(const QMimeData* mime);

    // ---- operations
    // Reads the chosen file; false, with the previews emptied and the reason
    // told, when it is refused or cannot be read.
    bool loadfileforintolistbox();
    // `changed`: the options the user just changed, shown as changed before
    // the text is split again.
    void updatesecondlistbox(std::initializer_list<QWidget*> changed = {});
    void updatethirdlistbox();
    void loadcolumnmenu();
    void setlistboxheading(alternatelistbox* list, qint64 column, const QString& text);
    void doimportpeople();
    void doimportaccount();
    bool ConfirmDorivori();
    void doimporttransaction();
    void loadcurrencies(const QString& id);

    // The last step's table as the importers read it.
    DelimitedImport::MappedTable mappedTable() const;
    int step() const;  // 1 to 3

protected:
    void raiseOpen() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WinImportDelim();
    void setStepTitle();
    void placeControls();
    void fixStepOneSize();
    void finish(DelimitedImport::Outcome outcome);

    QStringList headings_;  // every column's role, kept through rebuilds
    QTimer* resizeTimer_ = nullptr;
    // The key being pressed in the Other field pastes, or is a modifier alone.
    bool pasteKey_ = false;
    quint64 splits_ = 0;  // the splits made so far, for one asked before a key acts
};
