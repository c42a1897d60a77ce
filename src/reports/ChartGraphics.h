#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// The drawing context a chart is drawn into: the canvas on screen, a picture
// or a printed page. Coordinates are whole pixels from the top-left corner,
// y growing downwards; texts stand on their baseline. The current colour,
// pen size, boldness and text size are plain fields, read by each operation.
class ChartGraphics {
public:
    virtual ~ChartGraphics() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    QColor ForeColor = Qt::black;
    int PenWidth = 1;
    int PenHeight = 1;
    bool Bold = false;
    double TextSize = 0;  // 0: the context's default size

    virtual void FillRect(int x, int y, int width, int height) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // Corner width and height are the diameters of the rounding.
    virtual void FillRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) = 0;
    virtual void DrawRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) = 0;
    virtual void DrawString(const QString& text, double x, double y) = 0;
    // The text's width in the current font.
    virtual double StringWidth(const QString& text) = 0;
};

// A chart context over a painter whose units are the chart's pixels. Text
// sizes are pixel sizes in those units, so the fixed offsets of the layout
// keep their proportion to the text on any device.
class PainterChartGraphics : public ChartGraphics {
public:
    static constexpr int DefaultTextSize = 12;

    PainterChartGraphics(QPainter& painter, int width, int height);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void FillRect(int x, int y, int width, int height) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void FillRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) override;
    void DrawRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight) override;
    void DrawString(const QString& text, double x, double y) override;
    double StringWidth(const QString& text) override;

private:
    QFont currentFont() const;
    void usePen();
    QPainter& painter_;
    int width_;
    int height_;
};

// A printed page as a chart context: the painter is scaled to 72 units per
// inch, so the page's width and height are in points.
class PageChartGraphics : public PainterChartGraphics {
public:
    // The painter must be active on `device`.
    PageChartGraphics(QPainter& painter, QPagedPaintDevice& device);

private:
    static QPainter& scaled(QPainter& painter, QPagedPaintDevice& device);
};
