#include "checks/ui/CanvCheckEditor.h"

#include "base/UiService.h"
#include "base/localizations.h"
#include "checks/CheckDrawing.h"
#include "checks/CheckFormats.h"
#include "checks/PageSetupText.h"
#include "checks/ui/CheckPrinting.h"
#include "controls/GraphicsExtras.h"
#include "controls/ui/PrintDialogs.h"
#include "data/CompanySettings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <cmath>

CanvCheckEditor::CanvCheckEditor(QWidget* parent) : QWidget(parent) {}

bool CanvCheckEditor::LoadTransactionAsCheck(const CheckPrintClass* check, bool flag, QPainter* surface,
                                             bool dontDraw) {
    Q_UNUSED(flag);
    CheckLayout::CheckValues& values = *this;
    values = CheckLayout::sampleValues();
    if (check) {
        AmountIn = check->Amount;
        DateIn = check->Date;
        Memo = check->Memo;
        CheckNumber = check->CheckNumber;
        Payee = check->PayeeName;
        PayeeAddress = check->PayeeAddress;
    }
    AddressIn = Globals::GetCompanySetting(QStringLiteral("CompanyAddress"), QStringLiteral("string"), 1).toString();
    if (!dontDraw)
        CreateMyDrawPict(surface, nullptr);
    return true;
}

void CanvCheckEditor::CreateMyDrawPict(QPainter* surface, const QPageLayout* pageSetup) {
    const CheckFormats::Format format = CheckFormats::read(CheckFormatTypeInteger);
    if (!format.found)
        return;
    const QPageLayout layout = pageSetup ? *pageSetup : PageSetupText::layoutFor(format.PageSetupString);
    const PageSetupText::PagePoints page = PageSetupText::pagePoints(layout);
    page_ = page;
    mypicwidth = page.width;
    mypicheight = page.height;

    QPainter own;
    QPainter* g = surface;
    if (!g) {
        MyDrawPict = GraphicsExtras::MakeNewPicture(nullptr, page.width, page.height, 32);
        MyDrawPict.fill(Qt::white);
        own.begin(&MyDrawPict);
        g = &own;
    }
    if (ItemNameAndLocations.isEmpty())
        LoadItemNameAndLocations(format.LayoutText, g);
    // Fields are kept whole on the page as they are drawn, each by the box
    // of what it prints; the list keeps where the user put them, so a field
    // left off by a smaller page is back in its place on a larger one.
    CheckDrawing::drawPreprinted(*g, page, MODENOW == 0, ItemNameAndLocations, ItemDatas, reservedTexts());
    if (surface)
        return;
    own.end();
    updatemyscrollbar();
    scrollto(currentscrolly, currentscrollx);
}

QHash<QString, QString> CanvCheckEditor::reservedTexts() const {
    CheckLayout::CheckValues sample = CheckLayout::sampleValues();
    sample.AddressIn = AddressIn;
    return CheckLayout::reservedTexts(ItemNameAndLocations, sample);
}

CheckDrawing::PlacedField CanvCheckEditor::frameOf(int index, const QHash<QString, QString>& reserved) const {
    const QString& entry = ItemNameAndLocations.at(index);
    const QString name = CheckLayout::entryName(entry);
    return CheckDrawing::placeField(entry, name, reserved.value(name), PageSetupText::printableArea(page_));
}

QString CanvCheckEditor::shownEntry(int index) const {
    const QString& entry = ItemNameAndLocations.at(index);
    const CheckDrawing::PlacedField placed = frameOf(index, reservedTexts());
    const CheckLayout::Numbers n = CheckLayout::entryNumbers(entry);
    const QPointF stored(CheckLayout::wholeUnits(n.x), CheckLayout::wholeUnits(n.y));
    if (placed.at == stored)
        return entry;
    // Whole units toward the inside of the printable area, so the box stays in it.
    const auto inward = [](double to, double from) {
        return static_cast<int>(to > from ? std::ceil(to) : std::floor(to));
    };
    return CheckLayout::movedEntry(entry, inward(placed.at.x(), stored.x()), inward(placed.at.y(), stored.y()));
}

void CanvCheckEditor::LoadItemNameAndLocations(const QString& layoutText, QPainter* surface) {
    Q_UNUSED(surface);
    ItemNameAndLocations = CheckLayout::parse(layoutText);
    ItemDatas = CheckLayout::itemDatas(ItemNameAndLocations, MODENOW != 0, *this);
}

void CanvCheckEditor::NewVariable(const QString& name, bool redraw) {
    ItemNameAndLocations << CheckLayout::newEntry(name);
    ItemDatas.insert(name, name);
    if (redraw)
        CreateMyDrawPict(nullptr, nullptr);
}

bool CanvCheckEditor::SaveFormat() {
    return CheckFormats::saveLayout(CheckFormatTypeInteger, CheckLayout::save(ItemNameAndLocations));
}

