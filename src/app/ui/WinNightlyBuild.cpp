/*
 * Shows the nightly build notice with the running version and a button that opens the matching web
 * page. The constructor builds the controls, fills in the version and hands Event_Open() to the
 * base class's Open hook, which centres the window. showShared() reuses the live instance or
 * creates one.
 */
#include "app/ui/WinNightlyBuild.h"

#include "app/VersionPages.h"
#include "base/OpenCompany.h"
#include "controls/LayoutFont.h"
#include "mainwindow/MainWindowSeams.h"
#include "platform/PlatformServices.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Becomes null when the window is destroyed, so the next showShared() builds a new window instead
// of using a dangling pointer.
QPointer<WinNightlyBuild>& instance() {
    static QPointer<WinNightlyBuild> w;
    return w;
}

QLabel* label(QWidget* parent, const QRect& frame, Qt::Alignment alignment, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(frame);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(alignment | Qt::AlignTop);
    l->setFont(LayoutFont::font(10));
    return l;
}

}  // namespace

WinNightlyBuild::WinNightlyBuild(QWidget* parent) : LocalizedWindow(parent, Document) {
    setObjectName(QStringLiteral("WinNightlyBuild"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tallymoor Nightly Build"));
    setFixedSize(516, 183);

    StaticText1 = label(this, QRect(23, 20, 469, 60), Qt::AlignLeft, QString::fromLatin1(kNotice));
    StaticText1->setWordWrap(true);
    StaticText2 = label(this, QRect(158, 92, 89, 20), Qt::AlignHCenter, QStringLiteral("Version:"));
    StaticText3 = label(this, QRect(259, 92, 158, 20), Qt::AlignLeft);
    StaticText4 = label(this, QRect(99, 118, 148, 20), Qt::AlignHCenter, QStringLiteral("Version Notes/Info:"));
    PushButton1 = new QPushButton(QStringLiteral("View..."), this);
    PushButton1->setGeometry(259, 118, 80, 20);
    PushButton1->setFont(LayoutFont::font(10));
    // As the default button it answers Return as well as a click.
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    // Must come after StaticText3 is created, since it writes to that label. The version is read
    // once per window.
    StaticText3_Open();
    Open = [this] { Event_Open(); };
}

WinNightlyBuild* WinNightlyBuild::shared() { return instance(); }

WinNightlyBuild* WinNightlyBuild::showShared() {
    QPointer<WinNightlyBuild>& w = instance();
    if (!w)
        w = new WinNightlyBuild();
    // Shown by itself as the main window first opens: by the rule of every
    // window the program opens unasked.
    LocalizedWindow::bringForwardUnasked(w);
    return w;
}

void WinNightlyBuild::Event_Open() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003041"));
    centerme();
}

void WinNightlyBuild::StaticText3_Open() { StaticText3->setText(MainWindowSeams::longVersion()); }

void WinNightlyBuild::PushButton1_Action() {
    OpenCompany::instance().addcurrentmethod(QStringLiteral("0003042"));
    // Asks for the long version again at each click rather than reading the label, so the address
    // does not depend on the displayed text.
    Platform::services().openUrl(VersionPages::nightlyPageUrl(MainWindowSeams::longVersion()));
}
