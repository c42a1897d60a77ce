/*
 * Gathers the report choices from the controls and hands them to the canvas that draws the report.
 * OpenReport builds the window, sets ReportType and calls LoadFromType, which sets the pop-ups by
 * code and runs their handlers by hand. Type, account, period and detail go through doitemchanged,
 * which copies them into Canvas1 and redraws at once or, for the date fields, when Timer1 fires.
 * Font size, currency and excluded accounts are stored in the canvas separately, by their own
 * handlers or dialog.
 */
#include "reports/ui/WinReport.h"

#include "base/OpenCompany.h"
#include "controls/ui/AppMenuBar.h"
#include "controls/ui/AskingWindow.h"
#include "base/AppServices.h"
#include "base/localizations.h"
#include "controls/ui/DateSelectorPopup.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/LocalizedControls.h"
#include "controls/ui/ProgressWheel.h"
#include "controls/ui/SelectAllEditField.h"
#include "data/ui/ComboPickerTarget.h"
#include "format/ModCurrency.h"
#include "reports/ReportChoice.h"
#include "reports/ReportScroll.h"
#include "reports/ui/CanvReports.h"
#include "reports/ui/WinExcludedDorivori.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The report type pop-up shows its longest type whole; the controls right of
// it move over by what it gained.
constexpr int kTypeWidth = 325;
// 325 - 189 = 136 pixels, so the content starts at 856 x 509 and may shrink to 836 x 400. A
// control placed right of the pop-up must add kShift to its x.
constexpr int kShift = kTypeWidth - 189;
constexpr QSize kContentSize(720 + kShift, 509);
constexpr QSize kContentMinimum(700 + kShift, 400);

// The line between the choices and the report.
class SeparatorLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The line sits on the widget's last pixel row. Placed at y 104 and 10 high, Canvas2 draws it
    // at 113, directly above the canvas, which starts at 114.
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.setPen(QColor(100, 100, 100));
        g.drawLine(0, height() - 1, width(), height() - 1);
    }
};

// The position of a row is its report type number, separators included: "Specific Account" is 12
// and "Balance Sheet" is 14. LoadFromType selects by this number and doitemchanged passes it to
// the canvas, so adding, removing or moving a row renumbers the reports after it.
const QStringList kTypeRows = {
    QStringLiteral("Taxable Income"),
    QStringLiteral("Deductible Expenses"),
    QStringLiteral("Taxable Income and Deductible Expenses"),
    QStringLiteral("-"),
    QStringLiteral("Non-Taxable Income"),
    QStringLiteral("Non-Deductible Expenses"),
    QStringLiteral("Non-Taxable Income and Non-Deductible Expenses"),
    QStringLiteral("-"),
    QStringLiteral("All Income"),
    QStringLiteral("All Expenses"),
    QStringLiteral("All Income and Expenses"),
    QStringLiteral("-"),
    QStringLiteral("Specific Account"),
    QStringLiteral("-"),
    QStringLiteral("Balance Sheet"),
    QStringLiteral("Profit and Loss Standard"),
    QStringLiteral("Cash Flows"),
    QStringLiteral("-"),
    QStringLiteral("General Ledger"),
};

// Rows of "-" are separators, which count as rows.
void fillRows(QComboBox* box, const QStringList& rows) {
    // QComboBox selects the first item added to an empty box and signals the change; the blocker
    // keeps filling from looking like a user's choice.
    const QSignalBlocker quiet(box);
    for (const QString& row : rows) {
        if (row == QLatin1String("-"))
            box->insertSeparator(box->count());
        else
            box->addItem(row);
    }
}

QLabel* caption(QWidget* parent, const QString& text, const QRect& frame, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

void greyText(QWidget* label) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(123, 123, 123));
    label->setPalette(p);
}

}  // namespace

