// Text runs into lines, as the text, CSV and RTF exports read a page: runs from the top of the
// page downwards, a run starting a new line when its height band does not meet the line's first
// run (the 0.6-height rule), and the runs of a line from left to right.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

// Whether a unit of a run's Unicode text is written: code 0 (U+FFFF when unmapped) and control
// characters (a line break inside a string joined from split content streams) are not.
inline bool IsWrittenCharacter(char16_t c) { return c >= 0x20 && c != 0x7F && c != 0xFFFF; }

// Where the text of each code of a run lies in its Unicode text, [first, second). With starts (as
// RecordUnicode gives them: where each code's text begins, one per code) a code may give several
// units, such as the two halves of a character beyond the first 65,536, which must stay
// together. Without them each unit stands for the code of its position.
inline std::vector<std::pair<size_t, size_t>> CodeSpans(size_t textsize, const std::vector<size_t>& starts,
                                                        size_t codes) {
    std::vector<std::pair<size_t, size_t>> spans;
    if (!starts.empty() && starts.size() == codes) {
        spans.reserve(codes);
        for (size_t i = 0; i < codes; ++i) {
            const size_t from = std::min(starts[i], textsize);
            const size_t to = i + 1 < codes ? std::clamp(starts[i + 1], from, textsize) : textsize;
            spans.emplace_back(from, to);
        }
        return spans;
    }
    spans.reserve(textsize);
    for (size_t k = 0; k < textsize; ++k) spans.emplace_back(k, k + 1);
    return spans;
}

// Letters of the right-to-left scripts (Hebrew, Arabic, Syriac, Thaana, N'Ko and the Arabic
// presentation forms).
inline bool IsRightToLeft(char16_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

// Blanks, digits and punctuation: they take the direction of the text around them.
inline bool IsNeutral(char16_t c) {
    if (c < 0x80) return !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
    return (c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 || (c >= 0x2000 && c <= 0x206F);
}

enum class RunDirection { kNeutral, kLeftToRight, kRightToLeft };

inline RunDirection DirectionOf(const std::u16string& text) {
    bool rtl = false;
    for (const char16_t c : text) {
        if (IsRightToLeft(c)) {
            rtl = true;
        } else if (!IsNeutral(c)) {
            return RunDirection::kLeftToRight;
        }
    }
    return rtl ? RunDirection::kRightToLeft : RunDirection::kNeutral;
}

// Digits, also the Arabic-Indic ones: a number reads from the left in right-to-left text too.
inline bool IsNumberDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// A page draws a run's glyphs from the left, so its text stands in drawn order. Text of a
// right-to-left script reads from the right, the numbers in it from the left: for a run of
// right-to-left letters (DirectionOf) the drawn position of each character read, else the drawn
// order itself.
inline std::vector<size_t> ReadingOrder(const std::u16string& text) {
    std::vector<size_t> order(text.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (DirectionOf(text) != RunDirection::kRightToLeft) return order;
    std::reverse(order.begin(), order.end());
    const auto separator = [&](size_t k) {
        const char16_t c = text[order[k]];
        return (c == u'.' || c == u',' || c == u':' || c == u'/') && k + 1 < order.size() &&
               IsNumberDigit(text[order[k + 1]]);
    };
    for (size_t i = 0; i < order.size();) {
        if (!IsNumberDigit(text[order[i]])) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < order.size() && (IsNumberDigit(text[order[j]]) || separator(j))) ++j;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
    return order;
}

// Values that stand after each drawn character (the spacing or gap to the next) in reading order:
// between two characters read one after the other that are drawn side by side, the value between
// them; between characters drawn apart (a number's ends), none; the last character read keeps the
// value after the run.
template <class T>
std::vector<T> AfterInReadingOrder(const std::vector<T>& after, const std::vector<size_t>& order) {
    std::vector<T> out(order.size(), T{});
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        const size_t a = order[i], b = order[i + 1];
        const size_t first = std::min(a, b);
        if (std::max(a, b) == first + 1 && first < after.size()) out[i] = after[first];
    }
    if (!order.empty() && order.size() <= after.size()) out.back() = after[order.size() - 1];
    return out;
}

// Puts a run's text in reading order (ReadingOrder), with the values after each character.
template <class... After>
void PutInReadingOrder(std::u16string& text, After&... after) {
    const std::vector<size_t> order = ReadingOrder(text);
    if (std::is_sorted(order.begin(), order.end())) return;
    std::u16string read(text.size(), u' ');
    for (size_t i = 0; i < order.size(); ++i) read[i] = text[order[i]];
    text = std::move(read);
    ((after = AfterInReadingOrder(after, order)), ...);
}

// Run needs the members xp, yp (top of the run), hoch (its height) and line (set here).
// continues(a, b) says whether run b, drawn right after a, carries a's line on: such a chain of
// runs is placed as one, at the top and height of its highest member, so that a line whose
// glyphs climb or fall step by step (a text rise per letter) stays one line, as readers that
// follow the drawing order keep it. The order is found on indexes and the runs are moved into it
// in place: a run carries its text and spacing.
template <class Run, class Continues>
void OrderIntoLines(std::vector<Run>& runs, Continues continues) {
    // The chain of each run, and each chain's top and height.
    std::vector<size_t> chain(runs.size());
    std::vector<double> top, height;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i == 0 || !continues(runs[i - 1], runs[i])) {
            top.push_back(runs[i].yp);
            height.push_back(runs[i].hoch);
        } else {
            top.back() = std::max(top.back(), runs[i].yp);
            height.back() = std::max(height.back(), runs[i].hoch);
        }
        chain[i] = top.size() - 1;
    }
    std::vector<size_t> order(runs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return top[chain[a]] != top[chain[b]] ? top[chain[a]] > top[chain[b]] : chain[a] < chain[b];
    });
    int32_t line = 0;
    double lasty = 0, lasth = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t c = chain[order[k]];
        const double y = top[c], h = height[c];
        if (k == 0) {
            lasty = y;
            lasth = h;
        } else if (c != chain[order[k - 1]] && (lasty - 0.6 * lasth > y || lasty < y - 0.6 * h)) {
            ++line;
            lasty = y;
            lasth = h;
        }
        runs[order[k]].line = line;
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

