/*
 * Shows a fixed-size about window, kept as a single shared instance, with the icon painted to suit
 * the display scale. The first show event places the window and fills its text, and each later
 * activation fills the version and build lines again. Ctrl+W is claimed in event() and then acted
 * on through keyPressEvent(). A mouse release on the small link canvas opens the home page.
 */
#include "app/ui/WinAbout.h"

#include "controls/ui/LocalizedWindow.h"
#include "app/VersionPages.h"
#include "app/ui/AppPictures.h"
#include "app/ui/GoInternet.h"
#include "base/AppInfo.h"
#include "controls/LayoutFont.h"
#include "base/OpenCompany.h"
#include "controls/Localizing.h"
#include "controls/ui/LocalizedControls.h"
#include "mainwindow/ui/WinMain.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

// The QPointer turns null by itself when the window is destroyed, which WA_DeleteOnClose brings
// about after a close. That is how showShared() knows to build a new one.
QPointer<WinAbout>& instance() {
    static QPointer<WinAbout> w;
    return w;
}

class IconCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // ScalingFactor is a replaceable std::function, and calling an empty one would throw, so an
    // empty one counts as scale 1.0.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        WinAbout::drawIcon(p, WinAbout::ScalingFactor ? WinAbout::ScalingFactor() : 1.0);
    }
};

// Uses the screen of the main window if there is one, else the primary screen. With no screen at
// all the result is 1.0, which selects the smaller picture.
qreal mainWindowScale() {
    const QWidget* main = WinMain::existing();
    const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Plain text format keeps characters such as "<" in the text from being read as markup. The colour
// goes into WindowText, the palette role a QLabel draws its text with, on a copy of the palette
// that is then set back.
QLabel* label(QWidget* parent, const QRect& frame, int points, bool bold, const QColor& color) {
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setFont(LayoutFont::font(points, bold));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

}  // namespace

// Holds the function, not its result, so the scale is read afresh at each paint and follows the
// main window to another screen.
std::function<qreal()> WinAbout::ScalingFactor = mainWindowScale;

WinAbout::WinAbout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WinAbout"));
    // CustomizeWindowHint turns off the default title bar hints, so only those listed apply. No
    // maximize button is asked for, in keeping with the fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedSize(350, 316);

    Canvas1 = new IconCanvas(this);
    // Centred in the 350-point width: 111 on the left, 128 of icon, 111 on the right.
    Canvas1->setGeometry(111, 14, 128, 128);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    StaticText1 = new LocalizedStaticText(this);
    StaticText1->setText(QStringLiteral("Tallymoor"));
    StaticText1->setGeometry(59, 147, 233, 20);
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText1->setFont(LayoutFont::font(16, true));
    StaticText2 = label(this, QRect(59, 165, 233, 19), 11, true, QColor(94, 94, 94));
    StaticText9 = label(this, QRect(54, 189, 238, 38), 10, false, QColor(124, 124, 124));
    StaticText9->setWordWrap(true);
    Canvas2 = new GoInternet(this);
    Canvas2->setGeometry(105, 236, 16, 16);
    Canvas2->MouseDown = [this](int x, int y) { return Canvas2_MouseDown(x, y); };
    Canvas2->MouseUp = [this](int x, int y) { Canvas2_MouseUp(x, y); };
}

WinAbout* WinAbout::shared() { return instance(); }

WinAbout* WinAbout::showShared() {
    QPointer<WinAbout>& w = instance();
    if (!w)
        w = new WinAbout();
    LocalizedWindow::bringForward(w);
    return w;
}

void WinAbout::drawIcon(QPainter& painter, qreal scale) {
    // The canvas is transparent: what lies under it stands for the cleared
    // area, and the picture's own transparency shows it.
    painter.save();
    // A scale of 1.5 draws all 256 by 256 source pixels into 128 points, which cover 192 device
    // pixels, hence the smooth scaling. A scale of exactly 1.0 takes the other branch. The save
    // and restore around this keep the render hint from reaching the caller's later drawing.
    if (scale > 1.0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(0, 0, 128, 128), AppPictures::picture(QStringLiteral("icon_128x128@2x.png")),
                           QRect(0, 0, 256, 256));
    } else {
        painter.drawPixmap(0, 0, AppPictures::picture(QStringLiteral("icon_128x128.png")));
    }
    painter.restore();
}

// Centres on the primary screen, even if the main window is on another one. Only the size of the
// screen is used, not its origin. Without a screen the window stays where it is.
void WinAbout::Event_Open() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003053"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The screen's full size, menu bar and dock included.
    const QRect full = screen->geometry();
    move(Localizing::centeredStart(full.width(), width()), Localizing::centeredStart(full.height(), height()));
}

void WinAbout::Event_Activate() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003054"));
    StaticText2->setText(VersionPages::aboutVersionLine(AppInfo::shortVersion()));
    // Labels break lines on LF.
    StaticText9->setText(VersionPages::aboutBuildLine(AppInfo::NonReleaseVersion).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

bool WinAbout::Event_KeyDown(const QKeyEvent& key) {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003055"));
    // Tests that Ctrl is among the modifiers, so Ctrl+Shift+W closes the window too. event() makes
    // the same test, and the two must stay alike or a key could be claimed there and then ignored
    // here.
    if (key.key() == Qt::Key_W && (key.modifiers() & Qt::ControlModifier)) {
        close();
        return true;
    }
    return false;
}

bool WinAbout::Canvas2_MouseDown(int, int) { return true; }

void WinAbout::Canvas2_MouseUp(int, int) { Canvas2->Gotointernetpage(VersionPages::homePageUrl()); }

bool WinAbout::event(QEvent* event) {
    // Ctrl+W is this window's own, ahead of any menu shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_W && (key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void WinAbout::keyPressEvent(QKeyEvent* event) {
    if (Event_KeyDown(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WinAbout::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange arrives on losing activation as well; the second test lets only the gain
    // refresh the text.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void WinAbout::showEvent(QShowEvent* event) {
    // Show events come again, for instance after the window was minimized. The flag limits placing
    // to the first one, so a window the user has moved stays put.
    if (!opened_) {
        opened_ = true;
        StaticText1->ensureOpened();
        Event_Open();
        // The lines are there before the first activation is drawn.
        Event_Activate();
    }
    QWidget::showEvent(event);
}
