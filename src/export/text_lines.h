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

// Run needs the members xp, yp (top of the run), hoch (its height) and line (set here).
template <class Run>
void OrderIntoLines(std::vector<Run>& runs) {
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.yp > b.yp; });
    int32_t line = 0;
    double lasty = 0, lasth = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        Run& r = runs[i];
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
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        return a.line != b.line ? a.line < b.line : a.xp < b.xp;
    });
}

}  // namespace halvora
