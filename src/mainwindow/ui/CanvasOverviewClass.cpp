/*
 * Paints the overview from figures stored in its public fields and tracks which chart region the
 * pointer is in. Each paint gathers a fresh context and passes it with MyRegions to
 * OverviewDrawing. Mouse moves are tested against that same list, and the resulting WithinRegionID
 * feeds the next paint.
 */
#include "mainwindow/ui/CanvasOverviewClass.h"

#include "base/FailureLog.h"
#include "base/OpenCompany.h"
#include "data/CompanySettings.h"
#include "format/ModCurrency.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

CanvasOverviewClass::CanvasOverviewClass(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CanvOverview"));
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt reports moves only while a button is held, and hovering would label
    // nothing.
    setMouseTracking(true);
    // The paint covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::function<QPoint(const QWidget&)>& CanvasOverviewClass::pointerPosition() {
    static std::function<QPoint(const QWidget&)> position = [](const QWidget& w) {
        return w.mapFromGlobal(QCursor::pos());
    };
    return position;
}

void CanvasOverviewClass::paintEvent(QPaintEvent*) {
    OverviewDrawing::Context c;
    c.W = width();
    c.H = height();
    c.WithinRegionID = WithinRegionID;
    if (!WithinRegionID.isEmpty())
        c.pointer = pointerPosition()(*this);
    if (OpenCompany::instance().hasOpenCompany()) {
        // An exception must not leave a paint event; on a failed read the drawing goes on with
        // whatever was set before it.
        try {
            c.companyName = Globals::GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("string"), 1)
                                .toString();
            c.currencySymbol = ModCurrency::getcurrencysymbol(ModCurrency::defaultcurrency());
        } catch (const std::exception& e) {
            FailureLog::swallowed(lcData(), "CanvasOverviewClass::paint", e);
        }
    }
    QPainter g(this);
    // A mismatch draws empty data and drops the hover from this paint only; the stored figures and
    // region stay as they are.
    const bool ours = dataOpening == OpenCompany::instance().opening();
    if (!ours)
        c.WithinRegionID.clear();
    OverviewCanvasData none;
    OverviewDrawing::Paint(g, c, ours ? data : none, MyRegions);
}

void CanvasOverviewClass::Event_MouseMove(int x, int y) {
    // The first region containing the point wins. A move inside the same region still repaints,
    // because the pointer position is read afresh while painting.
    for (const ChartRegion& r : MyRegions) {
        if (r.IsWithinRegion(x, y)) {
            WithinRegionID = r.ID;
            update();
            return;
        }
    }
    // Moves over empty ground cost no repaint unless a label has to disappear.
    if (WithinRegionID.isEmpty())
        return;
    WithinRegionID.clear();
    update();
}

void CanvasOverviewClass::mouseMoveEvent(QMouseEvent* event) {
    Event_MouseMove(int(event->position().x()), int(event->position().y()));
    QWidget::mouseMoveEvent(event);
}
