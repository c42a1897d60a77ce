// The company settings window's pages as they are laid out: each page's
// controls, placed in the page's own coordinates, and their connections.

#include "settings/ui/WinCompanySettings.h"

#include "controls/LayoutFont.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "controls/ui/LBmainwin.h"
#include "settings/CompanySettingsRules.h"
#include "settings/ui/CompanySettingsPictures.h"
#include "settings/ui/WinCompanySettingsParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Passes the text through L and makes the page the parent, so Qt deletes the label with its page.
// The height decides wrapping: a 20 or 24 high label stays on one line and clips longer text,
// while a 40 high one wraps. When a caption grows to two lines, raise h above 24 rather than
// setting wrap at the call. Plain text format keeps Qt from reading angle brackets in a caption as
// markup.
QLabel* label(QWidget* page, const QString& name, const QString& text, int x, int y, int w, int h, double points = 12,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
    auto* l = named(new QLabel(L(text), page), name, x, y, w, h);
    l->setFont(LayoutFont::font(points));
    l->setAlignment(align);
    l->setWordWrap(h > 24);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Takes x off the width as well as moving the left edge, so the label still ends at the page's
// right edge. The text is therefore centred between x and that edge, not on the page, unless x is
// 0. label() sets the regular 14 point font first and the bold one then replaces it.
QLabel* heading(QWidget* page, const QString& name, const QString& text, int x = 0) {
    auto* l = label(page, name, text, x, 14, kPageWidth - x, 24, 14, Qt::AlignHCenter | Qt::AlignTop);
    l->setFont(LayoutFont::font(14, true));
    return l;
}

// Same placement and wrapping rule as label(), but the text goes to the control as it stands
// instead of through L. Callers hand over the plain English text, and the different return type
// lets members such as STcurintag keep the localized class.
LocalizedStaticText* localizedLabel(QWidget* page, const QString& name, const QString& text, int x, int y, int w, int h,
                                    double points = 12, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
    auto* l = named(new LocalizedStaticText(text, page), name, x, y, w, h);
    l->setFont(LayoutFont::font(points));
    l->setAlignment(align);
    l->setWordWrap(h > 24);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The height is fixed at 26, so rows of buttons are spaced by the callers' y values alone. The
// caption goes through L here, so callers pass it raw.
QPushButton* button(QWidget* page, const QString& name, const QString& caption, int x, int y, int w,
                    double points = 12) {
    auto* b = named(new QPushButton(L(caption), page), name, x, y, w, 26);
    b->setFont(LayoutFont::font(points));
    return b;
}

// Unlike button(), this neither calls L on the caption nor sets a font, so the control keeps
// whatever font it gets from its class or its parent.
LocalizedPushButton* localizedButton(QWidget* page, const QString& name, const QString& caption, int x, int y, int w) {
    return named(new LocalizedPushButton(caption, page), name, x, y, w, 26);
}

// The starting text is set before the caller has the pointer, so connections the caller makes
// afterwards do not see a textChanged for it. The check page relies on the last argument for its
// starting values; without one the field starts empty.
SelectAllEditField* field(QWidget* page, const QString& name, int x, int y, int w, const QString& text = {}) {
    auto* f = named(new SelectAllEditField(page), name, x, y, w, 22);
    f->setText(text);
    return f;
}

}  // namespace

// Fills the page at index 0, so PagePanel1 must already hold its pages: QStackedWidget returns
// null for an index it does not have. Controls are made first, then the starting choice and the
// tab order, and the text connections last, so that building the page does not run the change
// handlers.
void WinCompanySettings::createCompanyPage() {
    QWidget* p = PagePanel1->widget(0);
    label(p, QStringLiteral("StaticText6"), QStringLiteral("Company Name:"), kLeft, 20, 221, 20);
    label(p, QStringLiteral("StaticText16"), QStringLiteral("Tax ID Number:"), kRight, 20, 221, 20);
    EDcompanyname = field(p, QStringLiteral("EDcompanyname"), kLeft, 42, 221);
    EDtaxid = field(p, QStringLiteral("EDtaxid"), kRight, 42, 221);
    label(p, QStringLiteral("StaticText14"), QStringLiteral("Legal Company Name:"), kLeft, 76, 221, 20);
    label(p, QStringLiteral("StaticText17"), QStringLiteral("Email:"), kRight, 76, 221, 20);
    EDlglname = field(p, QStringLiteral("EDlglname"), kLeft, 98, 221);
    EDemail = field(p, QStringLiteral("EDemail"), kRight, 98, 221);
    StaticText15 = label(p, QStringLiteral("StaticText15"),
                         QStringLiteral("Your Legal Company name is used on certain forms Tallymoor can print up. An "
                                        "example could be your Company Name is \"My Company\" and your legal company "
                                        "name is \"My Company, LLC.\""),
                         kLeft, 126, 600, 52, 11);
    // The colour is applied to the finished label. 52 is above the one-line limit of 24, so this
    // note wraps within its 600 width.
    coloured(StaticText15, 128, 128, 128);
    label(p, QStringLiteral("StaticText18"), QStringLiteral("Full Address:"), kLeft, 180, 221, 20);
    EDaddress = named(new QPlainTextEdit(p), QStringLiteral("EDaddress"), kLeft, 202, 316, 91);
    // With the bar always shown, the width left for text stays the same when the address grows
    // past the box, so lines do not rewrap at that moment.
    EDaddress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* hint = label(p, QStringLiteral("StaticText19"), QStringLiteral("Address, City, State, Postal, Country, etc."),
                       kLeft, 295, 420, 20);
    coloured(hint, 130, 130, 130);
    PushButton19 = localizedButton(p, QStringLiteral("PushButton19"), QStringLiteral("Set Company File Password..."),
                                   kLeft, 320, 240);

    // The group makes the two buttons exclusive whatever their parent is, and its ids equal the
    // indexes in ARAPradio. The window owns the group, while the page owns the buttons.
    ARAPradioGroup = new QButtonGroup(this);
    const QStringList choices{QStringLiteral("Use Dorivori Receivable and Dorivori Payable"),
                              QStringLiteral("Do Not Use Dorivori Receivable and Dorivori Payable")};
    // The choices end short of the link beside them, which would otherwise take their clicks.
    constexpr int linkLeft = 420;
    // Rows fall at 352 and 378. The width, linkLeft - 6 - kLeft, puts the right edge at 414, which
    // leaves 6 free before the link at 420. A longer caption is cut at that edge, so widening the
    // buttons means moving linkLeft too.
    for (int i = 0; i < 2; ++i) {
        ARAPradio[i] = named(new QRadioButton(L(choices[i]), p), QStringLiteral("ARAPradio%1").arg(i), kLeft,
                             352 + 26 * i, linkLeft - 6 - kLeft, 22);
        ARAPradioGroup->addButton(ARAPradio[i], i);
    }
    // The layout's selection is no choice of the user's: connected after it.
    ARAPradio[1]->setChecked(true);
    // A change of choice toggles both buttons, one off and one on, and the test on `on` lets only
    // the new choice through. Going from 1 to 0 gives toggled(false) from button 1, which is
    // dropped, and toggled(true) from button 0, which calls ARAPradio_Action(0). The index is
    // captured by value because the loop variable is gone when the signal comes. A setChecked from
    // code after this point reaches the handler as well.
    for (int i = 0; i < 2; ++i)
        connect(ARAPradio[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) ARAPradio_Action(i);
        });
    // Made after the radio buttons, so it lies above them wherever they would overlap. It covers
    // 352 to 422 in height and ends 6 above the explanation at 428.
    StaticText38 = label(p, QStringLiteral("StaticText38"),
                         QStringLiteral("Click Here for more information regarding Dorivori Payable and Receivable"),
                         linkLeft, 352, 240, 70, 11, Qt::AlignCenter);
    // A QLabel has no clicked signal, so the window watches the label's events instead. The window
    // must tell this label from the other objects it filters by comparing the watched pointer,
    // which is why the label is kept in a member.
    StaticText38->installEventFilter(this);
    // Kept in a member so the explanation can be replaced when the choice changes. The 60 height
    // lets it wrap over several lines, and a longer text than fits is clipped.
    ARAPEXP = label(p, QStringLiteral("ARAPEXP"), CompanySettingsRules::arapExplanation(true), kLeft, 428, 626, 60, 11);
    coloured(ARAPEXP, 124, 124, 124);

    // Tab order as the page reads, the name first.
    setTabOrder(EDcompanyname, EDlglname);
    // Each call places its second widget directly after its first, so the calls form a chain and
    // must run in this sequence. Without them Tab would follow the order of creation, going from
    // the name across to the tax ID before the legal name. A new control has to be linked on both
    // sides: from the one before it and to the one after it.
    setTabOrder(EDlglname, EDtaxid);
    setTabOrder(EDtaxid, EDemail);
    setTabOrder(EDemail, EDaddress);
    setTabOrder(EDaddress, PushButton19);
    setTabOrder(PushButton19, ARAPradio[0]);
    setTabOrder(ARAPradio[0], ARAPradio[1]);
    // A QPlainTextEdit takes Tab as a character by default. Without this the chain above would
    // stop here, because Tab would type into the address instead of moving on to the password
    // button.
    EDaddress->setTabChangesFocus(true);

    // The lambdas drop the new text that QLineEdit sends, so each handler has to read its control.
    // textChanged also fires for setText, unlike textEdited, so filling these fields from code
    // after this point runs the handlers just as typing does.
    connect(EDcompanyname, &QLineEdit::textChanged, this, [this] { EDcompanyname_TextChange(); });
    connect(EDlglname, &QLineEdit::textChanged, this, [this] { EDlglname_TextChange(); });
    connect(EDtaxid, &QLineEdit::textChanged, this, [this] { EDtaxid_TextChange(); });
    connect(EDemail, &QLineEdit::textChanged, this, [this] { EDemail_TextChange(); });
    // This signal carries no text at all, so the handler can only learn the address from the
    // control. It fires for setPlainText too.
    connect(EDaddress, &QPlainTextEdit::textChanged, this, [this] { EDaddress_TextChange(); });
    // The window gets to see this field's events before the field does, in addition to the
    // textChanged connection above. If the filter returns true for an event, the field does not
    // receive it.
    EDlglname->installEventFilter(this);
    connect(PushButton19, &QPushButton::clicked, this, [this] { PushButton19_Action(); });
}

