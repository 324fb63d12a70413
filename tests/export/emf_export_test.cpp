// The EMF export: the records the page's objects become, and the metafile around them.
#include "export/emf_export.h"
#include "export/emf_text.h"
#include "export/svg_fill_painter.h"
#include "export/svg_paint_fixture.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/metafile/emf_writer.h"
#include "dxf_test_support.h"
#include "foundation/utf.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace halvora::testing {
namespace {

struct EmfRecord {
    uint32_t type = 0;
    std::vector<uint32_t> words;
};

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}

// Splits a metafile into its records; fails the test on a size that does not fit.
std::vector<EmfRecord> Records(const std::vector<uint8_t>& bytes) {
    std::vector<EmfRecord> out;
    for (size_t at = 0; at < bytes.size();) {
        const uint32_t size = Word(bytes, at + 4);
        EXPECT_TRUE(size >= 8 && size % 4 == 0 && at + size <= bytes.size()) << "record at " << at;
        if (size < 8 || size % 4 != 0 || at + size > bytes.size()) break;
        EmfRecord r{Word(bytes, at), {}};
        for (size_t w = at + 8; w < at + size; w += 4) r.words.push_back(Word(bytes, w));
        out.push_back(std::move(r));
        at += size;
    }
    return out;
}

std::vector<uint32_t> Types(const std::vector<EmfRecord>& records) {
    std::vector<uint32_t> t;
    for (const EmfRecord& r : records) t.push_back(r.type);
    return t;
}

class EmfExportTest : public DxfDocumentTest {
protected:
    std::vector<EmfRecord> Draw(std::string_view content) {
        SetContent(content);
        EmfWriter canvas(96);
        options.windowheight = 1000;
        DrawToemfCanvas(doc, canvas, options);
        bytes = canvas.Finish();
        return Records(bytes);
    }
    // The records between the header and EOF.
    std::vector<uint32_t> Body(std::string_view content) {
        const std::vector<EmfRecord> r = Draw(content);
        EXPECT_GE(r.size(), 2u);
        if (r.size() < 2) return {};
        EXPECT_EQ(r.front().type, EMR_HEADER);
        EXPECT_EQ(r.back().type, EMR_EOF);
        const std::vector<uint32_t> all = Types(r);
        return {all.begin() + 1, all.end() - 1};
    }

    EmfExportOptions options;
    std::vector<uint8_t> bytes;
};

TEST_F(EmfExportTest, PathsBecomePathBracketsOrLinesByHowTheyArePainted) {
    struct Case {
        const char* content;
        std::vector<uint32_t> body;
    };
    const std::vector<uint32_t> filledRect = {
        EMR_SETBKCOLOR, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_SETPOLYFILLMODE, EMR_BEGINPATH,
        EMR_MOVETOEX, EMR_EXTCREATEPEN, EMR_SELECTOBJECT, EMR_LINETO, EMR_LINETO, EMR_LINETO, EMR_CLOSEFIGURE,
        EMR_CLOSEFIGURE, EMR_ENDPATH, EMR_FILLPATH, EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_SELECTOBJECT,
        EMR_DELETEOBJECT};
    const Case cases[] = {
        // Stroked only: no path bracket, the close is a line back to the start.
        {"0 0 m 10 0 l 10 10 l h S",
         {EMR_SETPOLYFILLMODE, EMR_MOVETOEX, EMR_EXTCREATEPEN, EMR_SELECTOBJECT, EMR_LINETO, EMR_LINETO, EMR_LINETO,
          EMR_SELECTOBJECT, EMR_SELECTOBJECT, EMR_DELETEOBJECT}},
        {"0 0 10 10 re f", filledRect},
        // A curve is one PolyBezierTo; filled and stroked closes the bracket with both.
        {"0 0 m 1 2 3 4 5 6 c b",
         {EMR_SETBKCOLOR, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_SETPOLYFILLMODE, EMR_BEGINPATH,
          EMR_MOVETOEX, EMR_EXTCREATEPEN, EMR_SELECTOBJECT, EMR_POLYBEZIERTO, EMR_CLOSEFIGURE, EMR_ENDPATH,
          EMR_STROKEANDFILLPATH, EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_SELECTOBJECT, EMR_DELETEOBJECT}},
        // Clip paths and state markers are not drawn.
        {"q 0 0 5 5 re W n Q", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(Body(c.content), c.body);
    }
}

TEST_F(EmfExportTest, PointsPenAndFillModeFollowThePage) {
    options.resolution = 200;  // k = 96 / 72 x 2
    const std::vector<EmfRecord> r = Draw("1 0 0 RG 3 w 1 J 2 j 0 0 m 36 72 l S 0 0 5 5 re f*");
    // MoveTo (0, 1000 - 0 - 1), LineTo (96, 1000 - 192 - 1).
    std::vector<std::vector<uint32_t>> points, pens, modes;
    for (const EmfRecord& e : r) {
        if (e.type == EMR_MOVETOEX || e.type == EMR_LINETO) points.push_back(e.words);
        if (e.type == EMR_EXTCREATEPEN) pens.push_back(e.words);
        if (e.type == EMR_SETPOLYFILLMODE) modes.push_back(e.words);
    }
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points[0], (std::vector<uint32_t>{0, 999}));
    EXPECT_EQ(points[1], (std::vector<uint32_t>{96, 807}));
    ASSERT_EQ(pens.size(), 2u);
    // Handle, no brush bitmap, geometric round-capped bevel-joined pen of 8 pixels, solid, red.
    EXPECT_EQ(pens[0], (std::vector<uint32_t>{1, 0, 0, 0, 0, PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_BEVEL, 8, 0,
                                              0x0000FF, 0, 0}));
    EXPECT_EQ(modes, (std::vector<std::vector<uint32_t>>{{WINDING}, {ALTERNATE}}));
    // The header's bounds hold every point, widened by half the pen.
    const std::vector<uint32_t>& header = r.front().words;
    EXPECT_EQ(static_cast<int32_t>(header[0]), -4);
    EXPECT_EQ(static_cast<int32_t>(header[1]), 803);
    EXPECT_EQ(static_cast<int32_t>(header[2]), 100);
    EXPECT_EQ(static_cast<int32_t>(header[3]), 1003);
}

