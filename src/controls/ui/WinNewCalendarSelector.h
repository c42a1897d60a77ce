#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class CalendarSelectorDayCanvas;
class QTimer;
class SelectAllEditField;

// A plain drawn area whose paint and pointer events go to its window.
class CalendarCanvas : public QWidget {
public:
    explicit CalendarCanvas(QWidget* parent = nullptr);
    std::function<void(QPainter& g)> Paint;
    std::function<bool(int x, int y)> MouseDown;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    std::function<void(int x, int y)> MouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The floating month calendar a calendar button opens. It shows the month
// of dateat with selecteddate and today marked; a day (or the "Today" strip)
// chosen is written into fieldtogoto as short-date text and the window
// closes. It also closes itself shortly after the pointer has left it. A
// tool window, so sheets close it; it deletes itself on close.
class WinNewCalendarSelector : public QWidget {
    Q_OBJECT
public:
    explicit WinNewCalendarSelector(QWidget* parent = nullptr);

    QDateTime selecteddate;
    QDateTime dateat;
    QPointer<SelectAllEditField> fieldtogoto;
    qint64 TimetoClose = 0;

    CalendarSelectorDayCanvas* CDay(int index) const { return cells_.at(index); }
    CalendarCanvas* Canvas1() const { return header_; }
    CalendarCanvas* CanvClearButton() const { return strip_; }
    QTimer* Timer1() const { return timer_; }

    void ShowMonth();
    QString getdayshort(int day);
    void DidSelectDate(const QDateTime& date);

    // Handlers of the header, the strip and the timer.
    void Canvas1_Paint(QPainter& g);
    bool Canvas1_MouseDown(int x, int y);
    bool CanvClearButton_MouseDown(int x, int y);
    void CanvClearButton_Paint(QPainter& g);
    void Timer1_Action();

protected:
    void Event_Open();

private:
    void pointerInside();
    void pointerLeft();
    void stepMonth(int months);

    std::array<CalendarSelectorDayCanvas*, 42> cells_{};
    CalendarCanvas* header_ = nullptr;
    CalendarCanvas* strip_ = nullptr;
    QTimer* timer_ = nullptr;
};
