// The main window's layout: every control the window holds, made in the
// order of the layout table and connected as it is made.

#include "mainwindow/ui/WinMain.h"

#include "controls/LayoutFont.h"
#include "base/localizations.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/NewContMenu.h"
#include "controls/ui/SelectAllEditField.h"
#include "controls/ui/alternatelistbox.h"
#include "base/HTTPSocket.h"
#include "mainwindow/MainWindowSeams.h"
#include "register/ui/TRNSComboEditor.h"
#include "register/ui/TRNSTextEditor.h"
#include "mainwindow/ui/CanvasToolbarBackgroundClass.h"
#include "mainwindow/ui/RecurringItemsPage.h"
#include "mainwindow/ui/SearchAndPeoplePages.h"
#include "mainwindow/ui/OverviewPage.h"
#include "register/RegisterColumns.h"

#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

using namespace MainWindowLayout;

namespace {
// The account list's context menu pops up through the window's pop-up hook,
// which tests answer.
class ListContextMenu : public NewContMenu {
public:
    using NewContMenu::NewContMenu;

protected:
    // The menu opens at the mouse pointer, and null is the answer when it is dismissed.
    QAction* popUp(QMenu& menu) override { return WinMain::popUpMenu(menu, QCursor::pos()); }
};

}  // namespace

