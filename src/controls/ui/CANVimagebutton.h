#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The small picture buttons under a list: normal, pressed and disabled
// pictures with a light grey line along the bottom row. They tell their
// owner of a press (MouseDown) and of a completed click (Clicked).
class CANVimagebutton : public QWidget {
    Q_OBJECT
public:
    CANVimagebutton(const QString& normal, const QString& pressed, const QString& disabled, QWidget* parent);

    bool medown = false;
    // A control whose enabled state the button's look follows as well.
    QPointer<QWidget> enablelistener;

    std::function<void(int x, int y)> MouseDown;
    std::function<void()> Clicked;

    enum class Look { Normal, Pressed, Disabled };
    Look look() const;
    void drawall(QPainter& g);

    static constexpr QColor kBottomLine{0xCA, 0xCA, 0xCA};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString normal_, pressed_, disabled_;
};

class CANVplusbutton : public CANVimagebutton {
    Q_OBJECT
public:
    explicit CANVplusbutton(QWidget* parent = nullptr);
};

class CANVminusbutton : public CANVimagebutton {
    Q_OBJECT
public:
    explicit CANVminusbutton(QWidget* parent = nullptr);
};

class CANVactions : public CANVimagebutton {
    Q_OBJECT
public:
    explicit CANVactions(QWidget* parent = nullptr);
};