WinReport::WinReport(QWidget* parent) : LocalizedWindow(parent, Document) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Tallymoor Report"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a shared menu bar the window simply has none, and the sizing further down adds no
    // height for it.
    if (AppMenuBar* menus = AppMenuBar::shared())
        layout->setMenuBar(menus->makeMenuBar(this));
    auto* content = new QWidget(this);
    content->resize(kContentSize);
    content->setMinimumSize(kContentMinimum);
    layout->addWidget(content);
    buildControls(content);

    // Two single-shot timers with separate jobs: Timer1 delays the redraw after date edits,
    // resizeSettle the redraw after a resize.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &WinReport::Timer1_Action);
    resizeSettle = new QTimer(this);
    resizeSettle->setSingleShot(true);
    resizeSettle->setInterval(kResizeSettleMs);
    connect(resizeSettle, &QTimer::timeout, this, &WinReport::Event_Resized);

    // The controls open before the creator sets the report up.
    ensureOpened();
    // The menu bar takes its height from the window, so it is added here to leave the content its
    // full kContentSize.
    resize(kContentSize + QSize(0, layout->menuBar() ? layout->menuBar()->sizeHint().height() : 0));
    // Gives a first redraw two seconds after building, unless a date change restarts the timer
    // with its shorter wait first.
    Timer1->start();
    // Paired with the removal in the destructor; without that, the list would keep a pointer to a
    // destroyed window.
    AfterChange::addDrawnView(this);
}

WinReport::~WinReport() { AfterChange::removeDrawnView(this); }

// Redraws with the choices already stored in the canvas; the controls are not read again.
void WinReport::DrawAnew() { Canvas1->redraw(); }

