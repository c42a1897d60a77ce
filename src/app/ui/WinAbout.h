#pragma once

#include <QWidget>

#include <functional>

class GoInternet;
class LocalizedStaticText;
class QLabel;
class QKeyEvent;
class QPainter;

// The about window: icon, name, version and build, and a link to the
// maker's home page. A plain window (its title is not looked up, its place
// not remembered); one shared instance, destroyed on close.
class WinAbout : public QWidget {
    Q_OBJECT
public:
    explicit WinAbout(QWidget* parent = nullptr);

    static WinAbout* shared();  // the open window, or null
    // Brings the open window forward unchanged, or makes a new centred one.
    static WinAbout* showShared();

    // Globals.ScalingFactor: the main window's display scale, 1.0 when it
    // cannot be read. Tests replace it.
    static std::function<qreal()> ScalingFactor;

    // The icon for a display scale: above 1 the 256-pixel picture into 128
    // points, else the 128-pixel one at its own size.
    static void drawIcon(QPainter& painter, qreal scale);

    void Event_Open();
    void Event_Activate();
    bool Event_KeyDown(const QKeyEvent& key);
    bool Canvas2_MouseDown(int x, int y);
    void Canvas2_MouseUp(int x, int y);

    QWidget* Canvas1;
    LocalizedStaticText* StaticText1;
    QLabel* StaticText2;
    QLabel* StaticText9;
    GoInternet* Canvas2;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool opened_ = false;
};
