/*
 * Imports people from an address book through one shared two-page window: first the kind of
 * person, then which contacts. Opening it fills the groups list and selects its first row; a
 * change of group or search text then rebuilds the people list from the contact source. Ticks are
 * kept in the selection object rather than in the list, so they outlive each rebuild, and the
 * import reads that object too. The book must be chosen before the window is made, and closing the
 * window deletes it, selection included.
 */
#include "import/ui/WinImportFromAddressBook.h"

#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "base/FailureLog.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/RoundedEditFieldCanvas.h"
#include "controls/ui/RoundedEditFieldField.h"
#include "controls/ui/alternatelistbox.h"
#include "import/AddressBookImport.h"
#include "import/ImportRun.h"
#include "platform/ContactSource.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

// Becomes null by itself when the window is deleted, which is how showShared knows to ask for a
// book again.
QPointer<WinImportFromAddressBook> s_window;

// The clear button of the search field: a grey disc with a white cross
// (closepict), and a press that empties the search.
class ClearButton : public QWidget {
public:
    using QWidget::QWidget;
    // May be left unset. The returned bool is ignored by the press handler below.
    std::function<bool()> MouseDown;

protected:
    // The disc leaves a one-pixel margin in the 16 by 16 widget, and the cross runs from 5.5 to
    // 10.5 on both axes, so both are centred on 8.
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(165, 165, 170));
        g.drawEllipse(QRectF(1, 1, 14, 14));
        g.setPen(QPen(Qt::white, 1.6));
        g.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        g.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (MouseDown)
            MouseDown();
        // Accepting the press keeps it from travelling on to the parent page.
        event->accept();
    }
};

}  // namespace

WinImportFromAddressBook* WinImportFromAddressBook::existing() { return s_window; }

void WinImportFromAddressBook::showShared(bool isFromCompanySetup) {
    if (!s_window) {
        // Asked before construction, so a cancelled or failed choice leaves no window behind and
        // s_window still null.
        if (!AddressBookImport::chooseBook())
            return;
        s_window = new WinImportFromAddressBook();
        s_window->ensureOpened();
    }
    LocalizedWindow::bringForward(s_window);
    // Set only after ensureOpened, so code that runs during opening cannot rely on the flag. A
    // window already open takes the latest caller's value, and PushButton3_Action reads it after
    // the import.
    s_window->IsFromCompanySetup = isFromCompanySetup;
}

void WinImportFromAddressBook::install() {
    // The menu command passes false, so an import started there does not reload the company
    // settings window.
    AppServices::instance().ShowAddressBookImport = [] { showShared(false); };
}