// Places the controls by hand in content coordinates. The canvas is made first, and the hooks that
// need later controls look them up only when they run, after this method has finished.
void WinReport::buildControls(QWidget* c) {
    Canvas1 = new CanvReports(c);
    Canvas1->setGeometry(0, 114, 705 + kShift, 380);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    EdgeLocks::apply(Canvas1, {true, true, true, true});
    Canvas1->Open = [this] { Canvas1_Open(); };

    ScrollBar1 = new QScrollBar(Qt::Vertical, c);
    ScrollBar1->setGeometry(705 + kShift, 114, 16, 380);
    // The flags run left, top, right, bottom: this bar follows the right edge and stretches in
    // height with the window.
    EdgeLocks::apply(ScrollBar1, {false, true, true, true});

    StaticText1 = caption(c, QStringLiteral("Report Type:"), QRect(0, 14, 98, 20), Qt::AlignRight);

    PopupMenu1 = new LocalizedPopupMenu(c);
    PopupMenu1->setGeometry(105, 16, kTypeWidth, 20);
    fillRows(PopupMenu1, kTypeRows);
    PopupMenu1->Change = [this] { PopupMenu1_Change(); };

    PopupMenu2 = new QComboBox(c);
    PopupMenu2->setGeometry(105, 41, kTypeWidth, 20);
    // Stays disabled until PopupMenu1_Change meets a report type that takes an account.
    PopupMenu2->setEnabled(false);
    connect(PopupMenu2, &QComboBox::currentIndexChanged, this, [this] { PopupMenu2_Change(); });

    PopupDateSelector = new DateSelectorPopup(c);
    PopupDateSelector->setGeometry(322 + kShift, 16, 203, 20);
    // The date fields do not exist yet at this point. The lambda reads the members when the
    // selector opens, and by then both are set.
    PopupDateSelector->Open = [this] {
        PopupDateSelector->mydatefromfield = datefromfield;
        PopupDateSelector->mydatetofield = datetofield;
    };

    datefromfield = new SelectAllEditField(c);
    datefromfield->setGeometry(322 + kShift, 39, 80, 20);
    datetofield = new SelectAllEditField(c);
    datetofield->setGeometry(444 + kShift, 39, 80, 20);
    for (SelectAllEditField* field : {datefromfield, datetofield}) {
        field->Open = [field] { field->isdatefield = true; };
        // The preset turns to Custom before the key reaches the text.
        field->KeyDown = [this](const QString&) { return datefield_KeyDown(); };
    }
    // textChanged also fires when code sets the text, so dates written by the program take the
    // same deferred path as typed ones.
    connect(datefromfield, &QLineEdit::textChanged, this, [this] { datefromfield_TextChange(); });
    connect(datetofield, &QLineEdit::textChanged, this, [this] { datetofield_TextChange(); });

    StaticText2 = caption(c, QStringLiteral("to"), QRect(409 + kShift, 40, 27, 20), Qt::AlignHCenter);
    greyText(StaticText2);

    ProgressWheel1 = new ProgressWheel(c);
    ProgressWheel1->setGeometry(569 + kShift, 42, 16, 16);
    ProgressWheel1->hide();

    Canvas2 = new SeparatorLine(c);
    Canvas2->setGeometry(0, 104, 721 + kShift, 10);
    EdgeLocks::apply(Canvas2, {true, true, true, false});

    CheckBox1 = new QCheckBox(QStringLiteral("Show Individual Items"), c);
    CheckBox1->setGeometry(537 + kShift, 15, 177, 20);
    // clicked, unlike toggled, stays silent when PopupMenu1_Change unticks the box by code, so a
    // change of type does not draw a second time through here.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1_Action(); });

    StaticText3 = new LocalizedStaticText(QStringLiteral("Loading..."), c);
    StaticText3->setGeometry(588 + kShift, 40, 100, 20);
    greyText(StaticText3);
    StaticText3->hide();

    ScrollBar2 = new QScrollBar(Qt::Horizontal, c);
    ScrollBar2->setGeometry(0, 493, 705 + kShift, 16);
    EdgeLocks::apply(ScrollBar2, {true, false, true, true});
    for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setSingleStep(1);
        bar->setPageStep(20);
        bar->setTracking(true);
    }
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1_ValueChanged(); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2_ValueChanged(); });

    StaticText4 = caption(c, QStringLiteral("Font Size:"), QRect(0, 71, 98, 20), Qt::AlignRight);

    PopupMenu11 = new LocalizedPopupMenu(c);
    PopupMenu11->setGeometry(105, 73, 87, 20);
    fillRows(PopupMenu11, {QStringLiteral("+3"), QStringLiteral("+2"), QStringLiteral("+1"), QStringLiteral("Default"),
                           QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3")});
    {
        const QSignalBlocker quiet(PopupMenu11);
        PopupMenu11->setCurrentIndex(ReportChoice::FontRowDefault);
    }
    PopupMenu11->Change = [this] { PopupMenu11_Change(); };

    StaticText41 = caption(c, QStringLiteral("View Currency:"), QRect(216 + kShift, 72, 100, 20), Qt::AlignRight);

    PopCurrency = new LocalizedPopupMenu(c);
    PopCurrency->setGeometry(323 + kShift, 74, 201, 20);
    PopCurrency->Change = [this] { PopCurrency_Change(); };

    PushButton1 = new QPushButton(QStringLiteral("Exclude Dorivori..."), c);
    PushButton1->setGeometry(537 + kShift, 74, 168, 20);
    // Qt makes push buttons in a QDialog auto-default, and Enter in a date field could then press
    // this one.
    PushButton1->setAutoDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // The wheel and its text follow the canvas's own signals, so they cover each drawing,
    // whichever control or timer asked for it.
    connect(Canvas1, &CanvReports::loadingStarted, this, [this] {
        ProgressWheel1->show();
        StaticText3->show();
    });
    connect(Canvas1, &CanvReports::loadingEnded, this, [this] {
        ProgressWheel1->hide();
        StaticText3->hide();
    });
}

// ---- opening ---------------------------------------------------------------------------

WinReport* WinReport::OpenReport(int reportType, qint64 accountid) {
    // Read before the new window is built, so that it names the window the user came from and not
    // this one. closeEvent uses it to give the keys back.
    QWidget* asking = AskingWindow::current();
    auto* window = new WinReport();
    window->askedBy_ = asking;
    // Must be set before LoadFromType, which reads the type from this member and not from an
    // argument.
    window->ReportType = reportType;
    window->LoadFromType(accountid);
    // The keys go to the report: Close Window closes it, not the window it
    // was asked from.
    LocalizedWindow::bringForward(window);
    return window;
}

// Sets the hooks through which other code opens reports without knowing this class. The plain
// report passes -1 for no account.
void WinReport::install() {
    AppServices& s = AppServices::instance();
    s.OpenReport = [](int reportType) { OpenReport(reportType, -1); };
    s.OpenAccountReport = [](int accountID) { OpenReport(ReportTypes::SpecificAccount, accountID); };
}

// ---- the report choice -----------------------------------------------------------------

void WinReport::LoadFromType(qint64 accountid) {
    // A type refused here leaves the controls as built, and the first drawing is left to Timer1.
    if (!ReportChoice::loadsType(ReportType))
        return;
    {
        const QSignalBlocker quiet(PopupMenu1);
        PopupMenu1->setCurrentIndex(ReportType);
    }
    // Run also when the row was selected already, so every report starts
    // drawing at once.
    PopupMenu1_Change();
    // PopupMenu1_Change has already filled the account menu without knowing the account asked for,
    // so it is loaded again with that ID. The handler is then called directly, which draws even if
    // the selected row did not change. A report opened on an account skips the preset below.
    if (ReportType == ReportTypes::SpecificAccount && accountid != -1) {
        Globals::LoadInfoToPopUp(PopupMenu2, 3, accountid);
        if (PopupMenu2->currentIndex() >= 0)
            PopupMenu2_Change();
    } else if (const auto preset = ReportChoice::presetOnLoad(ReportType)) {
        PopupDateSelector->setCurrentIndex(*preset);
    }
    loadcurrencies(QString());
}

// Applies the rules ReportChoice gives for the chosen row: which controls show or are enabled,
// whether the items box is unticked, and which period preset to pick. An empty preset leaves the
// period as it is.
void WinReport::PopupMenu1_Change() {
    const int row = PopupMenu1->currentIndex();
    const ReportChoice::TypeChange change = ReportChoice::typeChangeFor(row);
    StaticText2->setVisible(change.stopVisible);
    datetofield->setVisible(change.stopVisible);
    if (change.itemsUnchecked)
        CheckBox1->setChecked(false);
    CheckBox1->setEnabled(change.itemsEnabled);
    if (change.preset)
        PopupDateSelector->setCurrentIndex(*change.preset);
    PopupDateSelector->setEnabled(change.presetEnabled);
    datefromfield->setEnabled(true);
    datetofield->setEnabled(change.stopEnabled);

    // Reports on an account draw from irfloadaccountmenu, once an account is selected. Returning
    // here avoids a second drawing below.
    if (change.accountsEnabled) {
        PopupMenu2->setEnabled(true);
        irfloadaccountmenu();
        return;
    }
    PopupMenu2->setEnabled(false);
    {
        // Clearing moves the index to -1, which would run PopupMenu2_Change and draw early. With
        // the menu empty, doitemchanged then reports account -1.
        const QSignalBlocker quiet(PopupMenu2);
        PopupMenu2->clear();
    }
    doitemchanged(true);
}

// Copies the choices into the canvas even when the drawing is deferred, so Timer1_Action has only
// to redraw. Edits at 0, 0.4 and 0.8 seconds give one drawing at 1.8.
void WinReport::doitemchanged(bool now) {
    Canvas1->startdate = ReportChoice::periodBound(datefromfield->text());
    Canvas1->stopdate = ReportChoice::periodBound(datetofield->text());
    Canvas1->DrawEachItem = CheckBox1->isChecked();
    // With no account selected the canvas gets -1 and an empty name, so nothing lingers from an
    // earlier account report.
    const int account = PopupMenu2->currentIndex();
    Canvas1->accountfor = account >= 0 ? ComboPickerTarget::rowTag(PopupMenu2, account) : -1;
    Canvas1->accountName = account >= 0 ? PopupMenu2->itemText(account) : QString();
    Canvas1->reporttype = PopupMenu1->currentIndex();
    if (now) {
        Canvas1->redraw();
        return;
    }
    // Every deferred change starts the count again: a run of them draws once.
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    Timer1->start();
}

// Notes the selected account's ID before the refill and passes it on, 0 when there is none, so
// that the choice can be kept. If no row is selected afterwards, nothing is drawn from here.
void WinReport::irfloadaccountmenu() {
    const int row = PopupMenu2->currentIndex();
    const qint64 selected = row >= 0 ? ComboPickerTarget::rowTag(PopupMenu2, row) : 0;
    Globals::LoadInfoToPopUp(PopupMenu2, 3, selected);
    if (PopupMenu2->currentIndex() >= 0)
        PopupMenu2_Change();
}

void WinReport::loadcurrencies(const QString& selectID) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0000419"));
    // While this is set, PopCurrency_Change stores the currency but does not draw, so filling the
    // menu causes no redraw.
    LoadingCurrencies = true;
    const ReportChoice::CurrencyRows rows =
        ReportChoice::currencyRows(ModCurrency::currencies(), ModCurrency::defaultcurrency(), selectID);
    {
        const QSignalBlocker quiet(PopCurrency);
        PopCurrency->clear();
        for (const ReportChoice::CurrencyRow& row : rows.rows) {
            // An empty tag marks a separator. It still takes up a row, which keeps rows.selected
            // in step with the menu.
            if (row.tag.isEmpty()) {
                PopCurrency->insertSeparator(PopCurrency->count());
                continue;
            }
            QString label = row.label;
            // Only the word is translated: "EUR DEFAULT" loses its last 7 letters, keeps "EUR "
            // with the space, and gets the local word for DEFAULT. The tag stays as it was.
            if (row.tag == QLatin1String("trans"))
                label = localizations::getlocalstring(label);
            else if (label.endsWith(QLatin1String(" DEFAULT")))
                label = label.chopped(7) + localizations::getlocalstring(QStringLiteral("DEFAULT"));
            PopCurrency->addItem(label, row.tag);
        }
        PopCurrency->setCurrentIndex(rows.selected);
    }
    // The blocker silenced the selection above, so the handler is called by hand to store the
    // currency in the canvas.
    PopCurrency_Change();
    LoadingCurrencies = false;
}