// Fills the page at index 1. Each month row is built alike: a right-aligned label, its popup, and
// a wrapped note under the popup at the same left edge of 248. The second row repeats the first
// 100 lower, so the two are best moved together.
void WinCompanySettings::createDatesPage() {
    QWidget* p = PagePanel1->widget(1);
    // Subtracting kPanelLeft turns a left edge counted from the window into one counted from the
    // page. heading() also takes it off the width, so this title is centred in the part of the
    // page right of that point.
    heading(p, QStringLiteral("StaticText34"), QStringLiteral("Dates"), 206 - kPanelLeft);
    label(
        p, QStringLiteral("StaticText35"),
        QStringLiteral("These dates are used by Tallymoor to generate several totals and reports.\nThese dates can be "
                       "modified in the future by editing your Company Settings."),
        kLeft, 50, 626, 40, 12, Qt::AlignHCenter | Qt::AlignTop);
    // The label ends at 240, 8 before the popup at 248. Both are centred on the same height: 112
    // plus half of 20 and 110 plus half of 24 both give 122.
    label(p, QStringLiteral("StaticText1"), QStringLiteral("Fiscal Year Start Month:"), 40, 112, 200, 20, 12,
          Qt::AlignRight | Qt::AlignVCenter);
    // The popup gets no items in this method, so nothing here may depend on a selected month.
    PopFYStart = named(new LocalizedPopupMenu(p), QStringLiteral("PopFYStart"), 248, 110, 166, 24);
    label(p, QStringLiteral("StaticText36"),
          QStringLiteral("The Fiscal Year Start Month is the first month of your business's fiscal "
                         "year. Your fiscal quarters will be calculated based on the month entered "
                         "here."),
          248, 140, 390, 56, 11);
    label(p, QStringLiteral("StaticText13"), QStringLiteral("Tax Year Start Month:"), 40, 212, 200, 20, 12,
          Qt::AlignRight | Qt::AlignVCenter);
    PopTYstart = named(new LocalizedPopupMenu(p), QStringLiteral("PopTYstart"), 248, 210, 166, 24);
    label(p, QStringLiteral("StaticText37"),
          QStringLiteral("The Tax Year Start Month usually matches the Fiscal Year Start Month, and is used when "
                         "generating reports specifically for tax purposes."),
          248, 240, 390, 56, 11);
    // Change is a plain member rather than a signal, so assigning it replaces any earlier handler
    // instead of adding a second one. Both popups are complete by now, and nothing done to them
    // above passes through these handlers.
    PopFYStart->Change = [this] { PopFYStart_Change(); };
    PopTYstart->Change = [this] { PopTYstart_Change(); };
}

