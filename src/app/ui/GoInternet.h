#pragma once

#include "controls/ui/CursorCanvas.h"

#include <QUrl>

#include <functional>

// A small link picture: the pointing hand over it, and a web page opened in
// the browser when the window that places it asks. The window decides what
// a press and its release do.
class GoInternet : public CursorCanvas {
    Q_OBJECT
public:
    static constexpr const char* kHelpTag = "View this website in your default browser";

    explicit GoInternet(QWidget* parent = nullptr);

    void Gotointernetpage(const QUrl& url);

    // A press answered true is followed by its release, wherever it happens.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
