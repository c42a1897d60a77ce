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
};
