#pragma once

#include "controls/ui/LocalizedWindow.h"

#include <QImage>
#include <QPixmap>

// A plain area that shows a picture unscaled from its top left corner.
class ImageCanvas : public QWidget {
public:
    explicit ImageCanvas(QWidget* parent = nullptr);
    void setBackdrop(const QPixmap& picture);
    const QPixmap& backdrop() const { return backdrop_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap backdrop_;
};

// The "View Image" window: a picture at its natural size in a window of the
// same size. Each view is a new window, deleted when closed.
class winviewImage : public LocalizedWindow {
    Q_OBJECT
public:
    explicit winviewImage(QWidget* parent = nullptr);

    // Shows the picture and sizes the window to it; a null picture changes nothing.
    void ViewImage(const QImage& p);

    ImageCanvas* Canvas1() const { return canvas_; }

private:
    ImageCanvas* canvas_ = nullptr;
};