// Walks the layout table once, making, connecting and registering each control, then makes the
// timers, the socket and the context menu, opens the controls and creates the page objects. The
// order of the table matters: a container must come before what it holds, PagePanel1 before the
// controls on its pages, and ListTransactions before its two cell editors.
void WinMain::buildLayout() {
    content = new MainWindowContent(this);
    setCentralWidget(content);
    content->resize(kDesignContent);

    auto pushButton = [](const QString& caption, double points, bool bold, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setFont(LayoutFont::font(points, bold));
        b->setAutoDefault(false);
        return b;
    };
    // Translates its text itself, whereas pushButton shows the caption as given. Plain text format
    // keeps Qt from reading a translation that contains markup characters as rich text.
    auto label = [](const QString& text, double points, const QColor& color, QWidget* parent) {
        auto* l = new QLabel(localizations::getlocalstring(text), parent);
        l->setTextFormat(Qt::PlainText);
        l->setFont(LayoutFont::font(points));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
        return l;
    };
    auto wheel = [](QWidget* parent) {
        auto* w = new QProgressBar(parent);
        // An empty range from 0 to 0 makes QProgressBar show a moving busy indicator instead of a
        // percentage.
        w->setRange(0, 0);
        w->setTextVisible(false);
        return w;
    };
    // Filled when the loop reaches PagePanel1; until then there is no page to index.
    QList<QWidget*> pages;
    for (const Control& c : controls()) {
        QWidget* parent = content;
        // A control on the panel goes into the page its table entry numbers. One in another named
        // container is looked up among the controls already added, and one without a container
        // sits directly on the content.
        if (c.container == QLatin1String("PagePanel1"))
            parent = pages.at(c.page);
        else if (!c.container.isEmpty())
            parent = content->widget(c.container);
        // Every branch below sets w besides its own member, since the common code after the
        // branches registers and hides the control through w.
        QWidget* w = nullptr;
        const QString& n = c.name;
        if (n == "ListDorivoriBackdropNotTransparent") {
            w = ListDorivoriBackdropNotTransparent = new QWidget(parent);
            // One flat grey wherever the list leaves its background undrawn.
            QPalette backdrop = w->palette();
            backdrop.setColor(QPalette::Window, QColor(232, 232, 232));
            w->setPalette(backdrop);
            w->setAutoFillBackground(true);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (n == "CanvToolbarBackground") {
            w = CanvToolbarBackground = new CanvasToolbarBackgroundClass(parent);
            CanvToolbarBackground->Open = [this] { CanvToolbarBackground->MyWindow = this; };
            CanvToolbarBackground->WantsText = [this] { return CanvToolbarBackground_WantsText(); };
            CanvToolbarBackground->WantsPopup = [this] { CanvToolbarBackground_WantsPopup(); };
        } else if (n == "EDSearchField") {
            w = EDSearchField = new SelectAllEditField(parent);
            EDSearchField->setPlaceholderText(localizations::getlocalstring(QStringLiteral("Search...")));
            EDSearchField->setFont(LayoutFont::font(12));
        } else if (n == "BTNOther") {
            w = BTNOther = pushButton(QStringLiteral("..."), 18, true, parent);
            connect(BTNOther, &QPushButton::clicked, this, [this] { BTNOther_Action(); });
        } else if (n == "BTNNew") {
            w = BTNNew = pushButton(QStringLiteral("+"), 18, true, parent);
            connect(BTNNew, &QPushButton::clicked, this, [this] { BTNNew_Action(); });
        } else if (n == "POPYear") {
            w = POPYear = new QComboBox(parent);
            POPYear->setFont(LayoutFont::font(12));
            POPYear->addItem(QStringLiteral("2015"));
            POPYear->setCurrentIndex(0);
            // Connected after the first row is in: adding a row to an empty combo box moves its
            // index from -1 to 0, which would otherwise call POPYear_Change in a half-built
            // window.
            connect(POPYear, &QComboBox::currentIndexChanged, this, [this] { POPYear_Change(); });
        } else if (n.startsWith(QLatin1String("AccountFilter"))) {
            static const QStringList captions{"All Dorivori", "Bank/Cash", "Income/Expense", "Bank Cash Income"};
            auto* b = new LocalizedBevelButton(parent);
            // The number of buttons made so far picks the caption: the first finds 0 and becomes
            // "All Dorivori", the fourth finds 3 and becomes "Bank Cash Income". The table may
            // therefore hold at most four filters, in the order of the captions.
            b->setText(captions.at(accountFilter_.size()));
            b->setCheckable(true);
            // The list is empty only for the first button, so that one alone starts pressed.
            b->setChecked(accountFilter_.isEmpty());
            b->setFont(LayoutFont::font(11));
            b->setFocusPolicy(Qt::NoFocus);
            accountFilter_ << b;
            w = b;
        } else if (n == "ListDorivori") {
            w = ListDorivori = new LBmainwinCanv(parent);
            ListDorivori->setObjectName(n);
            ListDorivori->ColumnCount = 1;
            // Set before the Change handler is assigned, so this first selection does not reach
            // ListDorivori_Change while later controls are still null.
            ListDorivori->setListIndex(0);
            ListDorivori->Change = [this] { ListDorivori_Change(); };
            ListDorivori->WasDoubleClick = [this] { ListDorivori_WasDoubleClick(); };
            ListDorivori->MakeContextualMenu = [this] { ListDorivori_MakeContextualMenu(); };
            ListDorivori->WantsRecurAmount = [this] { return ListDorivori_WantsRecurAmount(); };
        } else if (n == "NSSearchFieldControlMBS1") {
            auto* field = new QLineEdit(parent);
            holdWholeTexts(field);
            field->setPlaceholderText(localizations::getlocalstring(QStringLiteral("Search...")));
            field->setClearButtonEnabled(true);
            // The search reads the hidden field; the one the user types in
            // passes its text on.
            connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
                EDSearchField->setText(text);
            });
            w = NSSearchFieldControlMBS1 = field;
        } else if (n == "PagePanel1") {
            PagePanel1 = new QStackedWidget(parent);
            // The pages go into the stack and into the list in the same order, so a table entry's
            // page number, 0 to 4, is also the stack's index. They are made without a parent
            // because addWidget takes them over.
            for (int i = 0; i < 5; ++i) {
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("PagePanel1Page%1").arg(i));
                PagePanel1->addWidget(page);
                pages << page;
            }
            PagePanel1->setCurrentIndex(0);
            w = PagePanel1;
        } else if (n == "CanvTotals") {
            w = CanvTotals = new CANVtotalsbar(parent);
            CanvTotals->Open = [this] { CanvTotals_Open(); };
        } else if (n == "ProgressWheel1") {
            w = ProgressWheel1 = wheel(parent);
        } else if (n == "ListTransactions") {
            ListTransactions = new LBTransactionViewer(parent);
            ListTransactions->setObjectName(n);
            QStringList widths;
            for (int i = 0; i < RegisterColumns::registerColumns().size(); ++i) {
                const RegisterColumns::Column& col = RegisterColumns::registerColumns().at(i);
                ListTransactions->setHeading(i, col.heading);
                // A negative width becomes a star in the comma-separated list; widths of 80, -1
                // and 60, for example, would give "80,*,60".
                widths << (col.width < 0 ? QStringLiteral("*") : QString::number(col.width));
            }
            ListTransactions->setHasHeading(true);
            ListTransactions->setColumnWidths(widths.join(QLatin1Char(',')));
            ListTransactions->setDefaultRowHeight(25);
            ListTransactions->setFont(LayoutFont::font(11));
            ListTransactions->Open = [this] { ListTransactions_Open(); };
            w = ListTransactions;
        } else if (n == "ComboingField" || n == "EditingField") {
            // The register makes its two cell editors together.
            if (!EditingField) {
                // The table may name either editor first. That entry makes both and fills both
                // members; the other then finds EditingField set and only picks its own. The
                // editors share the parent of the entry that came first.
                ListTransactions->MakeCellEditors(parent);
                EditingField = ListTransactions->textEditor();
                ComboingField = ListTransactions->comboEditor();
                EditingField->setFont(LayoutFont::font(12));
                ComboingField->setFont(LayoutFont::font(12));
            }
            // The cast gives both arms of the conditional a common type, as the two editor classes
            // are unrelated pointers to the compiler.
            w = n == "ComboingField" ? static_cast<QWidget*>(ComboingField) : EditingField;
        } else if (n == "LBSearch") {
            LBSearch = new LocalizedListBox(parent);
            LBSearch->setObjectName(n);
            LBSearch->setColumnCount(2);
            LBSearch->setHasHeading(false);
            // Two columns of equal width.
            LBSearch->setColumnWidths({-1, -1});
            LBSearch->setDefaultRowHeight(24);
            LBSearch->setSelectionMode(QAbstractItemView::SingleSelection);
            LBSearch->setFont(LayoutFont::font(11));
            w = LBSearch;
        } else if (n == "STNoResults") {
            w = STNoResults = label(QStringLiteral("No Results"), 30, QColor(125, 125, 125), parent);
            // The label paints its own background, so whatever lies beneath it does not show
            // through the text.
            STNoResults->setAutoFillBackground(true);
        } else if (n == "ProgressWheel2") {
            w = ProgressWheel2 = wheel(parent);
        } else if (n == "LBRecurringItems") {
            LBRecurringItems = new alternatelistbox(parent);
            LBRecurringItems->setColumnCount(6);
            const QStringList headings{"From", "To", "Payee", "Recur Every", "Next Recur", "Amount"};
            for (int i = 0; i < headings.size(); ++i)
                LBRecurringItems->setHeading(i, headings.at(i));
            LBRecurringItems->setHasHeading(true);
            // One entry for each of the six headings. The last four columns are fixed and take 390
            // together; From and To have no fixed width, marked by -1 as in LBSearch.
            LBRecurringItems->setColumnWidths({-1, -1, 130, 100, 80, 80});
            LBRecurringItems->setDefaultRowHeight(24);
            w = LBRecurringItems;
        } else if (n == "CanvRecurringBack") {
            w = CanvRecurringBack = new QWidget(parent);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (n == "PBReviewPendingRecur") {
            w = PBReviewPendingRecur = pushButton(QStringLiteral("Recurred Items: 0"), 12, false, parent);
            // Starts disabled to agree with its caption of 0 items and with the text of
            // STRecurExplain.
            PBReviewPendingRecur->setEnabled(false);
            PBReviewPendingRecur->setDefault(true);
        } else if (n == "STRecurExplain") {
            w = STRecurExplain = label(QStringLiteral("You have no recurring items awaiting review."), 12,
                                       QColor(132, 132, 132), parent);
        } else if (n == "CanvRecurringBottom") {
            w = CanvRecurringBottom = new QWidget(parent);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (n == "BTNRecurAdd") {
            w = BTNRecurAdd = pushButton(QStringLiteral("+"), 13, true, parent);
        } else if (n == "BTNRecurDelete") {
            w = BTNRecurDelete = pushButton(QStringLiteral("-"), 13, true, parent);
        } else if (n == "LBPeople") {
            LBPeople = new alternatelistbox(parent);
            LBPeople->setColumnCount(5);
            const QStringList headings{"Name", "Company", "Type", "Phone", "Email"};
            for (int i = 0; i < headings.size(); ++i)
                LBPeople->setHeading(i, headings.at(i));
            LBPeople->setHasHeading(true);
            LBPeople->setColumnWidths({-1, -1, 90, 100, -1});
            LBPeople->setDefaultRowHeight(20);
            // Several people can be selected at once, which the Merge Selected button depends on;
            // LBSearch by contrast allows a single row.
            LBPeople->setSelectionMode(QAbstractItemView::ExtendedSelection);
            w = LBPeople;
        } else if (n == "CanvRecurringBottom1") {
            w = CanvRecurringBottom1 = new QWidget(parent);
            w->setFocusPolicy(Qt::NoFocus);
        } else if (n == "BTNPeopleAdd") {
            w = BTNPeopleAdd = pushButton(QStringLiteral("+"), 13, true, parent);
        } else if (n == "BTNPeopleDelete") {
            w = BTNPeopleDelete = pushButton(QStringLiteral("-"), 13, true, parent);
        } else if (n == "POPPeopleFilter") {
            w = POPPeopleFilter = new QComboBox(parent);
            // Only the shown text is translated. The rows keep the order of peopleFilterRows, so
            // the index identifies a filter in any language.
            for (const QString& row : peopleFilterRows())
                POPPeopleFilter->addItem(localizations::getlocalstring(row));
            POPPeopleFilter->setCurrentIndex(0);
            POPPeopleFilter->setFont(LayoutFont::font(11));
        } else if (n == "BTNPeopleMerge") {
            w = BTNPeopleMerge = pushButton(QStringLiteral("Merge Selected"), 11, false, parent);
        } else if (n == "STNoResultsContacts") {
            w = STNoResultsContacts = label(QStringLiteral("No Results"), 30, QColor(125, 125, 125), parent);
            STNoResultsContacts->setAutoFillBackground(true);
        } else if (n == "CanvOverview") {
            w = CanvOverview = new CanvasOverviewClass(parent);
        } else if (n == "ProgressWheelOverview") {
            w = ProgressWheelOverview = wheel(parent);
        }
        // A table name that no branch knows leaves w null, so a new entry in the table needs its
        // branch above.
        Q_ASSERT(w);
        // Registers the control under its name together with its rectangle and locks. Later
        // entries find it by that name as their container, and the shift of the two buttons below
        // relies on it too.
        content->add(n, w, c.container, c.page, c.rect, c.locks);
        // Only hiding is done explicitly: Qt shows the remaining children along with the window,
        // while one hidden here stays hidden until it is shown by name.
        if (!c.visible)
            w->setVisible(false);
    }
    content->relayout();

    // Timeouts are delivered by the event loop, so none of the timers started here can fire before
    // this method has finished.
    TMrecurringtrans = new QTimer(this);
    TMrecurringtrans->setInterval(kRecurringPeriodMs);
    connect(TMrecurringtrans, &QTimer::timeout, this, [this] { TMrecurringtrans_Action(); });
    TMrecurringtrans->start();
    Timer2 = new QTimer(this);
    // Fires once, kStartupCheckDelayMs after the layout is built; the other two timers repeat.
    Timer2->setSingleShot(true);
    Timer2->setInterval(kStartupCheckDelayMs);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Action(); });
    Timer2->start();
    TimerCheckUpdateAccountListBalances = new QTimer(this);
    TimerCheckUpdateAccountListBalances->setInterval(kBalanceRepaintPeriodMs);
    connect(TimerCheckUpdateAccountListBalances, &QTimer::timeout, this, [] {
        // The hook is looked up at each tick, so it may be installed or replaced after the window
        // was built. An empty one makes the tick do nothing.
        if (auto& tick = MainWindowSeams::seams().AccountListBalanceTick)
            tick();
    });
    TimerCheckUpdateAccountListBalances->start();
    TCPSocket1 = new HTTPSocket(this);
    // The address the reply came from is dropped; the handler judges the reply alone.
    connect(TCPSocket1, &HTTPSocket::PageReceived, this,
            [this](const QUrl&, const UpdateCheck::Reply& reply) { TCPSocket1_PageReceived(reply); });
    // Made through the subclass above so that its pop-up can be answered by a test. The chosen
    // item comes back as text and tag.
    ContextualMenuPLActions = new ListContextMenu(this);
    ContextualMenuPLActions->Action = [this](const QString& text, const QString& tag) {
        ContextualMenuPLActions_Action(text, tag);
    };

    // The controls open before the window: the strip learns its window and
    // the style, the New and Other buttons settle 7 points lower.
    CanvToolbarBackground->ensureOpened();
    // The Open handlers were assigned in the loop but are run only here, once every control and
    // timer exists, so that they may reach any of them.
    CanvTotals->ensureOpened();
    ListTransactions->ensureOpened();
    for (const QString& name : {QStringLiteral("BTNNew"), QStringLiteral("BTNOther")})
        content->setPlace(name, content->place(name).translated(0, 7));

    // The page objects come last because each is handed the whole window and may use any control
    // in it. No pointer is kept here; runMenuCommand gets at the search page through
    // SearchAndPeoplePages::of.
    new RecurringItemsPage(*this);
    new SearchAndPeoplePages(*this);
    new OverviewPage(*this);
}

// Bounded by the buttons actually made, so it also answers null for a filter that buildLayout has
// not reached yet. Callers must be ready for null.
LocalizedBevelButton* WinMain::AccountFilter(int index) const {
    return (index >= 0 && index < accountFilter_.size()) ? accountFilter_.at(index) : nullptr;
}
