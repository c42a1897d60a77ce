/*
 * Turns painting into lists of plain values that a test can compare, without rendering pixels. A
 * QPainter opened on the device gets its Engine, which takes in state changes through updateState
 * and appends to the device's painted record on each draw call. Coordinates are mapped as they are
 * recorded, so later changes of the transformation do not touch earlier entries. Nothing clears
 * the record between two painters on one device; their entries add up.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTransform>

// What was painted, in order: texts with their baseline start, rectangles,
// lines and pictures, each with the pen, brush and font in use, all where
// they land on the device (the painter's transformation applied).
struct Painted {
    struct Text {
        QString text;
        QPointF at;
        QColor colour;
        QFont font;
        double scale = 1;  // of the font, by the painter's transformation
    };
    struct Rect {
        QRectF rect;
        QColor pen;   // invalid: no outline
        QColor fill;  // invalid: not filled
    };
    struct Line {
        QLineF line;
        QColor colour;
        double width;
    };
    struct Picture {
        QRectF rect;
    };
    // Order holds within each list only: whether a rectangle was painted before or after a text
    // cannot be read from here.
    QList<Text> texts;
    QList<Rect> rects;
    QList<Line> lines;
    QList<Picture> pictures;

    // The first text drawn that equals `text`, or null.
    const Text* find(const QString& text) const {
        // Compares whole text items, so a string that Qt hands over in several pieces is not found
        // by its joined form. The pointer goes into the list, and further painting may invalidate
        // it.
        for (const Text& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
};

// A paint device that keeps what was painted on it. One drawing unit is one
// point (72 dpi).
class RecordingPaintDevice : public QPaintDevice {
public:
    RecordingPaintDevice() : engine_(this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    Painted painted;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            // Integer millimetres for 2000 points at 72 dpi: 2000 * 254 / 720 gives 705.
            return 2000 * 254 / 720;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this metric by the same scale factor, so the ratio comes out as 1.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features makes the painter pass primitives on with the transformation as
        // state instead of emulating it, so the draw methods must map coordinates themselves.
        explicit Engine(RecordingPaintDevice* device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        // Only the parts flagged as dirty are taken over; the others keep the value from an
        // earlier update.
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyPen)
                pen_ = state.pen();
            if (state.state() & DirtyBrush)
                brush_ = state.brush();
            if (state.state() & DirtyFont)
                font_ = state.font();
            if (state.state() & DirtyTransform)
                transform_ = state.transform();
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            // The font is stored unscaled with the vertical factor beside it: a 10 point font
            // under scale(2, 2) is recorded as 10 points with scale 2.
            device_->painted.texts.append({item.text(), transform_.map(p), pen_.color(), font_, transform_.m22()});
        }
        // Integer rectangles arrive here too, since the base class converts them. Under a rotation
        // mapRect gives the bounding box of the turned rectangle.
        void drawRects(const QRectF* rects, int count) override {
            for (int i = 0; i < count; ++i)
                device_->painted.rects.append({transform_.mapRect(rects[i]),
                                               pen_.style() == Qt::NoPen ? QColor() : pen_.color(),
                                               brush_.style() == Qt::NoBrush ? QColor() : brush_.color()});
        }
        void drawLines(const QLineF* lines, int count) override {
            // The width follows the horizontal factor: a pen of 1.5 under a scale of 2 is recorded
            // as 3.
            for (int i = 0; i < count; ++i)
                device_->painted.lines.append({transform_.map(lines[i]), pen_.color(), pen_.widthF() * transform_.m11()});
        }
        // Only the target area is kept; the pixels and the source rectangle are ignored.
        void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
            device_->painted.pictures.append({transform_.mapRect(r)});
        }
        void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
            device_->painted.pictures.append({transform_.mapRect(r)});
        }
        // Polygons leave no entry in the record.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    private:
        RecordingPaintDevice* device_;
        QPen pen_;
        QBrush brush_;
        QFont font_;
        QTransform transform_;
    };
    // Mutable because paintEngine() is const but must return a non-const pointer.
    mutable Engine engine_;
};