// Fills the page at index 2, from top to bottom: the banner from 24 to 204, the bold greeting at
// 216, and the body text at 248.
void WinCompanySettings::createWelcomePage() {
    QWidget* p = PagePanel1->widget(2);
    // The banner takes the window as well as its parent page. The page is what places and owns it,
    // and the window is passed so the banner can refer back to it.
    Canvas1 = named(new CompanySettingsBanner(this, p), QStringLiteral("Canvas1"), 0, 24, kPageWidth, 180);
    auto* welcome = label(p, QStringLiteral("StaticText58"), QStringLiteral("Welcome to Tallymoor! "), 241 - kPanelLeft,
                          216, 400, 24, 14);
    welcome->setFont(LayoutFont::font(14, true));
    // Starts with no text and is kept in a member so the text can be set later. Its 135 height has
    // already switched wrapping on, so a long text needs no further setup.
    StaticText5 = label(p, QStringLiteral("StaticText5"), QString(), 241 - kPanelLeft, 248, 558, 135);
}

// Fills the page at index 3: two currency fields on one row, then the list of formats with its
// edit button, then the list that pairs accounts with formats. Both lists are only shaped here and
// get no rows.
void WinCompanySettings::createChecksPage() {
    QWidget* p = PagePanel1->widget(3);
    heading(p, QStringLiteral("StaticText7"), QStringLiteral("Checks"));
    localizedLabel(p, QStringLiteral("StaticText50"), QStringLiteral("Currency Text:"), kLeft, 54, 110, 20, 12,
                   Qt::AlignRight | Qt::AlignVCenter);
    // Starts 116 from the left margin, 6 past its 110 wide label. The symbol field keeps the same
    // gap: its label runs from 330 to 470 and the field begins at 476.
    EDcurstring = field(p, QStringLiteral("EDcurstring"), kLeft + 116, 52, 178, QStringLiteral("Dollars"));
    localizedLabel(p, QStringLiteral("StaticText501"), QStringLiteral("Currency Symbol:"), 330, 54, 140, 20, 12,
                   Qt::AlignRight | Qt::AlignVCenter);
    EDcursymb = field(p, QStringLiteral("EDcursymb"), 476, 52, 79, QStringLiteral("$"));
    label(p, QStringLiteral("StaticText48"), QStringLiteral("Check Print Formats:"), kLeft, 90, 300, 20);
    ListCheckPrintFormats =
        named(new alternatelistbox(p), QStringLiteral("ListCheckPrintFormats"), kLeft, 112, 626, 115);
    ListCheckPrintFormats->setColumnCount(1);
    ListCheckPrintFormats->setDefaultRowHeight(20);
    // The left edge is worked back from the right edge of the list, kLeft + 626, less the button's
    // own width of 60. Change the 60 in both places or the edges no longer line up. At 230 it sits
    // 3 below the list, which ends at 227.
    BevelButton1 = named(new QToolButton(p), QStringLiteral("BevelButton1"), kLeft + 626 - 60, 230, 60, 22);
    BevelButton1->setText(L(QStringLiteral("Edit")));
    // Without a focus policy, a click on the button leaves the keyboard focus in the list, and Tab
    // passes the button by.
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    // The list has no rows yet, so there is nothing to edit and the button starts disabled.
    BevelButton1->setEnabled(false);
    label(p, QStringLiteral("StaticText49"),
          QStringLiteral("Select the Check Print Format for each of your Bank Dorivori:"), kLeft, 262, 626, 20);
    ListAccountCheckPF = named(new alternatelistbox(p), QStringLiteral("ListAccountCheckPF"), kLeft, 284, 626, 175);
    // The column count comes first, so that the headings and widths below refer to columns that
    // exist.
    ListAccountCheckPF->setColumnCount(2);
    ListAccountCheckPF->setHasHeading(true);
    ListAccountCheckPF->setHeading(0, QStringLiteral("Account"));
    ListAccountCheckPF->setHeading(1, QStringLiteral("Check Print Format"));
    // The entries go by position: -1 belongs to the account column and 250 to the format column.
    ListAccountCheckPF->setColumnWidths({-1, 250});
    ListAccountCheckPF->setDefaultRowHeight(20);
}

