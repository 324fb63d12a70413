// The plain-text layout: lines by the 0.6-height rule, blanks by measured widths, empty lines for
// vertical gaps; word gaps inside runs and between the runs of a line judged by the font size.
#include "export/text_layout.h"
#include "export/text_lines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvora {
namespace {

// At 72 dpi a pixel is a point: a blank is 3 points wide, every other character 6, and a line as
// high as the font.
class FixedMeasure final : public TextMeasure {
public:
    void SetHeight(int32_t pixels) override { height_ = pixels; }
    int32_t TextWidth(std::u16string_view text) override {
        int32_t w = 0;
        for (const char16_t c : text) w += c == u' ' ? 3 : 6;
        return w;
    }
    int32_t TextHeight() override { return height_; }
    int32_t Descent() override { return 0; }

private:
    int32_t height_ = 1;
};

LayoutRun MakeRun(double x, double y, std::u16string text, double h = 10, std::vector<double> spacing = {}) {
    LayoutRun r;
    r.xp = x;
    r.yp = y;
    r.hoch = h;
    r.text = std::move(text);
    r.spacing = std::move(spacing);
    // As the page reader flags them: a move of 0.15 em or more parts two words.
    for (const double d : r.spacing) r.wordgap.push_back(d >= 0.15 * h);
    return r;
}

// A run placed where the page draws it: its glyphs end at `right`, in a font of `size` points.
LayoutRun PlacedRun(double x, double right, std::u16string text, double size = 10) {
    LayoutRun r = MakeRun(x, 100, std::move(text), size);
    r.right = right;
    r.fontsize = size;
    return r;
}

TextLines Layout(std::vector<LayoutRun> runs, double pagetop, bool trailing = false) {
    FixedMeasure measure;
    TextLines lines;
    TextLayout(measure, 72, lines).LayoutPage(std::move(runs), pagetop, trailing);
    return lines;
}

TEST(TextLayout, VerticalGapsGiveLinesAndEmptyLines) {
    struct Case {
        const char* name;
        double secondy;
        TextLines expected;
    };
    // The first run's top is the page top, so no empty lines come before it.
    const Case cases[] = {
        {"within 0.6 of the height: one line, by x", 97, {u"A  B"}},
        {"1.5 heights lower: next line, blanks from the left edge", 85, {u"A", u"    B"}},
        {"3 heights lower: two empty lines", 70, {u"A", u"", u"", u"    B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // B comes first in the list and stands to the right: the layout orders by y, then x.
        EXPECT_EQ(Layout({MakeRun(12, c.secondy, u"B"), MakeRun(0, 100, u"A")}, 100), c.expected);
    }
}

TEST(TextLayout, BlanksReachTheRunsX) {
    // A run at the smallest x gets no blanks; the next run on the line is reached in whole blanks
    // of 3 points from the line's width (6 points for "A"): x 14 needs 3 blanks (6 + 9 >= 14).
    EXPECT_EQ(Layout({MakeRun(20, 100, u"A"), MakeRun(34, 100, u"B")}, 100), (TextLines{u"A   B"}));
    // Runs touching each other get nothing between them.
    EXPECT_EQ(Layout({MakeRun(0, 100, u"A"), MakeRun(6, 100, u"B")}, 100), (TextLines{u"AB"}));
}

TEST(TextLayout, WordGapsBecomeBlanksAndKerningNeverDoes) {
    // 5 points after "A" with 3-point blanks: one blank, 2 points carried; 2 more after "B" make 4:
    // one blank again; 1 point after "C" is no word gap (0.1 em): no blank.
    EXPECT_EQ(Layout({MakeRun(0, 100, u"ABCD", 10, {5, 2, 1, 0})}, 100), (TextLines{u"A B CD"}));
    // Exactly two blank widths give one blank: a second one would reach the spacing.
    EXPECT_EQ(Layout({MakeRun(0, 100, u"AB", 10, {6, 0})}, 100), (TextLines{u"A B"}));
    // Kerning before a word gap does not swallow it.
    EXPECT_EQ(Layout({MakeRun(0, 100, u"ABC", 10, {-4, 6, 0})}, 100), (TextLines{u"AB C"}));
    // Letter spacing below a word gap, however much of it a word adds up, gives no blank.
    EXPECT_EQ(Layout({MakeRun(0, 100, u"SPACED", 10, {1, 1, 1, 1, 1, 1})}, 100), (TextLines{u"SPACED"}));
}

// Runs of one line: the layout font (6 points a letter here) is not the page's font, so whether
// two runs are one word is judged by their gap on the page against the font size.
TEST(TextLayout, RunsOfALineArePartedByTheirGapOnThePage) {
    struct Case {
        const char* name;
        LayoutRun second;
        const char16_t* expected;
    };
    const Case cases[] = {
        // "W" is 9 points wide on the page; a kerned "ord" starts just inside it.
        {"a kerned letter drawn alone stays in its word", PlacedRun(8.8, 20, u"ord"), u"Word"},
        {"a gap under 0.15 em is no word gap", PlacedRun(10.2, 20, u"ord"), u"Word"},
        {"a gap of 0.25 em parts words, blanks reaching its place", PlacedRun(11.5, 20, u"ord"), u"W  ord"},
        {"a wide gap keeps its blanks", PlacedRun(30, 40, u"ord"), u"W        ord"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Layout({PlacedRun(0, 9, u"W"), c.second}, 100), (TextLines{c.expected}));
    }
    // A word gap narrower than the layout font's text is still a blank: "the" is 18 points wide
    // in the layout font but 15 on the page, and the next word starts 2.5 points after it.
    EXPECT_EQ(Layout({PlacedRun(0, 15, u"the"), PlacedRun(17.5, 40, u"trace")}, 100), (TextLines{u"the trace"}));
    // Runs not placed on their own (turned text) keep the layout font's blanks.
    EXPECT_EQ(Layout({MakeRun(0, 100, u"W"), MakeRun(9, 100, u"ord")}, 100), (TextLines{u"W ord"}));
}

TEST(TextLayout, PageTopAndTrailingEmptyLines) {
    // 30 points below the page top with 10-point lines: three empty lines, the run on the third.
    EXPECT_EQ(Layout({MakeRun(0, 70, u"A")}, 100), (TextLines{u"", u"", u"A"}));
    // Below the last of several lines: the gap under the line before, in line heights.
    const TextLines lines = Layout({MakeRun(0, 100, u"A"), MakeRun(0, 80, u"B")}, 100, true);
    EXPECT_EQ(lines, (TextLines{u"A", u"", u"B", u"", u"", u"", u"", u"", u"", u""}));
}

TEST(TextLayout, EachPageStartsOnALineOfItsOwn) {
    FixedMeasure measure;
    TextLines lines;
    TextLayout layout(measure, 72, lines);
    layout.LayoutPage({MakeRun(0, 100, u"end of one")}, 100, false);
    layout.LayoutPage({MakeRun(0, 100, u"two")}, 100, false);
    EXPECT_EQ(lines, (TextLines{u"end of one", u"two"}));
}

TEST(TextLayout, BrokenCoordinatesStayBounded) {
    const TextLines lines = Layout({MakeRun(0, 100, u"A"), MakeRun(1e30, 100, u"B"), MakeRun(0, -1e30, u"C", 0)}, 100, true);
    size_t total = 0;
    for (const auto& l : lines) total += l.size();
    EXPECT_LT(total, 5000u);
    EXPECT_EQ(JoinLines(Layout({}, 100)), u"");
}

// Letters drawn one after the other whose base line climbs or falls a little at each step (a text
// rise per letter) form one line, as readers that follow the drawing order keep it, however far
// the line drifts in all. Runs that do not follow on from each other still part at the 0.6-height
// rule: a wide gap, a large step, or a font of another size.
TEST(TextLayout, ALineWhoseLettersStepUpOrDownStaysOneLine) {
    // Runs of `size` points drawn left to right, each `width` wide and `gap` after the one before,
    // each `step` points lower than the one before.
    const auto stepped = [](const std::u16string& letters, double step, double gap, std::vector<double> sizes) {
        std::vector<LayoutRun> runs;
        double x = 0;
        for (size_t k = 0; k < letters.size(); ++k) {
            const double size = sizes[k % sizes.size()];
            LayoutRun r = PlacedRun(x, x + 6, letters.substr(k, 1), size);
            r.yp = 100 - step * static_cast<double>(k);
            runs.push_back(r);
            x += 6 + gap;
        }
        return runs;
    };
    const auto nonempty = [](const TextLines& lines) {
        TextLines out;
        for (const std::u16string& l : lines) {
            if (l.find_first_not_of(u' ') != std::u16string::npos) out.push_back(l.substr(l.find_first_not_of(u' ')));
        }
        return out;
    };
    struct Case {
        const char* name;
        std::vector<LayoutRun> runs;
        size_t lines;
    };
    const Case cases[] = {
        {"falling by a fifth of the size a letter", stepped(u"Talbahn", 2, 0, {10}), 1},
        {"climbing, with a word's blank between the letters", stepped(u"Talbahn", -2, 4, {10}), 1},
        {"a gap wider than the font size", stepped(u"Talbahn", 2, 12, {10}), 2},
        {"steps of half the size", stepped(u"Talbahn", 5, 0, {10}), 4},
        {"sizes of a third of each other", stepped(u"Talbahn", 2, 0, {10, 30}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLines lines = nonempty(Layout(c.runs, 100));
        EXPECT_EQ(lines.size(), c.lines);
        if (c.lines == 1 && !lines.empty()) {
            std::u16string letters = lines[0];
            std::erase(letters, u' ');
            EXPECT_EQ(letters, u"Talbahn");
        }
    }
    // Drawn in another order, the same letters keep their places on the line.
    std::vector<LayoutRun> runs = stepped(u"Talbahn", 2, 0, {10});
    std::swap(runs[0], runs[6]);
    EXPECT_EQ(nonempty(Layout(runs, 100)).size(), 2u);
}

// A sub- or superscript drawn right after its letter, and the text after it, stay on the letter's
// line; small print that starts there but stands below the line's band goes to a line of its own.
TEST(TextLayout, SubscriptsAndSuperscriptsStayOnTheirLine) {
    // A run of `size` points from x to right whose top stands at `top`.
    const auto at = [](double x, double right, std::u16string text, double size, double top) {
        LayoutRun r = PlacedRun(x, right, std::move(text), size);
        r.yp = top;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<LayoutRun> runs;
        TextLines expected;
    };
    const Case cases[] = {
        {"a subscript", {at(30, 36, u"k", 10, 100), at(36, 40, u"A", 6, 94), at(40, 70, u" = 2", 10, 100)},
         {u"kA = 2"}},
        {"a superscript", {at(30, 48, u"E=m", 10, 100), at(48, 54, u"c", 10, 100), at(54, 58, u"2", 6, 102)},
         {u"E=mc2"}},
        {"small print below the line",
         {at(30, 48, u"end", 10, 100), at(48, 60, u"note", 6, 86), at(60, 70, u"x", 10, 100)},
         {u"end    x", u"      note"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLines lines = Layout(c.runs, 100);
        for (std::u16string& l : lines) {
            if (l.find_first_not_of(u' ') == std::u16string::npos) l.clear();
        }
        std::erase(lines, std::u16string());
        EXPECT_EQ(lines, c.expected);
    }
}

// Words of a right-to-left script stand right to left on the page; the line reads them from the
// right. Left-to-right text on the same line keeps its place.
TEST(TextLayout, RightToLeftWordsReadFromTheRight) {
    struct Case {
        const char* name;
        std::vector<LayoutRun> runs;
        TextLines expected;
    };
    const Case cases[] = {
        {"words with blank runs between them",
         {MakeRun(90, 100, u"\u0627\u0644\u0646\u0635"), MakeRun(84, 100, u" "), MakeRun(40, 100, u"\u0641\u064A")},
         {u"\u0627\u0644\u0646\u0635 \u0641\u064A"}},
        {"words parted only by their places get a blank",
         {MakeRun(60, 100, u"\u05E9\u05DC\u05D5\u05DD"), MakeRun(20, 100, u"\u05E2\u05D5\u05DC\u05DD")},
         {u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"}},
        {"a left-to-right word ends the stretch; digits go with it",
         {MakeRun(0, 100, u"PDF"), MakeRun(30, 100, u"\u0645\u0646"), MakeRun(50, 100, u"12"),
          MakeRun(70, 100, u"\u0641\u064A")},
         {u"PDF    \u0641\u064A 12 \u0645\u0646"}},
        {"one right-to-left run keeps its place", {MakeRun(0, 100, u"A"), MakeRun(20, 100, u"\u0645\u0646")},
         {u"A     \u0645\u0646"}},
        {"lines are not joined", {MakeRun(40, 100, u"\u0645\u0646"), MakeRun(0, 80, u"\u0641\u064A")},
         {u"              \u0645\u0646", u"", u"\u0641\u064A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Layout(c.runs, 100), c.expected);
    }
}

// A run's glyphs are drawn from the left: right-to-left text reads from the right, the numbers in
// it from the left; other text keeps its drawn order. The spacing after each character follows
// the pair of characters it stands between.
TEST(TextLayout, RightToLeftRunsReadFromTheRight) {
    struct Case {
        const char* name;
        std::u16string drawn;
        std::vector<double> after;
        std::u16string read;
        std::vector<double> readafter;
    };
    const Case cases[] = {
        {"a Hebrew word", u"\u05DD\u05D5\u05DC\u05E9", {1, 2, 3, 4}, u"\u05E9\u05DC\u05D5\u05DD", {3, 2, 1, 4}},
        {"a year after a word", u"2024 \u05EA\u05E0\u05E9", {0, 0, 0, 0, 9, 0, 0, 0},
         u"\u05E9\u05E0\u05EA 2024", {0, 0, 9, 0, 0, 0, 0, 0}},
        {"a decimal number and Arabic-Indic digits", u"\u0661\u0662 3.14 \u05D0", {}, u"\u05D0 3.14 \u0661\u0662", {}},
        {"a combining mark drawn before its letter", u".\u064B\u0627\u0631", {}, u"\u0631\u0627\u064B.", {}},
        {"Latin text", u"abc 12", {}, u"abc 12", {}},
        {"Latin beside Hebrew", u"PDF \u05D0\u05D1", {}, u"PDF \u05D0\u05D1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = c.drawn;
        std::vector<double> after = c.after;
        PutInReadingOrder(text, after);
        EXPECT_EQ(text, c.read);
        if (!c.after.empty()) {
            EXPECT_EQ(after, c.readafter);
        }
    }
}

// Text printed again on its own spot is read once: the first drawn stays, wherever the height
// order puts the later ones; the same text a little further off, in another size or with other
// letters stays, and so does a run with broken coordinates.
TEST(TextLayout, TextPrintedAgainOnItsSpotIsReadOnce) {
    const auto run = [](double x, double y, std::u16string text, double h = 10) { return MakeRun(x, y, std::move(text), h); };
    struct Case {
        const char* name;
        std::vector<LayoutRun> runs;
        std::vector<double> kept;  // the left edges of the runs kept, in drawing order
    };
    const Case cases[] = {
        {"a second print a tenth of the height aside", {run(0, 100, u"ab"), run(1, 101, u"ab")}, {0}},
        {"the later print lies lower", {run(5, 100, u"ab"), run(4.5, 99.2, u"ab"), run(50, 100, u"cd")}, {5, 50}},
        {"three prints, each a hair from the one before", {run(0, 100, u"ab"), run(0.8, 100, u"ab"), run(1.6, 100, u"ab")}, {0}},
        {"further aside than a tenth", {run(0, 100, u"ab"), run(1.5, 100, u"ab"), run(0, 98.5, u"ab")}, {0, 1.5, 0}},
        {"another size", {run(0, 100, u"ab", 10), run(0, 100, u"ab", 12)}, {0, 0}},
        {"other letters", {run(0, 100, u"ab"), run(0, 100, u"ac")}, {0, 0}},
        {"broken coordinates", {run(0, 100, u"ab"), run(std::nan(""), 100, u"ab"), run(0, 100, u"ab")}, {0, std::nan("")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LayoutRun> runs = c.runs;
        DropRunsRepeatedOnTheSameSpot(runs);
        ASSERT_EQ(runs.size(), c.kept.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            if (std::isnan(c.kept[i])) {
                EXPECT_TRUE(std::isnan(runs[i].xp)) << i;
            } else {
                EXPECT_EQ(runs[i].xp, c.kept[i]) << i;
            }
        }
    }
}

}  // namespace
}  // namespace halvora
