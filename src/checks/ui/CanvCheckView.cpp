/*
 * Draws a whole check from the company settings and one check's values, on screen or on a printer
 * page. TakeValues fills the view's fields, CreateMyDrawPict hands them to
 * CheckDrawing::drawFullCheck with GetPictureForRoutingNumber as the source of the bank-line art,
 * and paintEvent only copies the finished picture. Printing works on temporary views, one to test
 * that the values stay readable and another to draw them. Both take their scale from the same
 * room, so the test judges the size that is printed.
 */
#include "checks/ui/CanvCheckView.h"

#include "checks/CheckDrawing.h"
#include "checks/CheckLayout.h"
#include "checks/ui/CheckPrinting.h"
#include "controls/GraphicsExtras.h"
#include "controls/ui/PrintDialogs.h"
#include "data/CompanySettings.h"

#include <QHash>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initCheckResources() { Q_INIT_RESOURCE(checks); }

namespace {
// The bank-line art is drawn at four dots per drawing unit, so it stays
// sharp on paper.
constexpr double kGlyphDotsPerUnit = 4;

// The picture is kept under its file name even when loading failed, so a missing file gives a null
// image each time and is not looked for again.
QImage loadGlyph(const QString& file) {
    static QHash<QString, QImage> loaded;
    auto found = loaded.find(file);
    if (found == loaded.end()) {
        // The static runs the registration once, before the first ":/checks/" path is opened; the
        // comma expression gives the void call a value to store.
        static const bool resources = (initCheckResources(), true);
        Q_UNUSED(resources);
        QImage picture(QStringLiteral(":/checks/") + file);
        // With four dots to the unit, a picture 40 pixels wide is drawn 10 units wide.
        picture.setDevicePixelRatio(kGlyphDotsPerUnit);
        found = loaded.insert(file, picture);
    }
    return found.value();
}

QString currencyWord() {
    return Globals::GetCompanySetting(QStringLiteral("CurrencyString"), QStringLiteral("string"), 7).toString();
}
}  // namespace

CanvCheckView::CanvCheckView(QWidget* parent) : QWidget(parent) {}

bool CanvCheckView::LoadTransactionAsCheck(const CheckPrintClass* check, bool flag, QPainter* g) {
    Q_UNUSED(flag);
    TakeValues(check);
    CreateMyDrawPict(g);
    return true;
}

void CanvCheckView::TakeValues(const CheckPrintClass* check) {
    MyCompanyName = Globals::GetCompanySetting(QStringLiteral("LegalCompanyName"), QStringLiteral("string"), 1).toString();
    // The legal name wins; the ordinary company name is read only when no legal name is set.
    if (MyCompanyName.isEmpty())
        MyCompanyName = Globals::GetCompanySetting(QStringLiteral("CompanyName"), QStringLiteral("string"), 1).toString();
    AddressIn = Globals::GetCompanySetting(QStringLiteral("CompanyAddress"), QStringLiteral("string"), 1).toString();
    CurrencyWord = currencyWord();
    if (!check) {
        // Only the check's own values are samples here: the company name, address and currency
        // word set above stay the real ones.
        const CheckLayout::CheckValues sample = CheckLayout::sampleValues();
        CheckNumber = sample.CheckNumber;
        AccountNumber = QStringLiteral("222222222");
        RoutingNumber = QStringLiteral("333333333");
        DateIn = sample.DateIn;
        Memo = sample.Memo;
        Payee = sample.Payee;
        AmountIn = sample.AmountIn;
    } else {
        AmountIn = check->Amount;
        DateIn = check->Date;
        Memo = check->Memo;
        CheckNumber = check->CheckNumber;
        Payee = check->PayeeName;
        AccountNumber = check->AccountNumber;
        RoutingNumber = check->RoutingNumber;
    }
}

void CanvCheckView::CreateMyDrawPict(QPainter* g) {
    // Read again although TakeValues sets it, so a direct redraw also uses the current currency
    // setting.
    CurrencyWord = currencyWord();
    const CheckDrawing::FullCheck& check = *this;
    if (g) {
        CheckDrawing::drawFullCheck(*g, check, &CanvCheckView::GetPictureForRoutingNumber);
        return;
    }
    MyDrawPict = GraphicsExtras::MakeNewPicture(nullptr, CheckDrawing::kFullCheckWidth,
                                                CheckDrawing::kFullCheckHeight, 32);
    MyDrawPict.fill(Qt::white);
    {
        // The block ends this painter before update(), so the picture is no longer being painted
        // on when it is shown or replaced.
        QPainter own(&MyDrawPict);
        own.setRenderHint(QPainter::Antialiasing);
        CheckDrawing::drawFullCheck(own, check, &CanvCheckView::GetPictureForRoutingNumber);
    }
    update();
}

QImage CanvCheckView::GetPictureForRoutingNumber(const QString& code) {
    // A code read as 7 gives A1CHECK7.png, while 12 or -3 matches no case and keeps the 0 picture
    // set below.
    const int value = static_cast<int>(CheckLayout::readNumber(code));
    QString file = QStringLiteral("A1CHECK0.png");
    if (value >= 0 && value <= 9)
        file = QStringLiteral("A1CHECK%1.png").arg(value);
    else if (value == -1)
        file = QStringLiteral("A1CHECKRoute.png");
    else if (value == -2)
        file = QStringLiteral("A1CHECKEnd.png");
    const QImage picture = loadGlyph(file);
    return picture.isNull() ? loadGlyph(QStringLiteral("A1CHECK0.png")) : picture;
}

bool CanvCheckView::PrintFullCheck(const CheckPrintClass* check, QPrinter& printer, QWidget* parent) {
    if (!PrintDialogs::service().print(printer, parent))
        return false;
    // The printable area the printer has after the dialog, on the paper
    // chosen there.
    const QSizeF room = printer.pageRect(QPrinter::Point).size();
    CanvCheckView values;
    values.TakeValues(check);
    // Tested before the painter begins on the printer, so a refusal leaves no print job started.
    const QStringList unreadable = CheckDrawing::unreadableFullCheckFields(
        values, &CanvCheckView::GetPictureForRoutingNumber, CheckDrawing::fullCheckScale(room));
    if (!unreadable.isEmpty()) {
        CheckPrinting::refuseUnreadable(unreadable, CheckPrinting::Remedy::Shorten);
        return false;
    }
    QPainter page;
    if (!page.begin(&printer))
        return false;
    CheckDrawing::scaleToPoints(page);
    DrawOnPage(check, page, room);
    page.end();
    return true;
}

// Expects a painter already scaled to points, and gives it back with its transform unchanged.
void CanvCheckView::DrawOnPage(const CheckPrintClass* check, QPainter& page, const QSizeF& room) {
    page.save();
    const double scale = CheckDrawing::fullCheckScale(room);
    // Only shrinks: at a scale of 0.5 the 550 x 240 check covers 275 x 120 points, while on a
    // larger paper it keeps its natural size.
    if (scale > 0 && scale < 1)
        page.scale(scale, scale);
    CanvCheckView view;
    view.LoadTransactionAsCheck(check, false, &page);
    page.restore();
}

void CanvCheckView::paintEvent(QPaintEvent*) {
    if (MyDrawPict.isNull())
        return;
    QPainter g(this);
    g.drawPixmap(0, 0, MyDrawPict);
}