// Fills the page at index 4. The title is built with localizedLabel and not with heading(), so it
// repeats heading()'s position, size and bold font by hand; a change to heading() has to be made
// here too to keep the pages alike.
void WinCompanySettings::createIntroPage() {
    QWidget* p = PagePanel1->widget(4);
    auto* title = localizedLabel(p, QStringLiteral("StaticText8"), QStringLiteral("Setup Assistant Intro"), 0, 14,
                                 kPageWidth, 24, 14, Qt::AlignHCenter | Qt::AlignTop);
    title->setFont(LayoutFont::font(14, true));
    localizedLabel(
        p, QStringLiteral("StaticText47"),
        QStringLiteral(
            "This setup assistant will help you create a new Tallymoor company file. If you'd like to simply browse "
            "the program, you can leave this assistant at any time by pushing the Leave Setup Assistant button "
            "below.\n\nYou can import your data using several methods, including Delimited Text, IIF files, "
            "Brannoscope Import, Apple Address Book import, and more. Tallymoor also gives you tools to help you "
            "easily enter historical data for use in charts and periodic totals.\n\nDepending on the accounting "
            "system you used before, you will be able to import some if not all of your data. Some popular "
            "accounting solutions, however, do not allow you to export all of your data, which can make it "
            "difficult to migrate to a new solution. Quickbooks\u00ae for Mac, for example, does not allow you to "
            "export information regarding your transactions or your split transactions without purchasing third "
            "party solutions to export the data to a file or database.\n\nThis setup assistant will help you import "
            "and create your Dorivori, People, and Transactions and get you to the point where you can begin using "
            "Tallymoor to track your businesses income, expenses, and balances."),
        kLeft, 48, 626, 276, 12);
    // Placed at 340, below the introduction, which runs from 48 to 324. The text has a fixed
    // height, so a longer introduction needs this button and the note under it moved down as well.
    PushButton18 =
        button(p, QStringLiteral("PushButton18"), QStringLiteral("Generate Sample Data..."), kLeft, 340, 200);
    localizedLabel(p, QStringLiteral("StaticText59"),
                   QStringLiteral("If you'd like to simply browse the program, you can have Tallymoor generate some "
                                  "random Sample Data for you. This will exit the setup assistant and create some "
                                  "Dorivori and Transactions you can then view using the many tools in Tallymoor."),
                   kLeft, 372, 385, 70, 11);
}

// Fills the page at index 5 in two columns: explanations and buttons 358 wide on the left, and the
// account list on the right from 48 to 473. The heights on the left are fixed, so a text that
// needs more lines means shifting everything below it.
void WinCompanySettings::createAccountsPage() {
    QWidget* p = PagePanel1->widget(5);
    heading(p, QStringLiteral("StaticText9"), QStringLiteral("Dorivori"));
    label(p, QStringLiteral("StaticText20"),
          QStringLiteral("Here you can import and create your Dorivori. Dorivori vary from Bank and Credit Card "
                         "accounts (your standard accounts) to expense and income accounts (where your money goes to "
                         "or comes from). You can choose to setup your accounts later, or you can use our recommended "
                         "preset accounts for your industry.\n\nOnce the Dorivori are set up, you can then import "
                         "Transactions, add historical data, and make further changes to your Dorivori."),
          kLeft, 48, 358, 130, 11);
    ListDorivori = named(new LBmainwin(p), QStringLiteral("ListDorivori"), 579 - kPanelLeft, 48, 259, 425);
    // Setup mode before any row: type names in column 1, no balances.
    ListDorivori->setSetupMode();
    // Column 1, which shows the type names in setup mode, gets 80. The widths are set after the
    // mode, since the mode decides what the columns hold.
    ListDorivori->setColumnWidths({-1, 80});
    ListDorivori->setDefaultRowHeight(22);
    ListDorivori->setTextSize(12);
    label(p, QStringLiteral("StaticText21"),
          QStringLiteral("Tallymoor has several Income and Expense Account Presets to allow for quick Account "
                         "creation. These presets are a collection of Dorivori commonly used in the selected "
                         "industry. Selecting and adding a preset will add the specified Dorivori to the end of the "
                         "Account list on the right."),
          kLeft, 184, 358, 80, 11);
    PopupMenu1 = named(new QComboBox(p), QStringLiteral("PopupMenu1"), kLeft, 268, 358, 24);
    PopupMenu1->addItem(L(QStringLiteral("Not Yet Available")));
    PushButton6 = button(p, QStringLiteral("PushButton6"), QStringLiteral("Add Selected Preset"), kLeft, 296, 180, 11);
    label(p, QStringLiteral("StaticText22"),
          QStringLiteral("You can also manually create Dorivori or import Dorivori from compatible file types. You can "
                         "create and import Dorivori at any time in Tallymoor, and do need to create your Dorivori in "
                         "this Company Setup Assistant."),
          kLeft, 334, 358, 64, 11);
    PushButton5 = button(p, QStringLiteral("PushButton5"), QStringLiteral("Create New Account..."), kLeft, 402, 175);
    // Two buttons share the 358 wide column: 175, a gap of 8, and 175 again, which is where the
    // offset of 183 comes from.
    PushButton4 =
        button(p, QStringLiteral("PushButton4"), QStringLiteral("Import From File..."), kLeft + 183, 402, 175);
    PushButton14 = button(p, QStringLiteral("PushButton14"),
                          QStringLiteral("Import Dorivori From Brannoscope Debt/Credit Types..."), kLeft, 434, 358);
}

