#pragma once

#include <QFrame>

// A control whose own class another part of the program builds: it holds
// its place, name and locks in the layout and is replaced there.
class PlaceholderControl : public QFrame {
    Q_OBJECT
public:
    PlaceholderControl(const QString& name, QWidget* parent);
    bool IsLoading = false;  // the account list's loading flag

protected:
    void paintEvent(QPaintEvent* event) override;
};
