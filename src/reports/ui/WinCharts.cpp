/*
 * Lets the user pick a chart and a grouping and turns the choice into load requests to the canvas.
 * Pop-up changes, the Refresh button, the one-shot timer and DrawAnew all end in loadRequest,
 * which passes on the grouping row, the chart's tag and whether the load is forced. loadPopups
 * refills both pop-ups when the window opens and whenever it becomes active, carrying the
 * selections over; loadingpopups holds back load requests meanwhile. The window shown to the rest
 * of the program is a single shared one, made on demand.
 */
#include "reports/ui/WinCharts.h"

#include "base/AppServices.h"
#include "base/UiService.h"
#include "companyfile/SampleData.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/LocalizedControls.h"
#include "reports/ChartChoices.h"
#include "reports/ui/CanvCharts.h"

#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// The window deletes itself on close, which sets this QPointer to null; the next instance() then
// makes a new window instead of using a dangling pointer.
QPointer<WinCharts>& sharedWindow() {
    static QPointer<WinCharts> window;
    return window;
}

const QString kExpenseVsIncome = QStringLiteral("expensevsincome");

}  // namespace

WinCharts::WinCharts(QWidget* parent) : LocalizedWindow(parent, Document) {
    setObjectName(QStringLiteral("WinCharts"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Charts"));
    resize(741, 450);
    setMinimumSize(741, 450);
    setMaximumSize(32000, 32000);

    const auto right = EdgeLocks{.left = false, .top = true, .right = true, .bottom = false};

    StaticText1 = new LocalizedStaticText(QStringLiteral("Chart:"), this);
    StaticText1->setGeometry(10, 10, 74, 20);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupMenu1 = new LocalizedPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Wide enough for the longest chart name; the caption beside it is
    // right-aligned and keeps its right edge.
    PopupMenu1->setGeometry(92, 11, 248, 20);
    PopupMenu1->setFocusPolicy(Qt::ClickFocus);
    StaticText2 = new LocalizedStaticText(QStringLiteral("Display:"), this);
    StaticText2->setGeometry(344, 10, 51, 20);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupMenu2 = new LocalizedPopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->setGeometry(407, 11, 195, 20);
    PopupMenu2->setFocusPolicy(Qt::ClickFocus);
    ProgressWheel1 = new QProgressBar(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    // A range of 0 to 0 makes Qt show a busy indicator without a percentage.
    ProgressWheel1->setRange(0, 0);
    ProgressWheel1->setTextVisible(false);
    ProgressWheel1->setGeometry(617, 12, 16, 16);
    ProgressWheel1->setVisible(false);
    EdgeLocks::apply(ProgressWheel1, right);
    PushButton1 = new LocalizedPushButton(QStringLiteral("Refresh"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(641, 9, 80, 20);
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    PushButton1->setFocusPolicy(Qt::ClickFocus);
    EdgeLocks::apply(PushButton1, right);
    // The canvas takes all the space below the row of controls: 41 + 409 gives the starting height
    // of 450.
    Canvas1 = new CanvCharts(this);
    Canvas1->setGeometry(0, 41, 741, 409);
    EdgeLocks::apply(Canvas1, EdgeLocks{.left = true, .top = true, .right = true, .bottom = true});
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);

    PopupMenu1->Change = [this] { PopupMenu1_Change(); };
    PopupMenu2->Change = [this] { PopupMenu2_Change(); };
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Action(); });
    // The pop-ups are filled as the window first shows, whether or not the
    // window system activates it.
    Open = [this] { loadPopups(); };

    Canvas1_Open();
    // Filling the pop-ups requests no load, so the first chart is asked for by this single shot,
    // 500 ms after construction. If no chart row is selected by then, loadRequest returns without
    // doing anything.
    Timer1->start();
    // Paired with the removal in the destructor, so that no pointer to a destroyed window stays
    // registered.
    AfterChange::addDrawnView(this);
}

WinCharts::~WinCharts() { AfterChange::removeDrawnView(this); }

void WinCharts::DrawAnew() { loadRequest(true); }

// May be null, when no window has been made yet or the last one was closed; instance() is the call
// that creates one.
WinCharts* WinCharts::shared() { return sharedWindow(); }

WinCharts* WinCharts::instance() {
    if (!sharedWindow())
        sharedWindow() = new WinCharts();
    return sharedWindow();
}

void WinCharts::showShared() {
    WinCharts* window = instance();
    LocalizedWindow::bringForward(window);
}

void WinCharts::install() {
    AppServices::instance().ShowCharts = [] { showShared(); };
    SampleData::setShowChartWindow([] { showShared(); });
}

void WinCharts::Canvas1_Open() { Canvas1->mychartswindow = this; }

// With no row selected (index -1) the result is an invalid QVariant, which loadRequest tests for.
QVariant WinCharts::chosenTag() const {
    const int row = PopupMenu1->currentIndex();
    return row >= 0 ? PopupMenu1->itemData(row) : QVariant();
}

void WinCharts::loadRequest(bool force) {
    const QVariant tag = chosenTag();
    // Nothing is asked for without a chart row or without a grouping.
    if (!tag.isValid() || tag.toString().isEmpty() || PopupMenu2->currentIndex() < 0)
        return;
    Canvas1->loadchart(PopupMenu2->currentIndex(), tag, force);
}

// Grouping rows 0 and 2 are not allowed with "expensevsincome", so the selection moves one row on:
// 0 becomes 1, 2 becomes 3. That change runs PopupMenu2_Change, which makes the load request,
// hence the early return here.
void WinCharts::PopupMenu1_Change() {
    const int grouping = PopupMenu2->currentIndex();
    if ((grouping == 0 || grouping == 2) &&
        chosenTag().toString().compare(kExpenseVsIncome, Qt::CaseInsensitive) == 0) {
        PopupMenu2->setCurrentIndex(grouping + 1);
        Ui::service().beep();
        return;
    }
    if (loadingpopups)
        return;
    loadRequest(false);
}

// Applies the same rule when the grouping is what changed. Rows 1 and 3 pass the test, so the
// nested call goes no further than one step.
void WinCharts::PopupMenu2_Change() {
    const int grouping = PopupMenu2->currentIndex();
    if ((grouping == 0 || grouping == 2) &&
        chosenTag().toString().compare(kExpenseVsIncome, Qt::CaseInsensitive) == 0) {
        // Runs this handler again for the next row, which loads the chart;
        // the request below then repeats it unchanged.
        PopupMenu2->setCurrentIndex(grouping + 1);
        Ui::service().beep();
    }
    // Comes after the row correction on purpose: a refill still gets a permitted grouping, but
    // starts no load.
    if (loadingpopups)
        return;
    loadRequest(false);
}

void WinCharts::PushButton1_Action() { loadRequest(true); }

void WinCharts::Timer1_Action() { loadRequest(false); }

void WinCharts::Event_Activate() { loadPopups(); }

void WinCharts::loadPopups() {
    loadingpopups = true;
    // Both selections have to be read before clear() drops them.
    const QVariant previousTag = chosenTag();
    const int previousGrouping = PopupMenu2->currentIndex();
    bool complete = false;
    {
        // Filled without change events (Qt would select row 0 as the first
        // row goes in); the selection rules are applied below.
        const QSignalBlocker blockChart(PopupMenu1);
        const QSignalBlocker blockDisplay(PopupMenu2);
        PopupMenu1->clear();
        PopupMenu2->clear();
        PopupMenu1->setCurrentIndex(-1);
        const ChartChoices::Rows chart = ChartChoices::chartRows();
        int selected = -1;
        for (const ChartChoices::Row& row : chart.rows) {
            if (row.separator) {
                PopupMenu1->insertSeparator(PopupMenu1->count());
                continue;
            }
            PopupMenu1->addItem(row.text, row.tag);
            // The row just added is the last one, and separators count as rows: with three charts
            // and a separator ahead of it, a match goes in as row 4, count() being 5 by then.
            if (ChartChoices::selectsAgain(row, previousTag))
                selected = PopupMenu1->count() - 1;
        }
        PopupMenu1->setCurrentIndex(selected);
        complete = chart.complete;
        // Only a complete list gets a default chart and the groupings. Otherwise the Display
        // pop-up stays empty at -1, which makes loadRequest refuse, and the canvas is told that
        // the choices could not be read.
        if (complete) {
            if (PopupMenu1->currentIndex() < 0 && PopupMenu1->count() > 0)
                PopupMenu1->setCurrentIndex(0);
            const QStringList groupings = ChartChoices::groupings();
            PopupMenu2->addItems(groupings);
            // On the first fill previousGrouping is -1, so row 0 is taken; if the chart is
            // "expensevsincome", the handler called below moves that on to row 1.
            PopupMenu2->setCurrentIndex(previousGrouping >= 0 && previousGrouping < groupings.size() ? previousGrouping
                                                                                                      : 0);
        } else {
            PopupMenu2->setCurrentIndex(-1);
        }
    }
    // The Display pop-up's selection was made: its handler runs as it would
    // for any selection (the year-to-year guard; no load during the refill).
    if (complete)
        PopupMenu2_Change();
    else
        Canvas1->choicesCouldNotBeRead();
    // Lowered only after PopupMenu2_Change has run; any earlier and each activation of the window
    // would request a load.
    loadingpopups = false;
}

void WinCharts::_fileprint_Action() { Canvas1->doprint(); }

bool WinCharts::handlesMenuCommand(const QString& name) const {
    return name.compare(QLatin1String("FilePrint"), Qt::CaseInsensitive) == 0;
}

// False tells the caller that the command was not run here.
bool WinCharts::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name))
        return false;
    _fileprint_Action();
    return true;
}

// Qt sends ActivationChange both when the window gains and when it loses activation;
// isActiveWindow() lets only the gain refill the pop-ups.
void WinCharts::changeEvent(QEvent* event) {
    LocalizedWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

// The canvas is drawn again for the new size, with -1, -1 as the mouse position, the same
// off-canvas value its leaveEvent stores.
void WinCharts::resizeEvent(QResizeEvent* event) {
    LocalizedWindow::resizeEvent(event);
    if (Canvas1)
        Canvas1->redraw(false, -1, -1);
}
