#pragma once

#include "controls/ui/OpensOnce.h"

#include <QWidget>

#include <functional>

class WinMain;

// The strip across the top of the main window: its background and the drawn
// year pop-up button, whose label and menu come from the window.
class CanvasToolbarBackgroundClass : public QWidget, public OpensOnce {
    Q_OBJECT
public:
    explicit CanvasToolbarBackgroundClass(QWidget* parent = nullptr);

    bool IsPushed = false;
    qint64 PopupLeft = 0;
    qint64 PopupRight = 0;
    qint64 PopupTop = 0;
    qint64 PopupBottom = 0;
    WinMain* MyWindow = nullptr;
    bool IsOnYosemiteOrNewer = false;

    std::function<void()> WantsPopup;
    std::function<QString()> WantsText;
    std::function<void()> Open;

    // The menu has closed: draw the button released.
    void HasSelectedItem();

protected:
    void openEvent() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool windowHasFocus() const;
};