// Fills the page at index 6 on the same two-column plan as the accounts page, with the list at the
// same place and size, so the two pages line up when the user steps between them.
void WinCompanySettings::createPeoplePage() {
    QWidget* p = PagePanel1->widget(6);
    heading(p, QStringLiteral("StaticText10"), QStringLiteral("People"));
    localizedLabel(
        p, QStringLiteral("StaticText23"),
        QStringLiteral("Here you can import and create your People. People can be classified as Employees, "
                       "Customers, Vendors, or Other. Each transaction in Tallymoor can be associated with a "
                       "person (or multiple people in the case of split transactions), and you can easily "
                       "view the transaction history for each person.\n\nYou can pre-enter people using "
                       "this company setup window, pre-enter people using the People Tracker after you exit "
                       "this window, or you can enter People while entering transactions."),
        kLeft, 48, 358, 150, 11);
    ListPeople = named(new alternatelistbox(p), QStringLiteral("ListPeople"), 579 - kPanelLeft, 48, 259, 425);
    ListPeople->setColumnCount(2);
    // Rows of 18 go with the 10 point text set next; the account list pairs 22 with 12 points.
    // Change the row height and text size together or the names get clipped or spread out.
    ListPeople->setDefaultRowHeight(18);
    ListPeople->setTextSize(10);
    label(p, QStringLiteral("StaticText25"),
          QStringLiteral("Tallymoor can import your People from an address book saved as a vCard file. You can do a "
                         "mass import for each Tallymoor People type (Employee, Customer, Vendor, Other)."),
          kLeft, 204, 358, 48, 11);
    PushButton9 =
        button(p, QStringLiteral("PushButton9"), QStringLiteral("Import People From Address Book..."), kLeft, 254, 283);
    auto* note = label(p, QStringLiteral("StaticText26"),
                       QStringLiteral("Please note: this is a one time import. Tallymoor does not yet sync with "
                                      "your address book, but it does however save the ID number for future syncing "
                                      "features."),
                       kLeft, 284, 358, 44, 10);
    // Only the colour sets this note apart from the text around it besides its smaller 10 point
    // size. It is not changed later in this method, so a local pointer is enough.
    coloured(note, 126, 126, 126);
    label(p, QStringLiteral("StaticText24"),
          QStringLiteral("You can manually create People or import People from compatible file types. You can create "
                         "and import People at any time in Tallymoor, and do need need to create your People in this "
                         "Company Setup Assistant."),
          kLeft, 334, 358, 62, 11);
    // First of a two by two block of buttons. The columns are offset by 183, as on the accounts
    // page, and the rows are 32 apart: 26 of button and 6 of gap.
    PushButton8 = button(p, QStringLiteral("PushButton8"), QStringLiteral("Create New Person..."), kLeft, 400, 175);
    PushButton7 =
        button(p, QStringLiteral("PushButton7"), QStringLiteral("Import From File..."), kLeft + 183, 400, 175);
    PushButton15 =
        button(p, QStringLiteral("PushButton15"), QStringLiteral("Brannoscope Contacts..."), kLeft, 432, 175);
    PushButton16 =
        button(p, QStringLiteral("PushButton16"), QStringLiteral("Brannoscope Employees..."), kLeft + 183, 432, 175);
}

// Fills the page at index 7: the explanation and the bold total across the full width, then two
// columns, each with a text and its button.
void WinCompanySettings::createTransactionsPage() {
    QWidget* p = PagePanel1->widget(7);
    heading(p, QStringLiteral("StaticText27"), QStringLiteral("Transactions"));
    label(p, QStringLiteral("StaticText11"),
          QStringLiteral("Assuming you have created some Dorivori, you can now import Transactions. Many other "
                         "accounting programs do not allow you to export your full transaction history, making it "
                         "difficult to migrate from their program to a new solution. Tallymoor allows you to import "
                         "whatever your previous accounting program will give you access to, and Tallymoor also offers "
                         "the solution of manually entering historical data in set intervals. If you want to maintain "
                         "your sales history by month, for example, you can enter historical data into Tallymoor for "
                         "your Sales Income Account using this setup assistant. You simply reference your previous "
                         "solution once and input the raw numbers into Tallymoor.\n\nThere may be other solutions "
                         "available for exporting your data from your previous accounting application, but they can "
                         "be expensive and are not usually supported by the original producers."),
          kLeft, 48, 626, 145, 11);
    // Kept in a member so the count can be rewritten, and zero until then. It spans the whole
    // page, so a longer number stays centred. Its height of exactly 24 is not above the wrap
    // limit, so it remains on one line.
    STtransactionstotal = label(p, QStringLiteral("STtransactionstotal"), QStringLiteral("0 Entered Transactions"), 0,
                                206, kPageWidth, 24, 12, Qt::AlignHCenter | Qt::AlignTop);
    STtransactionstotal->setFont(LayoutFont::font(12, true));
    localizedLabel(p, QStringLiteral("StaticText30"),
                   QStringLiteral("If you were able to export your Transactions from your previous solution into a "
                                  "format that Tallymoor can recognize, press the button below to import them."),
                   kLeft, 246, 300, 64, 11);
    localizedLabel(p, QStringLiteral("StaticText28"),
                   QStringLiteral("If you'd like to enter historical data for your Income and Expense Dorivori, press "
                                  "the button below to open the historical data editor."),
                   526 - kPanelLeft, 246, 300, 64, 11);
    // Both buttons stand at 316, 6 below their texts, which end at 310. The left one is tied to
    // the margin and the right one to the second column's edge, the same edge as its text.
    PushButton10 =
        button(p, QStringLiteral("PushButton10"), QStringLiteral("Import Transactions From File..."), kLeft, 316, 240);
    PushButton11 = button(p, QStringLiteral("PushButton11"), QStringLiteral("Edit Historical Data..."),
                          526 - kPanelLeft, 316, 240);
}

