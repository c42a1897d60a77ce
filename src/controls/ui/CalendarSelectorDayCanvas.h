#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class WinNewCalendarSelector;

// One day of the month calendar: a number over a background picture chosen
// by its state. A click released inside it (far edges included) chooses its
// date; the pointer over it holds off the calendar's automatic close.
class CalendarSelectorDayCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CalendarSelectorDayCanvas(QWidget* parent = nullptr);

    QString mydaynumber;
    qint64 state = 0;
    QDateTime saveddate;
    QPointer<WinNewCalendarSelector> myContainingWindow;

    // The background picture of a state ("" for none).
    static QString pictureFor(qint64 state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