// The figures of each stroked path bracket: a MoveTo starts one, each LineTo adds a point.
std::vector<std::vector<std::pair<int32_t, int32_t>>> StrokedFigures(const std::vector<EmfRecord>& records) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> all, bracket;
    for (const EmfRecord& e : records) {
        if (e.type == EMR_BEGINPATH) bracket.clear();
        if (e.words.size() < 2) {
            if (e.type == EMR_STROKEPATH) all.insert(all.end(), bracket.begin(), bracket.end());
            continue;
        }
        const std::pair<int32_t, int32_t> p{static_cast<int32_t>(e.words[0]), static_cast<int32_t>(e.words[1])};
        if (e.type == EMR_MOVETOEX) bracket.push_back({p});
        if (e.type == EMR_LINETO && !bracket.empty()) bracket.back().push_back(p);
        if (e.type == EMR_STROKEPATH) all.insert(all.end(), bracket.begin(), bracket.end());
    }
    return all;
}

// A dashed line is written dash by dash with a solid pen of its width, caps and joins: readers
// that draw a user-styled pen solid show the gaps too. The lengths and the phase are scaled like
// the width, an odd count is repeated, the pattern turns corners and starts afresh at each
// subpath.
TEST_F(EmfExportTest, DashedLinesAreWrittenDashByDash) {
    options.resolution = 200;  // k = 96 / 72 x 2: 3 page units are 8 pixels
    using Figure = std::vector<std::pair<int32_t, int32_t>>;
    auto line = [](int32_t from, int32_t to) { return Figure{{from, 999}, {to, 999}}; };
    struct Case {
        const char* content;
        std::vector<Figure> dashes;
    } cases[] = {
        {"[6 3] 0 d 0 0 m 36 0 l S", {line(0, 16), line(24, 40), line(48, 64), line(72, 88)}},
        // The phase starts the line 3 units into the pattern.
        {"[6 3] 3 d 0 0 m 36 0 l S", {line(0, 8), line(16, 32), line(40, 56), line(64, 80), line(88, 96)}},
        {"2 0 0 2 0 0 cm [3] 0 d 0 0 m 18 0 l S", {line(0, 16), line(32, 48), line(64, 80)}},
        // Round the square: the second dash turns its corner (one figure, so the join is drawn).
        {"[12 3] 0 d 0 0 m 9 0 l 9 9 l 0 9 l h S",
         {Figure{{0, 999}, {24, 999}, {24, 991}}, Figure{{24, 983}, {24, 975}, {0, 975}},
          Figure{{0, 983}, {0, 999}}}},
        // Each subpath starts the pattern afresh.
        {"[6 3] 0 d 0 0 m 9 0 l 0 30 m 9 30 l S", {line(0, 16), Figure{{0, 919}, {16, 919}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::vector<EmfRecord> r = Draw(c.content);
        EXPECT_EQ(StrokedFigures(r), c.dashes);
        std::vector<std::vector<uint32_t>> pens;
        for (const EmfRecord& e : r) {
            if (e.type == EMR_EXTCREATEPEN) pens.push_back(e.words);
        }
        ASSERT_EQ(pens.size(), 1u);
        EXPECT_EQ(pens[0], (std::vector<uint32_t>{1, 0, 0, 0, 0, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                                  pens[0][6], 0, 0, 0, 0}));
    }
}

// Filled and stroked: the fill is the whole path, the stroke its dashes. A dash of length 0 is a
// dot under a round cap and left out under a flat one. A pattern too fine for its line keeps the
// pen's own dash style rather than grow the file without bound.
TEST_F(EmfExportTest, DashedStrokesOfFilledPathsDotsAndFinePatterns) {
    options.resolution = 200;
    const std::vector<uint32_t> filled = Body("[6 3] 0 d 0 0 m 36 0 l 36 36 l h B");
    EXPECT_EQ(std::count(filled.begin(), filled.end(), EMR_FILLPATH), 1);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), EMR_STROKEPATH), 1);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), EMR_STROKEANDFILLPATH), 0);
    EXPECT_LT(std::find(filled.begin(), filled.end(), EMR_FILLPATH),
              std::find(filled.begin(), filled.end(), EMR_STROKEPATH));

    using Figure = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(StrokedFigures(Draw("1 J [0 6] 0 d 0 0 m 12 0 l S")),
              (std::vector<Figure>{{{0, 999}, {0, 999}}, {{16, 999}, {16, 999}}}));
    EXPECT_TRUE(StrokedFigures(Draw("0 J [0 6] 0 d 0 0 m 12 0 l S")).empty());

    std::vector<std::vector<uint32_t>> pens;
    for (const EmfRecord& e : Draw("[0.001] 0 d 0 0 m 500 0 l S")) {
        if (e.type == EMR_EXTCREATEPEN) pens.push_back(e.words);
    }
    ASSERT_EQ(pens.size(), 1u);
    ASSERT_EQ(pens[0].size(), 13u);
    EXPECT_EQ(pens[0][5], PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER | PS_USERSTYLE);
    EXPECT_EQ(std::vector<uint32_t>(pens[0].begin() + 10, pens[0].end()), (std::vector<uint32_t>{2, 1, 1}));
}