// Fills the page at index 8. Its texts are stacked with fixed heights down to 474, and two of the
// labels act as links.
void WinCompanySettings::createTutorialPage() {
    QWidget* p = PagePanel1->widget(8);
    heading(p, QStringLiteral("StaticText12"), QStringLiteral("Tutorial"));
    auto* first =
        label(p, QStringLiteral("StaticText41"), QStringLiteral("Double Entry Book-Keeping"), kLeft, 44, 400, 20, 12);
    // label() has already set the regular font, so the bold one has to come after it. The other
    // two subtitles on this page are done the same way.
    first->setFont(LayoutFont::font(12, true));
    label(p, QStringLiteral("StaticText39"),
          QStringLiteral(
              "Now that you're done with the initial setup of your company, you can learn how to actually use "
              "Tallymoor. The first step is understanding double-entry bookkeeping, an accounting method used by "
              "nearly all comprehensive accounting programs. Double-entry bookkeeping is where a transaction goes from "
              "one account to another. Every transaction would be considered a \"transfer\" of funds from one account "
              "to another. This is quite easy to understand when entering transactions between bank accounts with "
              "running balances, but can sometimes become confusing when expense and income accounts are introduced "
              "into the system. An income account, for example \"Software Sales,\" is similar to a limitless bank "
              "account with no running balance. When your company makes a sale, you create a transaction from "
              "\"Software Sales\" into your bank account. Income and expense accounts are similar to \"categories\" in "
              "banking and checkbook applications, but instead they are their own accounts that can be viewed and "
              "reported on.\n\nAnother example is when you make a payment for your telephone bill. You would make a "
              "payment from your bank account to the expense account \"Telephone,\" which would deduct the amount "
              "paid from your bank account and then be shown in the expense account's summary. The money is going to "
              "the expense account, but there are no running balances for income and expense accounts, there are "
              "instead totals for periods of time. Expense and income accounts are basically paths for money to enter "
              "or leave your company, while allowing you to maintain accurate books and easily generate reports."),
          kLeft, 68, 626, 214, 11);
    // A member because the event filter must recognise it by its pointer. It spans the full text
    // width, so the area that reports mouse events is wider than the words.
    StaticText40 = label(p, QStringLiteral("StaticText40"),
                         QStringLiteral("Click Here for more information regarding Double-Entry Bookkeeping"), kLeft,
                         288, 626, 20, 11, Qt::AlignHCenter | Qt::AlignTop);
    auto* second = label(p, QStringLiteral("StaticText42"), QStringLiteral("Interface and Tallymoor Specific Tutorial"),
                         kLeft, 320, 400, 20, 12);
    second->setFont(LayoutFont::font(12, true));
    label(p, QStringLiteral("StaticText43"),
          QStringLiteral("Even though Tallymoor is new, there are quite a few neat and useful tips to learn about the "
                         "interface and program in general. If you'd like to open the Tallymoor Beginners tutorial, "
                         "click on the link below."),
          kLeft, 344, 626, 48, 11);
    StaticText44 = label(p, QStringLiteral("StaticText44"),
                         QStringLiteral("Click Here to launch the Tallymoor Beginners Tutorial"), kLeft, 396, 626, 20,
                         11, Qt::AlignHCenter | Qt::AlignTop);
    auto* done =
        label(p, QStringLiteral("StaticText45"), QStringLiteral("Company Setup Complete!"), kLeft, 430, 400, 20, 12);
    done->setFont(LayoutFont::font(12, true));
    label(p, QStringLiteral("StaticText46"), QStringLiteral("Click the Finish button below to begin using Tallymoor!"),
          kLeft, 454, 500, 20, 11);
    // These labels have no clicked signal, so their mouse events come to the window through its
    // event filter. That one filter also serves the link and the legal name field on the company
    // page, and has to tell the watched objects apart.
    StaticText40->installEventFilter(this);
    StaticText44->installEventFilter(this);
}

