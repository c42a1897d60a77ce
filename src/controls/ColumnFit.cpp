#include "controls/ColumnFit.h"

#include <algorithm>

namespace ColumnFit {

bool scrolls(const QList<int>& design, int listWidth) {
    int fixed = 0;
    for (int w : design) {
        if (w < 0)
            return false;
        fixed += w;
    }
    return fixed > listWidth;
}

namespace {

// Takes `excess` pixels from the columns with most to spare first: the
// widest spares come down to the next widest together, so the room given
// back is spread over the columns that can best afford it.
void giveBack(QList<int>& widths, const QList<int>& spare0, int excess) {
    QList<int> spare = spare0;
    while (excess > 0) {
        int most = 0;
        for (int s : spare)
            most = std::max(most, s);
        if (most <= 0)
            return;
        int next = 0;
        int count = 0;
        for (int s : spare) {
            if (s == most)
                ++count;
            else if (s > next)
                next = s;
        }
        const int each = std::min(most - next, excess / count);
        if (each == 0) {
            // Fewer pixels left than columns at the top: one each, from the left.
            for (int c = 0; c < spare.size() && excess > 0; ++c)
                if (spare.at(c) == most) {
                    --widths[c];
                    --spare[c];
                    --excess;
                }
            continue;
        }
        for (int c = 0; c < spare.size(); ++c)
            if (spare.at(c) == most) {
                widths[c] -= each;
                spare[c] -= each;
                excess -= each;
            }
    }
}

}  // namespace

QList<int> share(const QList<int>& design, const QList<int>& need, int room, bool scrolls, bool canScroll) {
    const int n = int(design.size());
    QList<int> widths(n, 0);
    int fixed = 0;
    int shared = 0;
    int last = -1;
    for (int c = 0; c < n; ++c) {
        if (design.at(c) == 0)
            continue;
        last = c;
        if (design.at(c) < 0)
            ++shared;
        else
            fixed += design.at(c);
    }
    if (last < 0)
        return widths;
    const int left = std::max(0, room - fixed);
    int sharedSoFar = 0;
    for (int c = 0; c < n; ++c) {
        if (design.at(c) > 0) {
            widths[c] = design.at(c);
        } else if (design.at(c) < 0) {
            // The pixels that do not divide evenly go to the first "*" columns.
            widths[c] = left / shared + (sharedSoFar < left % shared ? 1 : 0);
            ++sharedSoFar;
        }
    }
    int total = 0;
    for (int c = 0; c < n; ++c) {
        if (design.at(c) != 0)
            widths[c] = std::max(widths.at(c), need.value(c));
        total += widths.at(c);
    }
    if (total < room) {
        widths[last] += room - total;
        return widths;
    }
    if (scrolls || total == room)
        return widths;
    QList<int> spare(n, 0);
    for (int c = 0; c < n; ++c)
        if (design.at(c) != 0)
            spare[c] = std::max(0, widths.at(c) - need.value(c));
    giveBack(widths, spare, total - room);
    if (canScroll)
        return widths;
    total = 0;
    for (int w : widths)
        total += w;
    if (total <= room)
        return widths;
    bool anyShared = false;
    for (int d : design)
        anyShared = anyShared || d < 0;
    for (int c = 0; c < n; ++c)
        spare[c] = design.at(c) != 0 && (!anyShared || design.at(c) < 0) ? std::max(0, widths.at(c) - kLeast) : 0;
    giveBack(widths, spare, total - room);
    return widths;
}

}  // namespace ColumnFit