// Along a curve the dashes keep their lengths: each inner dash is 6 units long within a pixel,
// measured along its points, and each lies on the curve.
TEST_F(EmfExportTest, DashesFollowACurve) {
    options.resolution = 200;
    const auto figures = StrokedFigures(Draw("[6 3] 0 d 0 0 m 0 40 40 80 80 80 c S"));
    ASSERT_GE(figures.size(), 10u);
    for (size_t i = 0; i + 1 < figures.size(); ++i) {
        double length = 0;
        for (size_t p = 1; p < figures[i].size(); ++p) {
            length += std::hypot(figures[i][p].first - figures[i][p - 1].first,
                                 figures[i][p].second - figures[i][p - 1].second);
        }
        EXPECT_NEAR(length, 16.0, 1.5) << i;
        EXPECT_GE(figures[i].size(), 2u);
    }
}

TEST_F(EmfExportTest, ViewOptionsDecideWhatIsDrawnAndWithWhichBrush) {
    doc.viewoptions.vektorcheck = false;
    // Vector graphics hidden: the path bracket stays empty unless the record is highlighted.
    EXPECT_EQ(Body("0 0 m 10 0 l S"), (std::vector<uint32_t>{EMR_SETPOLYFILLMODE, EMR_SELECTOBJECT}));
    doc.viewoptions.vektorcheck = true;
    doc.viewoptions.colorscheck = false;
    // Colours not interpreted: no brush of our own; the canvas's brush stays.
    const std::vector<uint32_t> body = Body("0 0 5 5 re f");
    EXPECT_EQ(std::count(body.begin(), body.end(), uint32_t{EMR_CREATEBRUSHINDIRECT}), 0);
    EXPECT_EQ(body.front(), EMR_SETPOLYFILLMODE);
}

TEST_F(EmfExportTest, TextGetsItsFontAtTheScaledHeight) {
    const std::vector<EmfRecord> r = Draw("BT /F1 12 Tf 1 0 0 rg 10 20 Td (Hi) Tj ET");
    const EmfRecord* font = nullptr;
    const EmfRecord* text = nullptr;
    for (const EmfRecord& e : r) {
        if (e.type == EMR_EXTCREATEFONTINDIRECTW) font = &e;
        if (e.type == EMR_EXTTEXTOUTW) text = &e;
    }
    ASSERT_TRUE(font && text);
    EXPECT_EQ(static_cast<int32_t>(font->words[1]), -16);  // round(-12 x 96 / 72)
    EXPECT_EQ(font->words[5], 400u);
    // The face: the font dialog's Arial for a font the document does not name.
    EXPECT_EQ(font->words[8] & 0xFFFF, uint32_t{'A'});
    EXPECT_EQ(font->words.size(), 81u);  // the long LOGFONTW form: 332 bytes
    EXPECT_EQ(text->words[9], 2u);       // two characters
    EXPECT_EQ(text->words[17] & 0xFFFF, uint32_t{'H'});
}