// Fills the page at index 9: two default accounts, the sync mode, and the import buttons. The two
// account menus report through hooks.
void WinCompanySettings::createCompanionPage() {
    QWidget* p = PagePanel1->widget(9);
    // Labels start at 0 and are labelRight - 4 wide, so their right-aligned text ends at 352 in
    // window terms, 7 before the controls at 359. Moving the column means changing both constants.
    constexpr int labelRight = 356 - kPanelLeft;
    constexpr int controls = 359 - kPanelLeft;
    auto* top = localizedLabel(
        p, QStringLiteral("StaticText52"),
        QStringLiteral("For the best syncing results with Brannoscope, you may want to first import your Clients, "
                       "Contacts, and Debt/Credit types from Brannoscope. You can do so using the several menu items "
                       "located at File Menu > Import > Brannoscope."),
        kLeft, 14, 626, 70, 12, Qt::AlignHCenter | Qt::AlignTop);
    top->setFont(LayoutFont::font(12, true));
    // One text serves the notes under both account menus, so an edit here changes the two of them.
    const QString accountNote = QStringLiteral(
        "This Account will be used when importing Invoices or Payments, or when importing Debt/Credits of types that "
        "have not been imported as Income Dorivori.");
    localizedLabel(p, QStringLiteral("StaticText53"), QStringLiteral("Default Income Account:"), 0, 96, labelRight - 4,
                   20, 12, Qt::AlignRight | Qt::AlignVCenter);
    PopupMenu2 = named(new QComboBox(p), QStringLiteral("PopupMenu2"), controls, 94, 196, 24);
    auto* note1 = label(p, QStringLiteral("StaticText54"), accountNote, controls, 120, 300, 40, 10);
    coloured(note1, 116, 116, 116);
    localizedLabel(p, QStringLiteral("StaticText531"), QStringLiteral("Default Bank Account:"), 0, 170, labelRight - 4,
                   20, 12, Qt::AlignRight | Qt::AlignVCenter);
    PopupMenu3 = named(new QComboBox(p), QStringLiteral("PopupMenu3"), controls, 168, 196, 24);
    auto* note2 = label(p, QStringLiteral("StaticText57"), accountNote, controls, 194, 300, 40, 10);
    coloured(note2, 116, 116, 116);
    localizedLabel(p, QStringLiteral("StaticText5311"), QStringLiteral("Brannoscope Sync Mode:"), 0, 246,
                   labelRight - 4, 20, 12, Qt::AlignRight | Qt::AlignVCenter);
    // The ids given to this group equal the indexes in BranSyncing, and the group keeps the four
    // modes exclusive. The window owns it.
    BranSyncingGroup = new QButtonGroup(this);
    const QStringList modes{QStringLiteral("No Brannoscope Syncing"),
                            QStringLiteral("Debt/Credits as Transactions once paid in Brannoscope"),
                            QStringLiteral("Payments as Transactions"),
                            QStringLiteral("Invoices as Dorivori Receivable Items (requires Brannoscope 11 or newer)")};
    // On the page the members stand in the order 0, 2, 1, 3.
    const int lineOf[4] = {0, 2, 1, 3};
    // Only the y position uses lineOf; the caption, object name, array index and group id all stay
    // with i. So mode 1 stands at 246 + 24 * 2 = 294 and mode 2 above it at 270. To rearrange the
    // page change lineOf alone, because reordering modes would give the ids other meanings. The
    // last mode gets 473 instead of 400 for its longer caption.
    for (int i = 0; i < 4; ++i) {
        BranSyncing[i] = named(new LocalizedRadioButton(modes[i], p), QStringLiteral("BranSyncing%1").arg(i), controls,
                               246 + 24 * lineOf[i], i == 3 ? 473 : 400, 22);
        BranSyncingGroup->addButton(BranSyncing[i], i);
    }
    // The first mode, no syncing, is the starting state. The group would otherwise begin with no
    // mode checked and a checkedId of -1.
    BranSyncing[0]->setChecked(true);
    // Indented by 29 under the modes, and at 342 it continues their spacing of 24 after the last
    // one at 318. It starts disabled, in keeping with the no syncing mode chosen just above.
    CHBRNconvertDCwhenpaid1 = named(new LocalizedCheckBox(QStringLiteral("Convert when paid in Brannoscope"), p),
                                    QStringLiteral("CHBRNconvertDCwhenpaid1"), controls + 29, 342, 300, 22);
    CHBRNconvertDCwhenpaid1->setEnabled(false);
    StaticText55 = label(p, QStringLiteral("StaticText55"), QStringLiteral("Last Import:"), kLeft, 380, 626, 20, 11,
                         Qt::AlignHCenter | Qt::AlignTop);
    // Runs from 130 to 330, and its neighbour from 342 to 542, which leaves 12 between them.
    PushButton17 = localizedButton(p, QStringLiteral("PushButton17"), QStringLiteral("Import New Brannoscope Items"),
                                   130, 408, 200);
    PushButton171 = localizedButton(p, QStringLiteral("PushButton171"), QStringLiteral("Import All Brannoscope Items"),
                                    342, 408, 200);
    auto* bottom = localizedLabel(
        p, QStringLiteral("StaticText56"),
        QStringLiteral("Import New will show a window with all Brannoscope items of the selected type that have "
                       "created dates newer than your most recent import. Import All will show a window with all valid "
                       "items of the selected type."),
        kLeft, 446, 626, 44, 10, Qt::AlignHCenter | Qt::AlignTop);
    coloured(bottom, 113, 113, 113);
    // The hook is looked up when the signal comes, not when it is connected, so one installed
    // later still works and an unset one is skipped. Filling the menu counts as a change too: the
    // first item added to an empty QComboBox moves the index from -1 to 0, and clearing it moves
    // the index back.
    connect(PopupMenu2, &QComboBox::currentIndexChanged, this, [this] {
        if (hooks().PopupMenu2_Change) hooks().PopupMenu2_Change(*this);
    });
    connect(PopupMenu3, &QComboBox::currentIndexChanged, this, [this] {
        if (hooks().PopupMenu3_Change) hooks().PopupMenu3_Change(*this);
    });
}

