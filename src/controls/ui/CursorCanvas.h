#pragma once

#include <QWidget>

// A drawn area that reads as clickable: the pointing hand shows while the
// mouse is over it. It keeps the enter and leave events to itself.
class CursorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CursorCanvas(QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) final;
    void leaveEvent(QEvent* event) final;
};