// Each character of a run is placed by its glyph's width, not at an even share of the run: a
// proportional font's "W" takes more room than its "i".
TEST(EmfTextAdvances, CharactersAreSpacedByTheirGlyphsWidths) {
    struct Case {
        const char* what;
        std::u16string codes, text, shown;
        std::vector<size_t> starts;
        std::vector<float> wids, adds;
        double scale;
        std::vector<int32_t> advances;
    };
    const Case cases[] = {
        // The spacing after a glyph goes with it, the spacing after the last is left out.
        {"widths and spacing", u"AB", u"AB", u"AB", {0, 1}, {10, 4}, {1, 5}, 1, {11, 4}},
        // A ligature's width is shared by its letters.
        {"ligature", {1, u'x'}, u"fix", u"fix", {0, 2}, {10, 6}, {0, 0}, 1, {5, 5, 6}},
        // A blank put in at a word gap starts where the glyph before it ends and takes the gap.
        {"word gap", u"ab", u"ab", u"a b", {0, 1}, {6, 6}, {4, 0}, 1, {6, 4, 6}},
        // The first half of a character beyond U+FFFF carries its width.
        {"two halves", {1, u'c'}, {0xD83D, 0xDE00, u'c'}, {0xD83D, 0xDE00, u'c'}, {0, 2}, {8, 2}, {0, 0}, 1, {8, 0, 2}},
        // Rounded where each character starts, so that the run does not drift.
        {"rounding", u"iii", u"iii", u"iii", {0, 1, 2}, {1.4f, 1.4f, 1.4f}, {0, 0, 0}, 1, {1, 2, 1}},
        // A mirrored run still advances to the right.
        {"mirrored", u"AB", u"AB", u"AB", {0, 1}, {10, 4}, {0, 0}, -2, {20, 8}},
        // Codes and text that do not pair give nothing: the caller shares the run evenly.
        {"unpaired", u"AB", u"AB", u"AB", {}, {10, 4}, {0, 0}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ttextobj o;
        o.codetext = c.codes;
        o.wids = c.wids;
        o.adds = c.adds;
        EXPECT_EQ(AdvancesByGlyphWidths(o, c.text, c.starts, c.shown, c.scale), c.advances);
    }
}

TEST(EmfWriter, HandlesAreReusedAndTheHeaderCountsEverything) {
    EmfWriter w;
    const uint32_t a = w.CreateSolidBrush(1);
    const uint32_t b = w.ExtCreatePen(PS_GEOMETRIC, 1, 0);
    w.DeleteObject(a);
    const uint32_t c = w.CreateSolidBrush(2);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 1u);
    EXPECT_EQ(w.handles(), 3u);
    const std::vector<uint8_t> bytes = w.Finish();
    const std::vector<EmfRecord> r = Records(bytes);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].words[8], 0x464D4520u);
    EXPECT_EQ(r[0].words[10], bytes.size());
    EXPECT_EQ(r[0].words[11], 6u);
    EXPECT_EQ(r[0].words[12] & 0xFFFF, 3u);
    // Nothing drawn: empty bounds.
    EXPECT_EQ(static_cast<int32_t>(r[0].words[2]), -1);
    EXPECT_EQ(r.back().words, (std::vector<uint32_t>{0, 16, 20}));
}

// The frame measures the area the bounds' pixels cover (in hundredths of a millimetre), so a
// drawing one pixel high still has a height: readers refuse a picture with an empty frame.
TEST(EmfWriter, TheFrameCoversTheBoundsPixels) {
    struct Case {
        const char* what;
        EmfPoint from, to;
        std::array<int32_t, 4> bounds, frame;
    };
    const std::vector<Case> cases = {
        {"a lone horizontal hairline", {10, 50}, {400, 50}, {10, 50, 400, 50}, {265, 1323, 10609, 1348}},
        {"a lone vertical hairline", {20, 5}, {20, 300}, {20, 5, 20, 300}, {529, 132, 555, 7963}},
        {"a diagonal", {0, 0}, {96, 96}, {0, 0, 96, 96}, {0, 0, 2565, 2565}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmfWriter w;  // 96 dpi: a pixel is 2540 / 96 hundredths of a millimetre
        w.SelectObject(w.ExtCreatePen(PS_GEOMETRIC, 1, 0));
        w.MoveTo(c.from);
        w.LineTo(c.to);
        const std::vector<EmfRecord> r = Records(w.Finish());
        ASSERT_FALSE(r.empty());
        const std::vector<uint32_t>& h = r.front().words;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(static_cast<int32_t>(h[i]), c.bounds[i]) << "bounds " << i;
            EXPECT_EQ(static_cast<int32_t>(h[4 + i]), c.frame[i]) << "frame " << i;
        }
        EXPECT_GT(static_cast<int32_t>(h[7]), static_cast<int32_t>(h[5]));
        EXPECT_GT(static_cast<int32_t>(h[6]), static_cast<int32_t>(h[4]));
    }
}

