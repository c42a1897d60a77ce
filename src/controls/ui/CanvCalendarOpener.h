#pragma once

#include "controls/ui/OpensOnce.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class SelectAllEditField;
class WinNewCalendarSelector;

// The small calendar button beside a date field. Its owner's MouseDown calls
// opencalendar with the field and the field's text; a new month calendar
// opens at the pointer on the field's date (or today) and writes the chosen
// day back into the field itself.
class CanvCalendarOpener : public QWidget, public OpensOnce {
    Q_OBJECT
public:
    explicit CanvCalendarOpener(QWidget* parent = nullptr);

    std::function<bool(int x, int y)> MouseDown;

    // Opens a new calendar for the field; flag is not consulted. Answers the
    // calendar shown, or null when the opener is disabled.
    WinNewCalendarSelector* opencalendar(SelectAllEditField* field, const QString& text, bool flag);

    const QPixmap& backdrop() const { return backdrop_; }

protected:
    void openEvent() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap backdrop_;
};
