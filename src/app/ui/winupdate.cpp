/*
 * Builds and drives the window that offers a newer version of the program. showOffer is the way
 * in: it reuses the window held by a guarded pointer or makes one on the main window, brings it
 * forward and only then fills in the offer. Gaining activation copies the update-check preference
 * into the checkbox, and a toggle by the user writes it back and saves; loadingsyncingrightnow
 * keeps the first from setting off the second. Both buttons end in a close, which deletes the
 * window and empties the pointer.
 */
#include "app/ui/winupdate.h"

#include "app/VersionPages.h"
#include "app/ui/AppPictures.h"
#include "base/OpenCompany.h"
#include "controls/LayoutFont.h"
#include "controls/ui/EdgeLocks.h"
#include "controls/ui/LocalizedControls.h"
#include "mainwindow/ui/WinMain.h"
#include "platform/PlatformServices.h"
#include "app/ui/ReleaseNotesView.h"
#include "data/ModPrefs.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

// The QPointer turns null by itself when the window is deleted, so a closed window is never handed
// out again.
QPointer<winupdate>& instance() {
    static QPointer<winupdate> w;
    return w;
}

// The application icon drawn into the whole canvas.
class IconCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The source rectangle is fixed at 128 by 128 and is scaled to the widget, here 64 by 64;
        // a picture of another size would be cropped or drawn short.
        p.drawPixmap(rect(), AppPictures::picture(QStringLiteral("icon_128x128.png")), QRect(0, 0, 128, 128));
    }
};

QLabel* label(QWidget* parent, const QRect& frame, int points, bool bold, const EdgeLocks& locks) {
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    l->setTextFormat(Qt::PlainText);  // an offered version comes from outside
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFont(LayoutFont::font(points, bold));
    EdgeLocks::apply(l, locks);
    return l;
}

}  // namespace

winupdate::winupdate(QWidget* parent) : LocalizedWindow(parent, Document) {
    setObjectName(QStringLiteral("winupdate"));
    // CustomizeWindowHint drops the default title bar buttons, so just the title and the close
    // button are asked for.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tallymoor Update Available"));
    resize(646, 470);
    setMinimumSize(500, 400);
    setMaximumSize(32000, 32000);

    Canvas1 = new IconCanvas(this);
    // The right edges below meet at x = 624: 99 + 525 for the labels, 20 + 604 for the notes, 505
    // + 119 for Download.
    Canvas1->setGeometry(20, 14, 64, 64);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    const EdgeLocks across{true, true, true, false};
    StaticText2 = label(this, QRect(99, 16, 525, 18), 12, true, across);
    StaticText2->setText(QStringLiteral("A new version of Tallymoor is available!"));
    StaticText1 = label(this, QRect(99, 35, 525, 18), 10, false, across);
    warningtext = label(this, QRect(99, 52, 525, 29), 10, true, across);
    QPalette red = warningtext->palette();
    red.setColor(QPalette::WindowText, QColor(184, 0, 0));
    warningtext->setPalette(red);
    // Labels break lines on LF; the text keeps its CR.
    warningtext->setText(QString::fromLatin1(kWarningText).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // Hidden explicitly, so showing the window does not reveal it; showOffer does that for a new
    // major version.
    warningtext->hide();
    HTMLViewer1 = new ReleaseNotesView(this);
    HTMLViewer1->setGeometry(20, 90, 604, 334);
    EdgeLocks::apply(HTMLViewer1, {true, true, true, true});

    auto tenPoint = [](QWidget* w) { w->setFont(LayoutFont::font(10)); };
    CheckBox1 = new LocalizedCheckBox(QStringLiteral("Check For Updates on Launch"), this);
    CheckBox1->setGeometry(20, 436, 193, 20);
    tenPoint(CheckBox1);
    EdgeLocks::apply(CheckBox1, {true, false, false, true});
    PushButton2 = new LocalizedPushButton(QStringLiteral("Later"), this);
    PushButton2->setGeometry(424, 438, 69, 18);
    tenPoint(PushButton2);
    PushButton2->setAutoDefault(false);
    EdgeLocks::apply(PushButton2, {false, false, true, true});
    PushButton1 = new LocalizedPushButton(QStringLiteral("Download"), this);
    PushButton1->setGeometry(505, 438, 119, 18);
    tenPoint(PushButton1);
    PushButton1->setDefault(true);
    EdgeLocks::apply(PushButton1, {false, false, true, true});

    // toggled also fires when code calls setChecked, which is why CheckBox1_Action needs its
    // guard.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    Open = [this] { Event_Open(); };
}

winupdate::~winupdate() = default;

winupdate* winupdate::shared() { return instance(); }

winupdate* winupdate::showOffer(const UpdateCheck::Announcement& offer) {
    QPointer<winupdate>& w = instance();
    if (!w)
        w = new winupdate(WinMain::existing());
    // The window comes forward before its texts are set; an open one shows the previous offer
    // until the lines below replace it.
    LocalizedWindow::bringForwardUnasked(w);
    w->StaticText1->setText(offer.label);
    if (offer.newMajor)
        w->warningtext->show();
    w->HTMLViewer1->load(offer.releaseNotes);
    return w;
}

void winupdate::Event_Open() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003031"));
    centerme();
}

// Runs at each activation, so a preference changed elsewhere meanwhile shows up in the checkbox.
void winupdate::Event_Activate() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003032"));
    loadingsyncingrightnow = true;
    CheckBox1->setChecked(ModPrefs::AutoCheckForUpdates);
    loadingsyncingrightnow = false;
}

void winupdate::CheckBox1_Action() {
    if (loadingsyncingrightnow)
        return;
    // Stored at once: neither button has to be pressed for the choice to last.
    ModPrefs::AutoCheckForUpdates = CheckBox1->isChecked();
    ModPrefs::SavePreferences();
}

void winupdate::PushButton1_Action() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003033"));
    Platform::services().openUrl(VersionPages::downloadUrl());
    // WA_DeleteOnClose deletes through the event loop, so the button outlives its own click
    // handler.
    close();
}

void winupdate::PushButton2_Action() { close(); }

void winupdate::changeEvent(QEvent* event) {
    LocalizedWindow::changeEvent(event);
    // Qt sends ActivationChange on losing activation too; isActiveWindow lets just the gain
    // through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}