// A picture's record: stretched DIB bits for an opaque picture, in as few bits a pixel as its
// colours need (a table of its colours, sorted), alpha-blended 32-bit pixels for one with clear
// pixels; the bitmap header, the table and the bits sit where the record's offsets say, rows from
// the bottom, each padded to whole words.
TEST(EmfWriter, PicturesCarryTheirBitsRowsFromTheBottom) {
    struct Case {
        const char* what;
        std::vector<uint32_t> argb;  // 2 x 2, rows from the top
        uint32_t type, offsets;      // the record, where its offsets start (words after the type and size)
        uint32_t depth;              // bits a pixel
        std::vector<uint32_t> table, bits;
    };
    const Case cases[] = {
        {"four colours", {0xFF000004, 0xFF000002, 0xFF000003, 0xFF000001}, EMR_STRETCHDIBITS, 10, 4,
         {1, 2, 3, 4}, {0x20, 0x31}},
        {"two colours", {0xFF0000AA, 0xFFBB0000, 0xFFBB0000, 0xFF0000AA}, EMR_STRETCHDIBITS, 10, 1,
         {0xAA, 0xBB0000}, {0x80, 0x40}},
        {"a clear pixel", {0xFF000001, 0x00000000, 0xFF000003, 0xFF000004}, EMR_ALPHABLEND, 19, 32,
         {}, {0xFF000003, 0xFF000004, 0xFF000001, 0x00000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmfWriter w;
        w.Picture({10, 20}, 4, 6, 2, 2, c.argb);
        const std::vector<EmfRecord> r = Records(w.Finish());
        ASSERT_EQ(r.size(), 3u);
        const EmfRecord& p = r[1];
        EXPECT_EQ(p.type, c.type);
        ASSERT_GE(p.words.size(), c.offsets + 4);
        EXPECT_EQ(std::vector<uint32_t>(p.words.begin(), p.words.begin() + 4), (std::vector<uint32_t>{10, 20, 13, 25}));
        const uint32_t bmi = p.words[c.offsets], bits = p.words[c.offsets + 2];
        const auto info = static_cast<uint32_t>(40 + 4 * c.table.size());
        EXPECT_EQ(p.words[c.offsets + 1], info);
        EXPECT_EQ(p.words[c.offsets + 3], 4 * c.bits.size());
        // Offsets count from the record's start: the words here start 8 bytes in.
        ASSERT_EQ(bits, bmi + info);
        ASSERT_EQ((bits - 8) / 4 + c.bits.size(), p.words.size());
        const size_t h = (bmi - 8) / 4;
        const auto used = static_cast<uint32_t>(c.table.size());
        EXPECT_EQ(std::vector<uint32_t>(p.words.begin() + h, p.words.begin() + h + 10),
                  (std::vector<uint32_t>{40, 2, 2, c.depth << 16 | 1, 0, 4 * static_cast<uint32_t>(c.bits.size()), 0, 0,
                                         used, used}));
        EXPECT_EQ(std::vector<uint32_t>(p.words.begin() + h + 10, p.words.begin() + (bits - 8) / 4), c.table);
        EXPECT_EQ(std::vector<uint32_t>(p.words.begin() + (bits - 8) / 4, p.words.end()), c.bits);
        // The destination is 4 x 6 metafile pixels from (10, 20), the source the whole picture.
        if (c.type == EMR_STRETCHDIBITS) {
            EXPECT_EQ(std::vector<uint32_t>(p.words.begin() + 4, p.words.begin() + 10),
                      (std::vector<uint32_t>{10, 20, 0, 0, 2, 2}));
            EXPECT_EQ(std::vector<uint32_t>(p.words.begin() + 14, p.words.begin() + 18),
                      (std::vector<uint32_t>{0, 0x00CC0020, 4, 6}));
        } else {
            EXPECT_EQ(std::vector<uint32_t>(p.words.begin() + 4, p.words.begin() + 9),
                      (std::vector<uint32_t>{10, 20, 4, 6, 0x01FF0000}));
            EXPECT_EQ(std::vector<uint32_t>(p.words.end() - 4 - 10 - 2, p.words.end() - 4 - 10),
                      (std::vector<uint32_t>{2, 2}));
        }
    }
    // More than 256 colours: 24 bits a pixel, blue, green and red, the row padded to whole words.
    std::vector<uint32_t> many(257);
    for (uint32_t i = 0; i < many.size(); ++i) many[i] = 0xFF000000u | i << 8;
    EmfWriter w;
    w.Picture({0, 0}, 257, 1, 257, 1, many);
    const std::vector<EmfRecord> r = Records(w.Finish());
    ASSERT_EQ(r.size(), 3u);
    const std::vector<uint32_t>& p = r[1].words;
    ASSERT_GT(p.size(), 30u);
    EXPECT_EQ(p[10], 80u);
    EXPECT_EQ(p[11], 40u);
    EXPECT_EQ(p[13], (257u * 3 + 3) / 4 * 4);
    EXPECT_EQ(p[18 + 3], 24u << 16 | 1);
    // Pixel 0 and pixel 1's blue, then pixel 1's green (1) and red and pixel 2's blue and green (2).
    EXPECT_EQ(p[28], 0x00000000u);
    EXPECT_EQ(p[29], 0x02000001u);
}

// A fill painter that paints every area opaque grey (or, with `painted` set, only that part of
// it, in pixels from the top left), keeping the areas and records it was asked for; it gives a
// stroke the outline `outline`.
class GreyFills final : public SvgFillPainter {
public:
    struct Asked {
        SvgPictureArea area;
        uint8_t fill = 0;
        bool stroke = false;
        int32_t pat0 = 0, pat1 = 0;
    };
    struct Part {
        int32_t x0, y0, x1, y1;
    };
    std::vector<uint32_t> ColoursOfShading(DocumentState&, const TShadingRec&, std::span<const float> s) override {
        return std::vector<uint32_t>(s.size(), 0x808080);
    }
    std::string PaintedArea(DocumentState&, const ttext&, const SvgPictureArea&) override { return "png"; }
    SvgPicturePixels PaintedPixels(DocumentState&, const ttext& t, const SvgPictureArea& area) override {
        asked.push_back({area, t.fill, t.stroke, t.gstate->pat0, t.gstate->pat1});
        SvgPicturePixels out{area.width, area.height,
                             std::vector<uint32_t>(static_cast<size_t>(area.width) * static_cast<size_t>(area.height),
                                                   painted ? 0u : 0xFF808080u)};
        if (painted) {
            for (int32_t y = painted->y0; y < painted->y1; ++y)
                for (int32_t x = painted->x0; x < painted->x1; ++x)
                    out.argb[static_cast<size_t>(y) * static_cast<size_t>(area.width) + static_cast<size_t>(x)] =
                        0xFF808080u;
        }
        if (softedge) {
            for (int32_t y = 0; y < area.height; ++y)
                for (int32_t x = 0; x < area.width; ++x)
                    if (x == 0 || y == 0 || x + 1 == area.width || y + 1 == area.height)
                        out.argb[static_cast<size_t>(y) * static_cast<size_t>(area.width) + static_cast<size_t>(x)] =
                            0x40202020u;
        }
        return out;
    }
    std::string StrokeArea(DocumentState&, const ttext&, double) override { return outline; }
    std::vector<Asked> asked;
    std::optional<Part> painted;
    bool softedge = false;  // the outer pixels a quarter covered, as the smoothing of an edge leaves them
    std::string outline;
};

class EmfPaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        file = std::filesystem::temp_directory_path() / ("halvora-emf-paint-" + std::to_string(::getpid()) + ".pdf");
        std::ofstream(file, std::ios::binary) << SvgPaintFixture();
    }
    static void TearDownTestSuite() { std::filesystem::remove(file); }

    // The record types between header and EOF of the fixture's page `name`, at 96 DPI.
    std::vector<uint32_t> Body(std::string_view name, SvgFillPainter* painter) {
        const std::vector<PaintPage> pages = SvgPaintPages();
        const auto at = std::find_if(pages.begin(), pages.end(), [&](const PaintPage& p) { return p.name == name; });
        EXPECT_NE(at, pages.end()) << name;
        if (!openthePDFnow(doc, file.string())) ADD_FAILURE() << "the fixture does not open";
        doc.view.pageed = static_cast<int32_t>(at - pages.begin()) + 1;
        EmfWriter canvas(96);
        EmfExportOptions options;
        options.windowheight = 133;
        DrawToemfCanvas(doc, canvas, options, painter);
        const std::vector<uint32_t> all = Types(Records(canvas.Finish()));
        if (all.size() < 2) return {};
        return {all.begin() + 1, all.end() - 1};
    }
    static size_t Count(const std::vector<uint32_t>& body, uint32_t type) {
        return static_cast<size_t>(std::count(body.begin(), body.end(), type));
    }

    static inline std::filesystem::path file;
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    GreyFills fills;
};

