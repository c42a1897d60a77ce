#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class RoundedEditFieldField;

// The rounded frame of a search field, drawn from three pieces with 10-pixel
// ends. Pairing lays a borderless field inside it. The frame keeps its mouse
// events to itself: a click on it reaches neither the field nor the owner.
class RoundedEditFieldCanvas : public QWidget {
    Q_OBJECT
public:
    explicit RoundedEditFieldCanvas(QWidget* parent = nullptr);

    QPointer<RoundedEditFieldField> MyEditfield;
    // Raised by DrawTheField when asked to; the frame's own paint never asks.
    std::function<void()> hasrefreshed;

    // Lays the field out inside the frame (2 down, 10 in, 40 narrower, 17
    // high, white) and gives it the frame's edge locks; the frame becomes 20
    // high. Both must sit on the same parent.
    void SetEditField(RoundedEditFieldField* field);
    void KillEditfield();
    void DrawTheField(QPainter& g, bool raiseRefreshed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
