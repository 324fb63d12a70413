// Text runs into lines, as the text, CSV and RTF exports read a page: runs from the top of the
// page downwards, a run starting a new line when its height band does not meet the line's first
// run (the 0.6-height rule), and the runs of a line from left to right.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace halvora {

// Whether a unit of a run's Unicode text is written: code 0 (U+FFFF when unmapped) and control
// characters (a line break inside a string joined from split content streams) are not.
inline bool IsWrittenCharacter(char16_t c) { return c >= 0x20 && c != 0x7F && c != 0xFFFF; }

// Run needs the members xp, yp (top of the run), hoch (its height) and line (set here). The order
// is found on indexes and the runs are moved into it in place: a run carries its text and spacing.
template <class Run>
void OrderIntoLines(std::vector<Run>& runs) {
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return runs[a].yp > runs[b].yp; });
    int32_t line = 0;
    double lasty = 0, lasth = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        Run& r = runs[order[i]];
        if (i == 0) {
            lasty = r.yp;
            lasth = r.hoch;
        } else if (lasty - 0.6 * lasth > r.yp || lasty < r.yp - 0.6 * r.hoch) {
            ++line;
            lasty = r.yp;
            lasth = r.hoch;
        }
        r.line = line;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return runs[a].line != runs[b].line ? runs[a].line < runs[b].line : runs[a].xp < runs[b].xp;
    });
    // Position k takes the run at order[k]: each cycle of that permutation is walked once, the
    // runs moved in place.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == i) continue;
        Run held = std::move(runs[i]);
        size_t k = i;
        while (order[k] != i) {
            const size_t from = order[k];
            runs[k] = std::move(runs[from]);
            order[k] = k;
            k = from;
        }
        runs[k] = std::move(held);
        order[k] = k;
    }
}

}  // namespace halvora