// With a painter, a pattern-filled path and a shading painted by sh become the painter's picture
// inside a saved state, cut to the path and to the clips in force, with no brush; without one
// the path keeps its flat brush and sh its grey.
TEST_F(EmfPaintTest, PatternFillsAndShadingsArePicturesCutToTheirShapeAndClips) {
    struct Case {
        const char* page;
        size_t clips;                  // clip paths selected for the picture
        double x, y, width, height;    // the area painted, in page points
    };
    const Case cases[] = {
        // The path's box grown half a point, on whole pixels (4/3 a point).
        {"axial", 1, 19.5, 19.5, 161.25, 61.5},
        {"tiling", 1, 19.5, 9, 161.25, 81.75},
        // sh fills the clip in force: the later clip only, once Q took back the first.
        {"clip-restored", 1, 99.75, 0, 100.5, 100.5},
        {"mesh", 0, 0, 0, 200.25, 100.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        fills.asked.clear();
        const std::vector<uint32_t> body = Body(c.page, &fills);
        ASSERT_EQ(fills.asked.size(), 1u);
        const SvgPictureArea& a = fills.asked[0].area;
        EXPECT_NEAR(a.x, c.x, 0.01);
        EXPECT_NEAR(a.y, c.y, 0.01);
        EXPECT_NEAR(a.width / a.scale, c.width, 0.01);
        EXPECT_NEAR(a.height / a.scale, c.height, 0.01);
        EXPECT_DOUBLE_EQ(a.scale, 96.0 / 72);
        EXPECT_EQ(Count(body, EMR_STRETCHDIBITS), 1u);
        EXPECT_EQ(Count(body, EMR_SELECTCLIPPATH), c.clips);
        EXPECT_EQ(Count(body, EMR_CREATEBRUSHINDIRECT), 0u);
        // The picture comes between the state saved and taken back, after its clips.
        const auto save = std::find(body.begin(), body.end(), uint32_t{EMR_SAVEDC});
        const auto picture = std::find(body.begin(), body.end(), uint32_t{EMR_STRETCHDIBITS});
        ASSERT_NE(save, body.end());
        EXPECT_LT(save, picture);
        EXPECT_EQ(picture + 1 < body.end() ? picture[1] : 0u, uint32_t{EMR_RESTOREDC});
        EXPECT_EQ(std::count(save, picture, uint32_t{EMR_SELECTCLIPPATH}), static_cast<ptrdiff_t>(c.clips));

        const std::vector<uint32_t> flat = Body(c.page, nullptr);
        EXPECT_EQ(Count(flat, EMR_STRETCHDIBITS) + Count(flat, EMR_SAVEDC) + Count(flat, EMR_SELECTCLIPPATH), 0u);
    }
}

// A pattern stroke is the picture of its pattern filling the box of the stroke's outline, cut to
// that outline, with no pen; text whose font has no outlines to cut by (here no face is loaded)
// is its pattern over the text's box, cut to the pixels the painter paints its glyphs on. A
// stroke whose outline the painter does not give keeps its colour.
TEST_F(EmfPaintTest, PatternStrokesAndTextWithoutOutlinesArePictures) {
    struct Case {
        const char* page;
        std::string outline;
        size_t pictures, clips;      // clip paths selected for each picture
        double x, y, width, height;  // the first area painted, in page points
    };
    const Case cases[] = {
        // The outline's box grown half a point, on whole pixels.
        {"stroke", "20 44 m\n180 44 l\n180 56 l\n20 56 l\n", 1, 1, 19.5, 43.5, 161.25, 13.5},
        // A picture a letter, each over the text's box: its advance (29.35 for the first) and
        // height grown by half the size (44) each way, within the page; each cut to the pixels
        // its glyph covers.
        {"text-axial", "", 6, 1, 0, 0, 63.75, 100.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        fills.asked.clear();
        fills.outline = c.outline;
        const std::vector<uint32_t> body = Body(c.page, &fills);
        // Text without outlines asks for a second picture a letter: where its glyphs are
        // painted, in their flat colour.
        const bool text = std::string_view(c.page).starts_with("text");
        ASSERT_EQ(fills.asked.size(), c.pictures * (text ? 2 : 1));
        const GreyFills::Asked& a = fills.asked[0];
        EXPECT_NEAR(a.area.x, c.x, 0.01);
        EXPECT_NEAR(a.area.y, c.y, 0.01);
        EXPECT_NEAR(a.area.width / a.area.scale, c.width, 0.01);
        EXPECT_NEAR(a.area.height / a.area.scale, c.height, 0.01);
        // The pattern fills a box: for a stroke, the stroke's pattern.
        EXPECT_EQ(a.fill, 1);
        EXPECT_FALSE(a.stroke);
        if (!text) {
            EXPECT_EQ(a.pat0, a.pat1);
        }
        EXPECT_GT(a.pat0, 0);
        if (text) {
            EXPECT_EQ(fills.asked[1].pat0, 0);
        }
        EXPECT_EQ(Count(body, EMR_STRETCHDIBITS), c.pictures);
        EXPECT_EQ(Count(body, EMR_SELECTCLIPPATH), c.pictures * c.clips);
        EXPECT_EQ(Count(body, EMR_EXTCREATEPEN) + Count(body, EMR_EXTTEXTOUTW) + Count(body, EMR_STROKEPATH), 0u);
        const auto save = std::find(body.begin(), body.end(), uint32_t{EMR_SAVEDC});
        const auto picture = std::find(body.begin(), body.end(), uint32_t{EMR_STRETCHDIBITS});
        EXPECT_LT(save, picture);
        EXPECT_EQ(picture + 1 < body.end() ? picture[1] : 0u, uint32_t{EMR_RESTOREDC});
    }
    fills.asked.clear();
    fills.outline.clear();
    const std::vector<uint32_t> flat = Body("stroke", &fills);
    EXPECT_TRUE(fills.asked.empty());
    EXPECT_EQ(flat, Body("stroke", nullptr));
}

// A picture keeps only the rows and columns its painter painted, at their place: a pattern that
// draws a line across a large box costs the line's pixels, not the box's. A picture clear only in
// its outer pixels, which the clip cuts, is written opaque, so that readers that leave out blended
// pictures draw it.
TEST_F(EmfPaintTest, PicturesLeaveOutTheirClearBorder) {
    struct Case {
        const char* what;
        std::optional<GreyFills::Part> painted;
        bool softedge;
        int32_t x, y, width, height;  // the record's place in the whole picture's pixels, and its size
    };
    const Case cases[] = {
        {"a part painted", GreyFills::Part{3, 2, 7, 5}, false, 3, 2, 4, 3},
        {"its outer pixels part clear", std::nullopt, true, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fills.asked.clear();
        fills.painted = c.painted;
        fills.softedge = c.softedge;
        const std::vector<PaintPage> pages = SvgPaintPages();
        ASSERT_TRUE(openthePDFnow(doc, file.string()));
        doc.view.pageed = static_cast<int32_t>(
            std::find_if(pages.begin(), pages.end(), [](const PaintPage& p) { return p.name == std::string("axial"); }) -
            pages.begin() + 1);
        EmfWriter canvas(96);
        EmfExportOptions options;
        options.windowheight = 133;
        DrawToemfCanvas(doc, canvas, options, &fills);
        ASSERT_EQ(fills.asked.size(), 1u);
        const SvgPictureArea& a = fills.asked[0].area;
        std::vector<EmfRecord> pictures;
        for (EmfRecord& r : Records(canvas.Finish()))
            if (r.type == EMR_STRETCHDIBITS || r.type == EMR_ALPHABLEND) pictures.push_back(std::move(r));
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].type, uint32_t{EMR_STRETCHDIBITS});
        const std::vector<uint32_t>& w = pictures[0].words;
        ASSERT_GT(w.size(), 18u);
        // The whole picture's top-left corner in metafile pixels, then the record's place and size.
        const auto left = static_cast<int32_t>(std::lround(a.x * 96 / 72));
        const auto top = 133 - static_cast<int32_t>(std::lround(a.y * 96 / 72)) - 1 - a.height;
        const auto width = static_cast<uint32_t>(c.width < 0 ? a.width : c.width);
        const auto height = static_cast<uint32_t>(c.height < 0 ? a.height : c.height);
        EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(w[4]), static_cast<int32_t>(w[5])}),
                  (std::vector<int32_t>{left + c.x, top + c.y}));
        EXPECT_EQ((std::vector<uint32_t>{w[8], w[9], w[16], w[17]}), (std::vector<uint32_t>{width, height, width, height}));
    }
    fills.painted.reset();
    fills.softedge = false;
}

TEST_F(EmfExportTest, FileIsWrittenWholeOrReported) {
    SetContent("0 0 m 10 10 l S");
    const std::filesystem::path file = folder / "page.emf";
    EXPECT_TRUE(ExportEmfFile(doc, file.string(), options));
    EXPECT_GT(std::filesystem::file_size(file), 108u);
    const std::filesystem::path bad = folder / "missing" / "page.emf";
    EXPECT_FALSE(ExportEmfFile(doc, bad.string(), options));
    EXPECT_EQ(ToUtf8(hs.messages.shown().back()), "Error: can not create the following file: " + bad.string());
    EXPECT_FALSE(std::filesystem::exists(bad.parent_path()));
}

}  // namespace
}  // namespace halvora::testing
