#include "reports/ui/CanvReports.h"

#include "base/Clock.h"
#include "base/OpenCompany.h"
#include "base/UiService.h"
#include "base/localizations.h"
#include "data/BalanceCache.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"
#include "reports/ReportPrint.h"
#include "reports/ReportScroll.h"
#include "reports/ReportSurface.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QWheelEvent>

CanvReports::CanvReports(QWidget* parent) : QWidget(parent) {}

CanvReports::~CanvReports() { myprocthread.stop(); }

ReportSettings CanvReports::snapshot() const {
    ReportSettings s;
    s.reporttype = reporttype;
    s.accountfor = accountfor;
    s.accountName = accountName;
    s.startdate = startdate;
    s.stopdate = stopdate;
    s.DisplayedCurrency = DisplayedCurrency;
    s.fontadjust = fontadjust;
    s.ExcludedDorivori = ExcludedDorivori;
    s.DrawEachItem = DrawEachItem;
    s.LegalCompanyName =
        Globals::GetCompanySetting(QStringLiteral("LegalCompanyName"), QStringLiteral("string"), 1).toString();
    s.currencies = ModCurrency::snapshot();
    s.today = Clock::today();
    return s;
}

void CanvReports::openEvent() {
    // The worker is made with the canvas; the window links itself now.
    if (Open)
        Open();
}

void CanvReports::showEvent(QShowEvent* event) {
    ensureOpened();
    QWidget::showEvent(event);
}

void CanvReports::redraw() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("00503-0027R"));
    if (myprocthread.runningnow())
        StopLoading();
    if (!OpenCompany::instance().hasOpenCompany())
        return;
    const quint64 generation = myprocthread.start(snapshot(), width());
    if (generation == 0) {
        // A company whose file is gone, or not yet followed where it went,
        // reads nothing: the report says so rather than waiting for a run.
        ReportRunResult unread;
        unread.couldNotBeRead = true;
        showDrawing(std::move(unread), true);
        hideLoading();
        return;
    }
    emit loadingStarted();
    // The replaced timer is stopped at once; it may be the one whose tick
    // is running (a failure report waits on the user), so it goes later.
    if (MyTimer) {
        MyTimer->stop();
        MyTimer->deleteLater();
    }
    MyTimer = new CanvReportsThreadTimer(this, &myprocthread, generation, this);
    MyTimer->start();
}

void CanvReports::StopLoading() { myprocthread.stop(); }

void CanvReports::showDrawing(ReportRunResult&& result, bool repaint) {
    mydrawpict = std::move(result.picture);
    mypictheight = result.extent.mypictheight;
    if (result.extent.mypictwidth)
        mypictwidth = *result.extent.mypictwidth;
    // Nothing to scroll to beside the line that says so.
    couldNotBeRead = result.couldNotBeRead;
    if (couldNotBeRead)
        mypictwidth = 0;
    BalanceCache::Store({std::move(result.cacheWrites), result.asked, {}, {}, {}}, this);
    if (repaint)
        update();
}

void CanvReports::drawingFailed(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        if (OpenCompany::instance().unhandledFailure)
            OpenCompany::instance().unhandledFailure(&e);
    } catch (...) {
        if (OpenCompany::instance().unhandledFailure)
            OpenCompany::instance().unhandledFailure(nullptr);
    }
}

void CanvReports::hideLoading() { emit loadingEnded(); }

void CanvReports::scrolltoCurrent() { scrollto(currentscrollx, currentscrolly); }

void CanvReports::paintEvent(QPaintEvent*) {
    if (couldNotBeRead) {
        QPainter painter(this);
        PainterSurface g(painter, width(), height());
        ReportEngine::DrawCouldNotBeRead(g, fontadjust);
        return;
    }
    if (mydrawpict.isNull())
        return;
    QPainter g(this);
    g.drawImage(QPoint(-10 * currentscrollx, -10 * currentscrolly), mydrawpict);
}

void CanvReports::wheelEvent(QWheelEvent* event) {
    const int steps = wheel_.steps(event->angleDelta().y());
    // The bar holds its value within its range and scrolls the canvas
    // through its change handler.
    if (myscrolly && steps != 0)
        myscrolly->setValue(myscrolly->value() + steps);
    event->ignore();
}

ReportExtent CanvReports::StartDraw(ReportSurface& g, bool drawtocanv) {
    ReportEngine engine(OpenCompany::instance().db(), BalanceCache::ForCurrentThread(), snapshot());
    return engine.StartDraw(g, drawtocanv);
}

bool CanvReports::AddAccount(qint64 accountid, ReportSurface& g, int x, int& y, double& runningtotal,
                             bool dosubaccounts, bool issubaccount, bool toscreen) {
    ReportEngine engine(OpenCompany::instance().db(), BalanceCache::ForCurrentThread(), snapshot());
    return engine.AddAccount(accountid, g, x, y, runningtotal, dosubaccounts, issubaccount, toscreen);
}

QString CanvReports::GetChartDescription() const {
    return ReportEngine::GetChartDescription(OpenCompany::instance().db(), snapshot());
}

bool CanvReports::nextpagecheck(bool drawtocanv, ReportSurface& g, int& y) {
    ReportEngine engine(OpenCompany::instance().db(), BalanceCache::ForCurrentThread(), snapshot());
    return engine.nextpagecheck(drawtocanv, g, y);
}

void CanvReports::doprint() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("00503-0013R"));
    QPagedPaintDevice* device = Ui::service().choosePrinter();
    if (!device)
        return;
    // A printer turned to a PDF file gets the file written whole or not at
    // all; paper gets its pages once the report is known whole.
    ReportPrint::Target target;
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (printer && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        target.pdf = {printer->outputFileName(), printer->pageLayout(), printer->resolution(), printer->docName(),
                      printer->creator(), printer->pdfVersion()};
    else
        target.device = device;
    // The printed copy is drawn from its own copy of the choices; the
    // screen's picture, its extent and a drawing under way are left alone.
    const QPointer<CanvReports> self(this);
    ReportPrint::Outcome printed = ReportPrint::run(snapshot(), target);
    if (printed.failure)
        std::rethrow_exception(printed.failure);
    if (printed.notWritten)
        Ui::service().message(localizations::getlocalstring(QStringLiteral("The report could not be printed.")),
                              target.pdf.path);
    if (self)
        BalanceCache::Store({std::move(printed.cacheWrites), printed.asked, {}, {}, {}}, this);
}

void CanvReports::updatemyscrollbar() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("00503-0031"));
    const auto apply = [](QScrollBar* bar, int canvasSize, int pictureSize) {
        if (!bar)
            return;
        const int remembered = bar->value();
        const ReportScrollRange range = ReportScrollRange::forSizes(canvasSize, pictureSize);
        bar->setMinimum(range.minimum);
        bar->setMaximum(range.maximum);
        bar->setValue(range.value);
        bar->setValue(remembered);
    };
    apply(myscrolly, height(), mypictheight);
    apply(myscrollx, width(), mypictwidth);
}

void CanvReports::scrollto(int x, int y) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("00503-0028"));
    currentscrollx = x;
    currentscrolly = y;
    update();
}