WinImportFromAddressBook::WinImportFromAddressBook() : LocalizedWindow(nullptr, Document) {
    setObjectName(QStringLiteral("WinImportFromAddressBook"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Import From Address Book"));
    setFixedSize(627, 403);
    setFont(LayoutFont::font(12));

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setGeometry(0, 0, 627, 403);
    auto* typePage = new QWidget;
    auto* peoplePage = new QWidget;
    PagePanel1->addWidget(typePage);
    PagePanel1->addWidget(peoplePage);

    // ---- type page
    StaticText1 = new QLabel(QStringLiteral("Which type of People would you like to import?"), typePage);
    StaticText1->setFont(LayoutFont::font(12, true));
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setGeometry(20, 33, 587, 34);
    const char* captions[] = {"Employees", "Customers", "Vendors", "Others"};
    const char* notes[] = {"A person who works for your company.",
                           "A person or company who generally purchases goods or services from you.",
                           "A person or company from whom you generally purchase goods or services.",
                           "Any other person that doesn't quite fit the other available options."};
    // The ids 0 to 3 follow the captions, and the same index later picks both the import type and
    // the prompt, so the order of captions and notes must not change alone.
    auto* radios = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        RadioButton1[i] = new LocalizedRadioButton(QString::fromLatin1(captions[i]), typePage);
        // Rows are 55 apart with the note 20 below its button: for i = 2 the button sits at 205
        // and its note at 225.
        RadioButton1[i]->setGeometry(116, 95 + 55 * i, 195, 20);
        radios->addButton(RadioButton1[i], i);
        RadioNotes[i] = new LocalizedStaticText(QString::fromLatin1(notes[i]), typePage);
        RadioNotes[i]->setFont(LayoutFont::font(11));
        RadioNotes[i]->setGeometry(137, 115 + 55 * i, 460, 20);
        // One click toggles two buttons, the old one off and the new one on; only the one going on
        // runs the handler.
        connect(RadioButton1[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioButton1_Action();
        });
    }
    {
        // Employees is on at creation; the prompt keeps its design text.
        QSignalBlocker block(RadioButton1[0]);
        RadioButton1[0]->setChecked(true);
    }
    PushButton2 = new QPushButton(QStringLiteral("Cancel"), typePage);
    PushButton2->setGeometry(435, 363, 80, 20);
    PushButton1 = new QPushButton(QStringLiteral("Continue"), typePage);
    PushButton1->setGeometry(527, 363, 80, 20);
    PushButton1->setDefault(true);

    // ---- people page
    StaticText6 = new LocalizedStaticText(QStringLiteral("Check all people you'd like to import as \"Employees\""),
                                          peoplePage);
    StaticText6->setGeometry(28, 16, 325, 20);
    RoundedEditFieldCanvas1 = new RoundedEditFieldCanvas(peoplePage);
    RoundedEditFieldCanvas1->setGeometry(439, 14, 167, 22);
    EditField1 = new RoundedEditFieldField(peoplePage);
    RoundedEditFieldCanvas1->SetEditField(EditField1);
    EditField1->SetCanvas(RoundedEditFieldCanvas1);
    // Made after the search field and its canvas, so it stacks above them at their right end. It
    // stays hidden until there is text to clear.
    auto* clear = new ClearButton(peoplePage);
    Canvas1 = clear;
    Canvas1->setGeometry(589, 17, 16, 16);
    Canvas1->hide();
    clear->MouseDown = [this] { return Canvas1_MouseDown(); };

    ListBox1 = new alternatelistbox(peoplePage);
    ListBox1->setColumnCount(1);
    ListBox1->setHeading(0, QStringLiteral("Groups"));
    ListBox1->setHasHeading(true);
    ListBox1->setDefaultRowHeight(18);
    ListBox1->setGeometry(28, 47, 148, 293);

    ListBox2 = new alternatelistbox(peoplePage);
    ListBox2->setColumnCount(2);
    ListBox2->setHeading(0, QStringLiteral(" "));
    ListBox2->setHeading(1, QStringLiteral("People"));
    ListBox2->setHasHeading(true);
    ListBox2->setDefaultRowHeight(18);
    ListBox2->setGeometry(183, 47, 424, 293);
    ListBox2->setColumnWidths({20});

    PushButton5 = new QPushButton(QStringLiteral("Deselect All"), peoplePage);
    PushButton5->setGeometry(28, 363, 154, 20);
    PushButton4 = new QPushButton(QStringLiteral("Cancel"), peoplePage);
    PushButton4->setGeometry(435, 363, 80, 20);
    PushButton3 = new QPushButton(QStringLiteral("Import"), peoplePage);
    PushButton3->setGeometry(527, 363, 80, 20);
    PagePanel1->setCurrentIndex(0);

    // The hooks are assigned in the constructor because showShared calls ensureOpened straight
    // after it.
    Open = [this] { Event_Open(); };
    ListBox1->Change = [this] { loadcontacts(); };
    ListBox2->Open = [this] { ListBox2_Open(); };
    ListBox2->CellAction = [this](int row, int column) { ListBox2_CellAction(row, column); };
    connect(EditField1, &QLineEdit::textChanged, this, [this] { EditField1_TextChange(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { close(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { close(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
}

// ---- opening and the two lists -------------------------------------------------------

void WinImportFromAddressBook::Event_Open() {
    centerme();
    loadgroups();
    // The groups must be listed first: selecting row 0 raises the change that fills the people
    // list.
    if (ListBox1->ListCount() > 0)
        ListBox1->setListIndex(0);
}

void WinImportFromAddressBook::loadgroups() {
    QSignalBlocker block(ListBox1);
    ListBox1->DeleteAllRows();
    // Added before the book is looked up, so this row exists even without a book. It gets no cell
    // tag, while each group row carries its id for loadcontacts.
    ListBox1->AddRow(localizations::getlocalstring(QStringLiteral("All")));
    ContactSource* book = Platform::contactSource();
    if (!book)
        return;
    try {
        for (const ContactGroup& group : book->groups()) {
            ListBox1->AddRow(group.name);
            ListBox1->setCellTag(ListBox1->LastIndex(), 0, group.uniqueId);
        }
    } catch (const std::exception& e) {
        // A book that can no longer be read lists no groups.
        FailureLog::swallowed(lcData(), "WinImportFromAddressBook::loadgroups", e);
    }
}

void WinImportFromAddressBook::loadcontacts() {
    QSignalBlocker block(ListBox2);
    ListBox2->DeleteAllRows();
    ContactSource* book = Platform::contactSource();
    if (!book)
        return;
    const int groupRow = ListBox1->ListIndex();
    // With no row selected the group id is empty.
    const QString groupId = groupRow < 0 ? QString() : ListBox1->CellTag(groupRow, 0).toString();
    QList<AddressBookPeople::ListRow> rows;
    try {
        // If this throws, rows stays empty and the people list is shown empty, but the selection
        // is untouched.
        rows = AddressBookPeople::listRows(book->people(), book->groups(), groupId, EditField1->text(), selection);
    } catch (const std::exception& e) {
        FailureLog::swallowed(lcData(), "WinImportFromAddressBook::loadcontacts", e);
    }
    for (const AddressBookPeople::ListRow& row : rows) {
        ListBox2->AddRow(QStringList{QString(), row.name});
        const int at = ListBox2->LastIndex();
        // The tick comes from the selection, so a contact ticked in one group is still ticked when
        // it shows up in another or after a search.
        ListBox2->rows().setCellCheck(at, 0, row.checked);
        // The id sits on the name column, where ListBox2_CellAction looks it up; names alone need
        // not be unique.
        ListBox2->setCellTag(at, 1, row.uniqueId);
    }
    ListBox2->rows().flushPendingRows();
}

// ---- handlers ------------------------------------------------------------------------

void WinImportFromAddressBook::RadioButton1_Action() {
    for (int i = 0; i < 4; ++i) {
        if (!RadioButton1[i]->isChecked())
            continue;
        // Type and prompt are set from the same index, so the people page names the type that will
        // be imported.
        ImportType = AddressBookPeople::importTypeForRadio(i);
        StaticText6->setText(AddressBookPeople::promptForRadio(i));
        return;
    }
}

void WinImportFromAddressBook::PushButton1_Action() {
    PagePanel1->setCurrentIndex(1);
    // The default moves along with the page, so Enter triggers Import rather than the hidden
    // Continue.
    PushButton1->setDefault(false);
    PushButton3->setDefault(true);
}

void WinImportFromAddressBook::PushButton3_Action() {
    // Tests the whole selection, not the visible rows: contacts ticked and then filtered out of
    // view are still imported.
    if (selection.isEmpty()) {
        Ui::service().message(localizations::getlocalstring(QStringLiteral("No people were selected to import!")));
        return;
    }
    ContactSource* book = Platform::contactSource();
    if (!book)
        return;
    const std::optional<AddressBookImport::Counts> counts =
        AddressBookImport::importSelected(*book, selection, int(ImportType));
    // No counts means no summary, and the window stays open with its ticks intact.
    if (!counts)
        return;
    Ui::service().message(AddressBookPeople::summary(counts->imported, counts->updated));
    if (IsFromCompanySetup)
        ImportRun::reloadCompanySettingsWindow({"IRFloadPeople"});
    // Comes last because closing also leads to the window's deletion.
    close();
}

void WinImportFromAddressBook::PushButton5_Action() {
    // Cleared before the lists change, so each rebuild that follows draws its rows unticked.
    selection.clear();
    if (ListBox1->ListCount() == 0)
        return;
    // Selecting a row already selected, or emptying an empty field, raises
    // no change: the list is then rebuilt here.
    const bool rebuilds = ListBox1->ListIndex() != 0 || !EditField1->text().isEmpty();
    ListBox1->setListIndex(0);
    EditField1->clear();
    if (!rebuilds)
        loadcontacts();
}

void WinImportFromAddressBook::ListBox2_Open() { ListBox2->rows().setColumnType(0, ListBoxModel::TypeCheckBox); }

void WinImportFromAddressBook::ListBox2_CellAction(int row, int column) {
    // Only the tick box column counts; actions on the name column or on a row outside the list are
    // ignored.
    if (row < 0 || row >= ListBox2->ListCount() || column != 0)
        return;
    // Stores the new state at once, so no later pass over the list is needed to collect the ticks.
    selection.set(ListBox2->CellTag(row, 1).toString(), ListBox2->rows().CellCheck(row, 0));
}

void WinImportFromAddressBook::EditField1_TextChange() {
    Canvas1->setVisible(!EditField1->text().isEmpty());
    loadcontacts();
}

bool WinImportFromAddressBook::Canvas1_MouseDown() {
    // Clearing raises the text change, which hides this button and reloads the people, so neither
    // is done here.
    EditField1->clear();
    return false;
}
