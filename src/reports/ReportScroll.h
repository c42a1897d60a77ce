#pragma once

// The range of one of the report canvas's scroll bars, in steps of 10
// pixels: from the canvas's size to the drawn report's, or nothing to scroll.
struct ReportScrollRange {
    int minimum = 1;
    int maximum = 1;
    int value = 1;

    static ReportScrollRange forSizes(int canvasSize, int pictureSize) {
        if (canvasSize < pictureSize)
            return {canvasSize / 10, pictureSize / 10, canvasSize / 10};
        return {};
    }

    // The canvas's scroll position (in steps of 10 pixels) for a bar's value:
    // a bar at its minimum shows the report from its edge.
    static int position(int barValue, int barMinimum) { return barValue - barMinimum; }
};

// The mouse wheel over the report moves the vertical bar by whole notches
// (a notch is 120 eighths of a degree). Fine-grained devices send parts of a
// notch, which add up until they make a whole one.
class ReportWheel {
public:
    // The change of the vertical bar's value for a wheel turn: one notch
    // toward the user (a negative delta) is one step down the report.
    int steps(int angleDeltaY) {
        pending_ += angleDeltaY;
        const int notches = pending_ / 120;
        pending_ -= notches * 120;
        return -notches;
    }

private:
    int pending_ = 0;
};