bool CanvCheckEditor::DoPrint() {
    const CheckFormats::Format format = CheckFormats::read(CheckFormatTypeInteger);
    if (!format.found) {
        CheckFormats::reportMissing(CheckFormats::Missing::Printing);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(PageSetupText::layoutFor(format.PageSetupString));
    // The editor measures fields from the paper's corner, so the printout
    // does too; otherwise every field would land the margins further in.
    printer.setFullPage(true);
    if (!PrintDialogs::service().print(printer, nullptr))
        return false;
    // The fields are placed on the paper and margins the printer has now:
    // the user may have chosen another paper in the dialog.
    const QPageLayout printed = printer.pageLayout();
    if (ItemNameAndLocations.isEmpty())
        LoadItemNameAndLocations(format.LayoutText, nullptr);
    const QStringList unreadable = CheckDrawing::unreadableFields(PageSetupText::pagePoints(printed),
                                                                  ItemNameAndLocations, ItemDatas, reservedTexts());
    if (!unreadable.isEmpty()) {
        CheckPrinting::refuseUnreadable(unreadable, CheckPrinting::Remedy::Move);
        return false;
    }
    QPainter page;
    if (!page.begin(&printer))
        return false;
    CheckDrawing::scaleToPoints(page);
    CreateMyDrawPict(&page, &printed);
    page.end();
    return true;
}

bool CanvCheckEditor::Event_MouseDown(int x, int y) {
    if (PartToHide)
        PartToHide->hide();
    const int px = x + 10 * currentscrollx;
    const int py = y + 10 * currentscrolly;
    const QHash<QString, QString> reserved = reservedTexts();
    for (int i = 0; i < ItemNameAndLocations.size(); ++i) {
        // A field is picked up anywhere on the frame drawn for it, its edges
        // included.
        const CheckDrawing::PlacedField frame = frameOf(i, reserved);
        if (!frame.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QPointF(px, py)))
            continue;
        if (Removenextclick) {
            DraggingItem = -1;
            ItemNameAndLocations.removeAt(i);
            CreateMyDrawPict(nullptr, nullptr);
            Removenextclick = false;
            // The entry that moved into this place is not tested.
            continue;
        }
        DragXOffset = static_cast<int>(std::trunc(px - frame.at.x()));
        DragYOffset = static_cast<int>(std::trunc(py - frame.at.y()));
        DraggingItem = i;
        return true;
    }
    Removenextclick = false;
    DraggingItem = -1;
    return false;
}

void CanvCheckEditor::Event_MouseDrag(int x, int y) {
    if (DraggingItem < 0 || DraggingItem >= ItemNameAndLocations.size())
        return;
    ItemNameAndLocations[DraggingItem] =
        CheckLayout::movedEntry(ItemNameAndLocations.at(DraggingItem), x + 10 * currentscrollx - DragXOffset,
                                y + 10 * currentscrolly - DragYOffset);
    // Carried past an edge, the field stops where it is shown whole, and is
    // stored there: where the user sees it.
    ItemNameAndLocations[DraggingItem] = shownEntry(DraggingItem);
    CreateMyDrawPict(nullptr, nullptr);
}

void CanvCheckEditor::Event_MouseUp(int, int) { DraggingItem = -1; }

bool CanvCheckEditor::Event_MouseWheel(int, int, int deltaX, int deltaY) {
    if (myscrolly)
        myscrolly->setValue(myscrolly->value() + deltaY);
    if (myscrollx)
        myscrollx->setValue(myscrollx->value() + deltaX);
    return false;
}

void CanvCheckEditor::updatemyscrollbar() {
    const auto apply = [](QScrollBar* bar, int canvasSize, int pageSize) {
        if (!bar)
            return;
        const CheckLayout::ScrollRange range = CheckLayout::scrollRange(canvasSize, pageSize, bar->value());
        const QSignalBlocker quiet(bar);
        bar->setRange(range.minimum, range.maximum);
        bar->setValue(range.value);
    };
    apply(myscrolly, height(), mypicheight);
    apply(myscrollx, width(), mypicwidth);
    // The offsets follow the bars as their change events would.
    if (myscrolly)
        currentscrolly = myscrolly->value() - myscrolly->minimum();
    if (myscrollx)
        currentscrollx = myscrollx->value() - myscrollx->minimum();
}

void CanvCheckEditor::scrollto(int y, int x) {
    if (y != -1)
        currentscrolly = y;
    if (x != -1)
        currentscrollx = x;
    if (!MyDrawPict.isNull())
        update();
}

void CanvCheckEditor::paintEvent(QPaintEvent*) {
    if (MyDrawPict.isNull())
        return;
    QPainter g(this);
    g.drawPixmap(-10 * currentscrollx, -10 * currentscrolly, MyDrawPict);
}

void CanvCheckEditor::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    pressed_ = Event_MouseDown(at.x(), at.y());
    event->accept();
}

void CanvCheckEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPoint at = event->position().toPoint();
    Event_MouseDrag(at.x(), at.y());
}

void CanvCheckEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    pressed_ = false;
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
}

void CanvCheckEditor::wheelEvent(QWheelEvent* event) {
    // Qt counts away from the user as positive; a step here moves the page
    // down (or right).
    const int dy = wheelY_.add(-event->angleDelta().y(), -event->pixelDelta().y());
    const int dx = wheelX_.add(-event->angleDelta().x(), -event->pixelDelta().x());
    const QPoint at = event->position().toPoint();
    Event_MouseWheel(at.x(), at.y(), dx, dy);
    event->accept();
}
