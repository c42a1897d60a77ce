#pragma once

#include <QTimer>
#include <QWidget>

// A small busy indicator: a ring of spokes whose bright spoke goes round
// while the wheel is shown. It says only that something is under way.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }
    // The spoke drawn brightest, 0 to kSpokes - 1.
    int step() const { return step_; }

    static constexpr int kSpokes = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer turn_;
    int step_ = 0;
};