// ---- handlers ----------------------------------------------------------------------------

void WinReport::Canvas1_Open() {
    // The scroll bars are made after the canvas, so they are handed over when it opens and not
    // when it is created.
    Canvas1->myreportwin = this;
    Canvas1->myscrolly = ScrollBar1;
    Canvas1->myscrollx = ScrollBar2;
}

void WinReport::PopupMenu2_Change() { doitemchanged(true); }

void WinReport::ScrollBar1_ValueChanged() {
    // Each bar moves its own axis and passes the canvas's current position for the other, so
    // scrolling down does not lose the sideways position.
    Canvas1->scrollto(Canvas1->currentscrollx, ReportScrollRange::position(ScrollBar1->value(), ScrollBar1->minimum()));
}

void WinReport::ScrollBar2_ValueChanged() {
    Canvas1->scrollto(ReportScrollRange::position(ScrollBar2->value(), ScrollBar2->minimum()), Canvas1->currentscrolly);
}

bool WinReport::datefield_KeyDown() {
    // A selector with fewer than two rows is left alone. The result is false either way, and the
    // key still reaches the text.
    if (PopupDateSelector->currentIndex() != ReportChoice::PresetCustom && PopupDateSelector->count() > 1)
        PopupDateSelector->setCurrentIndex(ReportChoice::PresetCustom);
    return false;
}