// Text printed again on the spot where it already stands (the same words in a second layer over
// the first, bold made by printing a run twice a hair apart): the page shows it once and readers
// (pdftotext) give it once. Drops each run whose text repeats an earlier drawn run's at about its
// height, its left and its top within a tenth of its height; the first drawn stays. Runs need the
// members xp, yp, hoch and text.
template <class Run>
void DropRunsRepeatedOnTheSameSpot(std::vector<Run>& runs) {
    // Runs of the same text near each other in height stand side by side in this order.
    std::vector<size_t> order;
    order.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        if (std::isfinite(runs[i].xp) && std::isfinite(runs[i].yp) && std::isfinite(runs[i].hoch)) order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (runs[a].text != runs[b].text) return runs[a].text < runs[b].text;
        return runs[a].yp != runs[b].yp ? runs[a].yp < runs[b].yp : a < b;
    });
    std::vector<bool> drop(runs.size(), false);
    bool any = false;
    for (size_t i = 1; i < order.size(); ++i) {
        const Run& r = runs[order[i]];
        const double near = 0.1 * std::fabs(r.hoch);
        for (size_t j = i; j-- > 0;) {
            const Run& e = runs[order[j]];
            if (e.text != r.text || r.yp - e.yp > near) break;
            if (std::fabs(e.xp - r.xp) <= near && std::fabs(std::fabs(e.hoch) - std::fabs(r.hoch)) <= near) {
                drop[std::max(order[i], order[j])] = true;
                any = true;
            }
        }
    }
    if (!any) return;
    size_t kept = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (drop[i]) continue;
        if (kept != i) runs[kept] = std::move(runs[i]);
        ++kept;
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept), runs.end());
}

// Every run placed on its own.
template <class Run>
void OrderIntoLines(std::vector<Run>& runs) {
    OrderIntoLines(runs, [](const Run&, const Run&) { return false; });
}

}  // namespace halvora
