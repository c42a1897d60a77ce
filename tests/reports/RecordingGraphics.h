#pragma once

// A chart drawing context that records every operation with the colour, pen,
// boldness and text size in force, on a surface of a fixed size. A text is
// six pixels wide per character, so positions computed from widths are
// easy to state.

#include "reports/ChartGraphics.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

struct DrawOp {
    QString kind{};  // "fill", "line", "fillround", "round", "text"
    int a = 0, b = 0, c = 0, d = 0;  // x, y, width, height; or x1, y1, x2, y2
    double x = 0, y = 0;             // where a text stands
    QString text{};
    QColor color{};
    int penWidth = 1, penHeight = 1;
    bool bold = false;
    double size = 0;
};

class RecordingGraphics : public ChartGraphics {
public:
    RecordingGraphics(int width = 800, int height = 450) : width_(width), height_(height) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void FillRect(int x, int y, int w, int h) override { add({.kind = "fill", .a = x, .b = y, .c = w, .d = h}); }
    void DrawLine(int x1, int y1, int x2, int y2) override {
        add({.kind = "line", .a = x1, .b = y1, .c = x2, .d = y2});
    }
    void FillRoundRect(int x, int y, int w, int h, int, int) override {
        add({.kind = "fillround", .a = x, .b = y, .c = w, .d = h});
    }
    void DrawRoundRect(int x, int y, int w, int h, int, int) override {
        add({.kind = "round", .a = x, .b = y, .c = w, .d = h});
    }
    void DrawString(const QString& text, double x, double y) override {
        add({.kind = "text", .x = x, .y = y, .text = text});
    }
    double StringWidth(const QString& text) override { return 6.0 * text.size(); }

    QList<DrawOp> ops;

    QList<DrawOp> of(const QString& kind) const {
        QList<DrawOp> out;
        for (const DrawOp& op : ops)
            if (op.kind == kind)
                out << op;
        return out;
    }
    QList<DrawOp> linesIn(const QColor& color) const {
        QList<DrawOp> out;
        for (const DrawOp& op : of("line"))
            if (op.color == color)
                out << op;
        return out;
    }
    QStringList texts() const {
        QStringList out;
        for (const DrawOp& op : of("text"))
            out << op.text;
        return out;
    }
    // The first text drawn with these words; a default op when there is none.
    DrawOp text(const QString& words) const {
        for (const DrawOp& op : of("text"))
            if (op.text == words)
                return op;
        return {};
    }
    DrawOp lastText(const QString& words) const {
        DrawOp found;
        for (const DrawOp& op : of("text"))
            if (op.text == words)
                found = op;
        return found;
    }
    bool hasLine(int x1, int y1, int x2, int y2) const {
        for (const DrawOp& op : of("line"))
            if (op.a == x1 && op.b == y1 && op.c == x2 && op.d == y2)
                return true;
        return false;
    }

private:
    void add(DrawOp op) {
        op.color = ForeColor;
        op.penWidth = PenWidth;
        op.penHeight = PenHeight;
        op.bold = Bold;
        op.size = TextSize;
        ops << op;
    }
    int width_;
    int height_;
};