// Fills the page at index 10. The rows share boxLeft and a width of 566, and controls on the right
// are placed by counting back from boxLeft + 566. The list comes first, and below it the group box
// with the fields for one currency.
void WinCompanySettings::createCurrenciesPage() {
    QWidget* p = PagePanel1->widget(10);
    constexpr int boxLeft = 240 - kPanelLeft;
    heading(p, QStringLiteral("StaticText60"), QStringLiteral("Currencies"));
    CHusecurrencies = named(new LocalizedCheckBox(QStringLiteral("Enable Currencies"), p),
                            QStringLiteral("CHusecurrencies"), 242 - kPanelLeft, 44, 300, 22);
    stcuredescription1 = label(
        p, QStringLiteral("stcuredescription1"),
        QStringLiteral("Currencies can be entered and used but amounts will not be converted with exchange rates."),
        boxLeft + 22, 66, 540, 18, 11);
    coloured(stcuredescription1, 115, 115, 115);
    label(p, QStringLiteral("StaticText62"), QStringLiteral("Update Currencies From:"), boxLeft, 96, 170, 20, 12,
          Qt::AlignRight | Qt::AlignVCenter);
    RDupdatefromGroup = new QButtonGroup(this);
    const QStringList sources{QStringLiteral("Internet"), QStringLiteral("Brannoscope"), QStringLiteral("None")};
    // Ids again equal the indexes. The buttons are 100 wide and start every 100, from boxLeft +
    // 176, which is 6 past the label's right edge at boxLeft + 170. A caption wider than its 100
    // is clipped at the next button.
    for (int i = 0; i < 3; ++i) {
        RDupdatefrom[i] = named(new LocalizedRadioButton(sources[i], p), QStringLiteral("RDupdatefrom%1").arg(i),
                                boxLeft + 176 + 100 * i, 96, 100, 22);
        RDupdatefromGroup->addButton(RDupdatefrom[i], i);
    }
    // Internet is the starting source, and the description made below starts with the text that
    // fits it. The description is a member, so the two can be kept in step when the source
    // changes.
    RDupdatefrom[0]->setChecked(true);
    pushbuttonupdate = localizedButton(p, QStringLiteral("pushbuttonupdate"), QStringLiteral("Update Now"),
                                       boxLeft + 566 - 107, 94, 107);
    stcuredescription = label(p, QStringLiteral("stcuredescription"),
                              QStringLiteral("Tallymoor will occasionally grab exchange rates from the Internet."),
                              boxLeft + 22, 122, 540, 18, 11);
    coloured(stcuredescription, 115, 115, 115);
    LBcurrencies = named(new alternatelistbox(p), QStringLiteral("LBcurrencies"), boxLeft, 146, 566, 100);
    LBcurrencies->setColumnCount(4);
    LBcurrencies->setHasHeading(true);
    // The heading is blank because this column is given no width further down. The visible columns
    // are 1 to 3.
    LBcurrencies->setHeading(0, QString());
    LBcurrencies->setHeading(1, QStringLiteral("Symbol"));
    LBcurrencies->setHeading(2, QStringLiteral("Exchange Rate"));
    LBcurrencies->setHeading(3, QStringLiteral("Online Tag"));
    // The first column holds the ID and is never seen.
    LBcurrencies->horizontalHeader()->setMinimumSectionSize(0);
    // Comes after the minimum section size is lowered to 0, since the header's minimum is the
    // smallest width it allows a section, and a strip of the ID would otherwise show. The list
    // names only column 0. The column still exists, so the ID of a row can be read from its cell
    // though the user does not see it.
    LBcurrencies->setColumnWidths({0});
    LBcurrencies->setDefaultRowHeight(20);
    BBdefaultcurrency = named(new LocalizedBevelButton(p), QStringLiteral("BBdefaultcurrency"), boxLeft, 248, 109, 18);
    // This localized button takes its caption raw, while the two QToolButtons beside it have
    // theirs passed through L.
    BBdefaultcurrency->setText(QStringLiteral("Set as Default"));
    BBdefaultcurrency->setFocusPolicy(Qt::NoFocus);
    // Worked out from the right edge: 108 for the New Currency button, a gap of 6, then this
    // button's own 122. That places it from boxLeft + 330 to boxLeft + 452, with its neighbour
    // starting at boxLeft + 458.
    BBdeletecurrency =
        named(new QToolButton(p), QStringLiteral("BBdeletecurrency"), boxLeft + 566 - 108 - 6 - 122, 248, 122, 18);
    BBdeletecurrency->setText(L(QStringLiteral("Remove Currency")));
    BBdeletecurrency->setToolTip(L(QStringLiteral("Delete the selected Currency.")));
    // As with the other two buttons under the list, a click leaves the keyboard focus where it
    // was.
    BBdeletecurrency->setFocusPolicy(Qt::NoFocus);
    BBnewcurrency = named(new QToolButton(p), QStringLiteral("BBnewcurrency"), boxLeft + 566 - 108, 248, 108, 18);
    BBnewcurrency->setText(L(QStringLiteral("New Currency")));
    BBnewcurrency->setToolTip(L(QStringLiteral("Create a new Currency.")));
    BBnewcurrency->setFocusPolicy(Qt::NoFocus);

    // The controls inside have the box as their parent, so their positions count from its corner
    // and not from the page, and moving the box moves them all.
    GroupBox15 = named(new LocalizedGroupBox(p), QStringLiteral("GroupBox15"), boxLeft, 274, 566, 112);
    // Qt hands a parent's font down to children that set none of their own. The labels inside call
    // setFont with 12 points and so do not follow this size.
    GroupBox15->setFont(LayoutFont::font(10));
    localizedLabel(GroupBox15, QStringLiteral("stcurrencysign"), QStringLiteral("Currency Sign:"), 10, 14, 110, 20, 12,
                   Qt::AlignRight | Qt::AlignVCenter);
    // Built directly rather than with field(), because the height here is 20 and field() fixes it
    // at 22.
    EDcursign = named(new SelectAllEditField(GroupBox15), QStringLiteral("EDcursign"), 126, 14, 80, 20);
    localizedLabel(GroupBox15, QStringLiteral("stexchangerate"), QStringLiteral("Exchange Rate:"), 10, 44, 110, 20, 12,
                   Qt::AlignRight | Qt::AlignVCenter);
    EDcurexchange = named(new SelectAllEditField(GroupBox15), QStringLiteral("EDcurexchange"), 126, 44, 80, 20);
    // A member, unlike the other labels in the box, so the currency named after the rate can be
    // changed. USD is only the starting text.
    STcurintag = localizedLabel(GroupBox15, QStringLiteral("STcurintag"), QStringLiteral("in USD"), 212, 44, 200, 20);
    localizedLabel(GroupBox15, QStringLiteral("stonlinetag"), QStringLiteral("Online Tag:"), 10, 74, 110, 20, 12,
                   Qt::AlignRight | Qt::AlignVCenter);
    POPcuronlinetag = named(new LocalizedPopupMenu(GroupBox15), QStringLiteral("POPcuronlinetag"), 126, 72, 281, 24);
    // Disabling the box disables every control in it, so none needs its own call, and enabling the
    // box brings them back together. A control disabled by its own setEnabled(false) would stay
    // disabled when the box is enabled.
    GroupBox15->setEnabled(false);

    CHsaveperitem = named(new LocalizedCheckBox(QStringLiteral("Save Exchange Rates on Per-Item Basis"), p),
                          QStringLiteral("CHsaveperitem"), boxLeft, 394, 400, 22);
    // Explains the check box above, indented by 22 so that it lines up under the caption and not
    // under the box. Its width of 544 makes up for the indent: 22 + 544 ends at the same 566 as
    // the list.
    auto* perItem = label(p, QStringLiteral("StaticText61"),
                          QStringLiteral("If selected, each Transaction that is not created in the default currency "
                                         "will have the current exchange rate stored into the item when it is "
                                         "created. This will help maintain historical data more accurately and will "
                                         "prevent updating exchange rates from affecting your previously entered "
                                         "items."),
                          boxLeft + 22, 418, 544, 60, 11);
    coloured(perItem, 115, 115, 115);
}
