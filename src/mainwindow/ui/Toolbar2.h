#pragma once

#include <QToolBar>

// The main window's own toolbar: one disabled, captionless tool item. It
// carries no command; the window shows or hides it.
class Toolbar2 : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar2(QWidget* parent = nullptr);
};