void WinReport::datefromfield_TextChange() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("00501-0021"));
    doitemchanged(false);
}

void WinReport::datetofield_TextChange() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("00501-0022"));
    doitemchanged(false);
}

void WinReport::Timer1_Action() { Canvas1->redraw(); }

void WinReport::CheckBox1_Action() { doitemchanged(true); }

void WinReport::PopupMenu11_Change() {
    const int row = PopupMenu11->currentIndex();
    // With no row selected the last font size stays in force, though the report is still redrawn.
    if (row >= 0)
        Canvas1->fontadjust = ReportChoice::fontAdjustForRow(row);
    doitemchanged(true);
}

void WinReport::PopCurrency_Change() {
    if (PopCurrency->currentIndex() >= 0)
        Canvas1->DisplayedCurrency = PopCurrency->currentData().toString();
    if (!LoadingCurrencies)
        doitemchanged(true);
}

void WinReport::PushButton1_Action() {
    // The dialog is filled before it is shown. open() returns at once, so the new exclusions
    // arrive later, through the dialog's SaveDorivori, which also redraws. The dialog deletes
    // itself on closing, so no pointer is kept.
    auto* dialog = new WinExcludedDorivori(this);
    dialog->IRFloadaccounts(Canvas1);
    dialog->open();
}

// Runs once resizeSettle has gone 250 ms without a restart, so a long drag ends in a single
// redraw.
void WinReport::Event_Resized() { Canvas1->redraw(); }

bool WinReport::_fileprint_Action() {
    Canvas1->doprint();
    return false;
}

bool WinReport::handlesMenuCommand(const QString& name) const {
    // Letter case is ignored: "FilePrint" matches as well as "fileprint".
    return name.compare(QLatin1String("fileprint"), Qt::CaseInsensitive) == 0;
}

bool WinReport::runMenuCommand(const QString& name) {
    if (!handlesMenuCommand(name))
        return false;
    return _fileprint_Action();
}

void WinReport::closeEvent(QCloseEvent* event) {
    // Asked before the base class handles the close, since closing can take the active state away.
    // The keys go back only if the close was accepted and this window had them, so closing it from
    // the background does not pull another window forward.
    const bool hadKeys = isActiveWindow();
    LocalizedWindow::closeEvent(event);
    if (event->isAccepted() && hadKeys && askedBy_ != this)
        AskingWindow::giveKeysBack(askedBy_);
}

void WinReport::resizeEvent(QResizeEvent* event) {
    LocalizedWindow::resizeEvent(event);
    // Nothing is drawn while the user drags; the drawing follows once the
    // size has stayed put. The first sizing at show is not a resize.
    if (isVisible() && event->oldSize().isValid() && event->oldSize() != event->size())
        resizeSettle->start();
}
