/*
 * Edits one person's contact data, billing data and notes, and lists that person's transactions.
 * The caller sets mypersonid before loading; with -1, loadinperson and irfloadtransactions do
 * nothing, and loadblankperson prepares the form instead. On OK the name check comes first, then
 * the company rule, then fields gathers the controls for PersonEditing::save, and after a
 * successful save one people list is reloaded and the window closes. Printing works from the rows
 * in the list and depends on TransactionsUnread, which irfloadtransactions sets to tell a failed
 * read from an empty result.
 */
#include "editors/ui/WinNewPerson.h"

#include "base/AppInfo.h"
#include "base/AppServices.h"
#include "controls/LayoutFont.h"
#include "base/CompanySetupLists.h"
#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "controls/ui/B11ComboBox.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/PrintDialogs.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/TypingFocus.h"
#include "controls/ui/alternatelistbox.h"
#include "data/ui/ComboPickerTarget.h"
#include "editors/PersonTransactions.h"
#include "reports/ReportSurface.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QTextEdit>

#include <memory>

WinNewPerson::WinNewPerson(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The window deletes itself on closing, so callers must not keep using a pointer to it after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WinNewPerson"));
    // A title bar and a minimise button; no close box, no zoom.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("Edit Person"));
    setFixedSize(709, 501);
    setFont(LayoutFont::font(12));

    TabPanel1 = new QTabWidget(this);
    TabPanel1->setGeometry(20, 14, 669, 435);
    // The order sets the tab numbers 0 to 3, which the helpers below take as their first argument
    // and PushButton1_Action uses to return to Contact.
    const char* tabs[] = {"Contact", "Billing", "Notes", "Transactions"};
    for (const char* tab : tabs) TabPanel1->addTab(new QWidget(TabPanel1), QString::fromLatin1(tab));

    // The controls sit on the window at the layout's window coordinates; the
    // tab panel shows those of its current tab.
    QList<QList<QWidget*>> onTab(4);
    // A label's frame reaches left over the room before it: 150 px, or less
    // beside a field in the column to its left, which it must not cover.
    auto label = [&](int tab, const QString& text, int right, int top, bool plain, int width = 150) {
        QLabel* l = plain ? new QLabel(text, this) : new LocalizedStaticText(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Positions are given by the right edge: 212 with a width of 150 starts the frame at x 62.
        // A plain label sits one pixel further left and higher, at 61.
        l->setGeometry(right - width - (plain ? 1 : 0), top - (plain ? 1 : 0), width, 20);
        onTab[tab] << l;
    };
    // From the end of a short field of the left column (218 + 119) to the right column's fields.
    constexpr int kBesideShortField = 442 - (218 + 119) - 5;
    auto field = [&](int tab, int left, int top, int width) {
        auto* f = new SelectAllEditField(this);
        f->setGeometry(left, top, width, 20);
        onTab[tab] << f;
        return f;
    };
    auto combo = [&](int tab, int top) {
        auto* box = new B11ComboBox(this);
        box->AutoComplete = true;
        box->setGeometry(218, top, 261, 20);
        onTab[tab] << box;
        return box;
    };

    // Contact
    label(0, QStringLiteral("Type:"), 212, 70, false);
    PopupMenu1 = new QComboBox(this);
    // The row number is itself the person's type: showFields and fields pass it through
    // unconverted, so reordering the names would change what stored types mean.
    PopupMenu1->addItems(PersonEditing::typeNames());
    PopupMenu1->setCurrentIndex(0);
    PopupMenu1->setGeometry(218, 70, 261, 20);
    onTab[0] << PopupMenu1;
    label(0, QStringLiteral("Company"), 212, 108, true);
    CombCompany = combo(0, 108);
    label(0, QStringLiteral("First Name:"), 212, 140, false);
    clientfirstnamefield = field(0, 218, 140, 261);
    label(0, QStringLiteral("Last Name:"), 212, 170, false);
    clientlastnamefield = field(0, 218, 170, 261);
    label(0, QStringLiteral("Title:"), 212, 200, false);
    titlefield = field(0, 218, 200, 261);
    label(0, QStringLiteral("Email:"), 212, 228, false);
    emailfield = field(0, 218, 228, 261);
    label(0, QStringLiteral("Address 1:"), 212, 256, false);
    addressonefield = field(0, 218, 256, 365);
    label(0, QStringLiteral("Address 2:"), 212, 284, false);
    addresstwofield = field(0, 218, 284, 365);
    label(0, QStringLiteral("City:"), 212, 312, false);
    cityfield = field(0, 218, 312, 119);
    // The narrower width is 442 - 337 - 5 = 100, so the label runs from x 342 to 442 and clears
    // the City field, which ends at 337, by 5 px.
    label(0, QStringLiteral("State/Prov:"), 442, 312, false, kBesideShortField);
    statefield = field(0, 447, 312, 136);
    label(0, QStringLiteral("ZIP:"), 212, 340, false);
    zipfield = field(0, 218, 340, 119);
    label(0, QStringLiteral("Country:"), 442, 340, false, kBesideShortField);
    countryfield = field(0, 447, 340, 136);
    label(0, QStringLiteral("Work Phone:"), 212, 379, false);
    workphonefield = field(0, 218, 379, 119);
    label(0, QStringLiteral("Home Phone:"), 212, 407, false);
    homephonefield = field(0, 218, 407, 119);
    label(0, QStringLiteral("Mobile:"), 442, 379, false, kBesideShortField);
    mobilephonefield = field(0, 447, 379, 136);
    label(0, QStringLiteral("Fax:"), 442, 407, false, kBesideShortField);
    faxfield = field(0, 447, 407, 136);

    // Billing
    label(1, QStringLiteral("Card Type:"), 212, 70, true);
    combcardtype = combo(1, 70);
    label(1, QStringLiteral("Credit Card:"), 212, 100, false);
    cardnumberfield = field(1, 218, 100, 164);
    label(1, QStringLiteral("Expiration:"), 212, 128, false);
    expfield = field(1, 218, 128, 56);
    auto area = [&](int top) {
        auto* a = new QTextEdit(this);
        a->setGeometry(218, top, 365, 65);
        a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        a->setTabChangesFocus(true);
        onTab[1] << a;
        return a;
    };
    label(1, QStringLiteral("Other 1:"), 212, 203, false);
    otheronefield = area(203);
    label(1, QStringLiteral("Other 2:"), 212, 279, false);
    othertwofield = area(279);

    // Notes: Tab types a tab character.
    notesfield = new QPlainTextEdit(this);
    notesfield->setGeometry(37, 68, 635, 365);
    notesfield->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notesfield->setTabChangesFocus(false);
    onTab[2] << notesfield;

    // Transactions
    ListBox1 = new alternatelistbox(this);
    ListBox1->setColumnCount(4);
    const QStringList heads{QStringLiteral("Date"), QStringLiteral("Account From"), QStringLiteral("Account To"),
                            QStringLiteral("Amount")};
    for (int c = 0; c < 4; ++c) ListBox1->setHeading(c, heads[c]);
    ListBox1->setHasHeading(true);
    ListBox1->setDefaultRowHeight(18);
    ListBox1->setGeometry(35, 55, 639, 379);
    ListBox1->setColumnWidths({80, -1, -1, 80});
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setFocusPolicy(Qt::ClickFocus);
    onTab[3] << ListBox1;
    // Comes after the column count is set, because it addresses columns 0 and 3.
    ListBox1_Open();
    ListBox1->DoubleClick = [this] { ListBox1_DoubleClick(); };

    PushButton2 = new LocalizedPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setGeometry(517, 461, 80, 20);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    PushButton1 = new LocalizedPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(609, 461, 80, 20);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // The lists are captured by value on purpose: the connection below keeps this lambda after the
    // constructor has returned, when a reference to the local onTab would dangle.
    auto showTab = [onTab](int current) {
        for (int tab = 0; tab < onTab.size(); ++tab)
            for (QWidget* w : onTab[tab]) w->setVisible(tab == current);
    };
    // The controls are siblings of the tab panel, not children of its pages, so they have to lie
    // above it to be seen and clicked.
    for (const QList<QWidget*>& widgets : onTab)
        for (QWidget* w : widgets) w->raise();
    // Called by hand for the first tab, since currentChanged reports only later changes. Without
    // it the controls of all four tabs would show on top of each other.
    showTab(0);
    connect(TabPanel1, &QTabWidget::currentChanged, this, showTab);

    // Across the address rows, down the phone columns.
    const QList<QWidget*> contactOrder{
        PopupMenu1, CombCompany,     clientfirstnamefield, clientlastnamefield, titlefield,
        emailfield, addressonefield, addresstwofield,      cityfield,           statefield,
        zipfield,   countryfield,    workphonefield,       homephonefield,      mobilephonefield,
        faxfield};
    // Neighbours are linked in pairs, so the 16 controls take 15 calls; testing i + 1 keeps the
    // last pair inside the list.
    for (int i = 0; i + 1 < contactOrder.size(); ++i) setTabOrder(contactOrder[i], contactOrder[i + 1]);
    const QList<QWidget*> billingOrder{combcardtype, cardnumberfield, expfield, otheronefield, othertwofield};
    for (int i = 0; i + 1 < billingOrder.size(); ++i) setTabOrder(billingOrder[i], billingOrder[i + 1]);
    // The tab bar comes first in the Tab order and takes no typing.
    TypingFocus::openOn(this);
}

// Marks column 0 as dates and column 3 as numbers in the list's sorting settings; as plain text,
// "100" would come before "20".
void WinNewPerson::ListBox1_Open() {
    ListBox1->opensequence();
    ListBox1->sorting.datearray[0] = true;
    ListBox1->sorting.numberarray[3] = true;
    ListBox1->setColumnAlignment(0, Qt::AlignHCenter);
    ListBox1->setColumnAlignment(3, Qt::AlignRight);
}

void WinNewPerson::ListBox1_DoubleClick() {
    const int row = ListBox1->ListIndex();
    if (row < 0) return;
    // The tag on column 0 is the transaction's ID, put there by irfloadtransactions; the row
    // number alone wouldn't identify the transaction.
    Globals::EditTransaction(ListBox1->CellTag(row, 0), -1);
}

void WinNewPerson::irfloadtransactions() {
    if (mypersonid == -1) return;
    // Old rows go before the read, so a failed read leaves an empty list and not the rows of an
    // earlier load.
    ListBox1->DeleteAllRows();
    const std::optional<QList<PersonTransactions::Row>> rows =
        PersonTransactions::load(mypersonid, AppInfo::TransactionFieldsWithoutImage);
    // An empty optional means the read failed, while an empty list inside it means there are no
    // transactions. The two look alike on screen, so the difference is kept here for printing.
    TransactionsUnread = !rows;
    if (!rows) return;
    for (const PersonTransactions::Row& row : *rows) {
        ListBox1->AddRow(row.cells);
        // The ID must be attached right after AddRow, while LastIndex still points at the row it
        // belongs to.
        ListBox1->setCellTag(ListBox1->LastIndex(), 0, row.id);
    }
}

void WinNewPerson::loadblankperson() {
    PopupMenu1->setCurrentIndex(0);
    // Fill first, blank afterwards: index and text are both reset so that the field starts empty
    // whatever the fill left selected. The other fields are not cleared, which relies on the
    // window being a fresh one.
    Globals::GetCompaniesList(CombCompany);
    CombCompany->setCurrentIndex(-1);
    CombCompany->setEditText(QString());
}

void WinNewPerson::loadinperson() {
    if (mypersonid == -1) return;
    showFields(PersonEditing::load(mypersonid));
}

void WinNewPerson::showFields(const PersonEditing::Loaded& loaded) {
    // Any status but Stored leaves the controls as they are, and no message is shown from here.
    if (loaded.status != PersonEditing::Loaded::Stored) return;
    const PersonEditing::Fields& f = loaded.fields;
    clientfirstnamefield->setText(f.first);
    clientlastnamefield->setText(f.last);
    PopupMenu1->setCurrentIndex(f.type);
    if (loaded.hasCompany) {
        // The list is filled before the text is set, so the fill can't disturb the stored company.
        // Without hasCompany the combo box is neither filled nor changed.
        Globals::GetCompaniesList(CombCompany);
        CombCompany->setEditText(f.company);
    }
    notesfield->setPlainText(f.notes);
    titlefield->setText(f.title);
    emailfield->setText(f.email);
    addressonefield->setText(f.address1);
    addresstwofield->setText(f.address2);
    cityfield->setText(f.city);
    statefield->setText(f.state);
    zipfield->setText(f.zip);
    countryfield->setText(f.country);
    workphonefield->setText(f.phone1);
    homephonefield->setText(f.phone2);
    mobilephonefield->setText(f.mobile);
    faxfield->setText(f.fax);
    cardnumberfield->setText(f.card);
    expfield->setText(f.cardExpire);
    // Same order as for the company: the list of card types first, then the stored text, which
    // need not be one of them.
    if (loaded.hasCardType) {
        Globals::GetCardTypeList(combcardtype);
        combcardtype->setEditText(f.cardType);
    }
    otheronefield->setPlainText(f.other1);
    othertwofield->setPlainText(f.other2);
}

// The counterpart of showFields, reading the controls of hidden tabs too. A field added to one
// method must be added to the other, or a save would replace the stored value with something the
// user never saw.
PersonEditing::Fields WinNewPerson::fields() const {
    PersonEditing::Fields f;
    f.type = PopupMenu1->currentIndex();
    f.company = CombCompany->currentText();
    f.first = clientfirstnamefield->text();
    f.last = clientlastnamefield->text();
    f.title = titlefield->text();
    f.email = emailfield->text();
    f.address1 = addressonefield->text();
    f.address2 = addresstwofield->text();
    f.city = cityfield->text();
    f.state = statefield->text();
    f.zip = zipfield->text();
    f.country = countryfield->text();
    f.phone1 = workphonefield->text();
    f.phone2 = homephonefield->text();
    f.mobile = mobilephonefield->text();
    f.fax = faxfield->text();
    f.notes = notesfield->toPlainText();
    f.card = cardnumberfield->text();
    f.cardExpire = expfield->text();
    f.cardType = combcardtype->currentText();
    f.other1 = otheronefield->toPlainText();
    f.other2 = othertwofield->toPlainText();
    return f;
}

void WinNewPerson::PushButton1_Action() {
    if (!PersonEditing::nameCheckPasses(clientfirstnamefield->text(), clientlastnamefield->text(),
                                        CombCompany->currentText())) {
        Ui::refuse(PersonEditing::nameCheckMessage());
        // The keys were on OK (clicked, or pressed by the space): the name
        // typed next goes where the window opened, not to OK again.
        TabPanel1->setCurrentIndex(0);
        TypingFocus::openOn(this);
        return;
    }
    // The adjusted company goes back into the control because DoSave collects its values from
    // there; it also remains visible if the save fails.
    CombCompany->setEditText(PersonEditing::companyRule(CombCompany->currentText()));
    DoSave();
}

bool WinNewPerson::DoSave() {
    // On failure the window stays open with the entries in place, and no list is reloaded.
    if (PersonEditing::save(mypersonid, fields()) != PersonEditing::SaveResult::Saved) return false;
    reloadPeopleList();
    close();
    return true;
}

void WinNewPerson::reloadPeopleList() {
    // Exactly one list: the one the editor was opened from.
    if (IsFromCompanySetup) {
        // If the setup window has been closed in the meantime, no list is reloaded at all.
        if (CompanySetupLists* lists = CompanySetupLists::open()) lists->IRFloadPeople();
    } else if (AppServices::instance().IRFLoadPeople) {
        AppServices::instance().IRFLoadPeople();
    }
}

bool WinNewPerson::_FilePrint_Action() {
    // Has to come before the count test: after a failed read the list is empty too, and the user
    // would be told that there is nothing to print.
    if (TransactionsUnread) {
        OpenCompany::instance().tellCommandStopped(PersonTransactions::unreadListMessage());
        return true;
    }
    if (ListBox1->ListCount() == 0) {
        Ui::service().message(PersonTransactions::emptyListMessage());
        return true;
    }
    try {
        // Uses the shared page setup if there is one. Otherwise own holds a printer made for this
        // job and must live as long as page, which is built on it below.
        QPrinter* printer = PrintDialogs::sharedPageSetup();
        std::unique_ptr<QPrinter> own;
        if (!printer) {
            own = std::make_unique<QPrinter>();
            printer = own.get();
        }
        // When the print dialog doesn't go ahead, the method ends here without a message.
        if (!PrintDialogs::service().print(*printer, nullptr)) return false;
        QList<QStringList> rows;
        // The cells are copied from the list, not read again from the data, so the printout has
        // the same rows in the same order as the list.
        for (int row = 0; row < ListBox1->ListCount(); ++row)
            rows << QStringList{ListBox1->Cell(row, 0), ListBox1->Cell(row, 1), ListBox1->Cell(row, 2),
                                ListBox1->Cell(row, 3)};
        PagedSurface page(*printer);
        PersonTransactions::print(page,
                                  PersonTransactions::title(clientfirstnamefield->text(), clientlastnamefield->text(),
                                                            CombCompany->currentText()),
                                  rows, page.pageSetup() ? page.pageSetup()->pageHeight : 792);
    } catch (const std::exception& e) {
        // The failure goes to the log and is not passed on to the menu code. Only exceptions
        // derived from std::exception are caught.
        FailureLog::swallowed(lcData(), "WinNewPerson::_FilePrint_Action", e);
        return true;
    }
    return false;
}

bool WinNewPerson::handlesMenuCommand(const QString& name) const {
    return name.compare(QLatin1String("FilePrint"), Qt::CaseInsensitive) == 0;
}

bool WinNewPerson::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name)) return false;
    // The result is dropped: true from runMenuCommand means that the command was recognised, not
    // that anything was printed.
    _FilePrint_Action();
    return true;
}

bool WinNewPerson::Event_KeyDown(int key) {
    if (key != 27) return false;
    close();
    return true;
}

void WinNewPerson::keyPressEvent(QKeyEvent* event) {
    // Qt's code for Escape is not 27, so it is translated here into the number Event_KeyDown tests
    // for.
    if (event->key() == Qt::Key_Escape && Event_KeyDown(27)) return;
    // A plain window has no default button of its own: Return pushes OK.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Keys arrive here only if the focused control left them unhandled, so Return in the notes
        // still starts a new line. A click, unlike a direct call of the action, does nothing while
        // the button is disabled.
        PushButton1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WinNewPerson::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends this event on gaining and on losing activation; isActiveWindow lets only the gain
    // through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}
