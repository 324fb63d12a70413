// The page drawing on a recording surface, the preview's geometry and writing the PDF file.
#include "platform/headless_services.h"
#include "tools/word/word_fixture.h"
#include "tools/word/word_drawing.h"
#include "tools/word/word_pdf_output.h"
#include "tools/word/word_preview.h"
#include "tools/word/word_units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace halvora::word::testing {
namespace {

// The font is the one set when the text was drawn, so a later SetFont does not change what a test
// sees.
struct Text {
    int32_t x, y;
    std::u16string text;
    SurfaceFont font;
};
struct Fill {
    int32_t x1, y1, x2, y2;
    uint32_t color;
};
struct FilledBox {
    double x, y, w, h;
    uint32_t color;
};

// Remembers what was drawn; every character is 3 units wide and 10 high.
class RecordingSurface : public WordSurface {
public:
    void SetPageSize(double w, double h) override { pagew = w, pageh = h; }
    void SetPen(uint32_t, int32_t) override {}
    // A clear brush paints nothing, so FillRect and FillBox record only while clear_ is false.
    void SetBrush(uint32_t color, bool clear) override { brush = color, clear_ = clear; }
    void SetFont(const SurfaceFont& f) override { font = f; }
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        if (!clear_) fills.push_back({x1, y1, x2, y2, brush});
    }
    void Rectangle(int32_t, int32_t, int32_t, int32_t) override {}
    // Kept apart from the whole-unit fills, because boxes carry fractional sizes such as a 0.125
    // border.
    void FillBox(double x, double y, double w, double h) override {
        if (!clear_) boxes.push_back({x, y, w, h, brush});
    }
    // Copies the characters, since the view may not outlive the call.
    void TextOut(int32_t x, int32_t y, std::u16string_view t) override { texts.push_back({x, y, std::u16string(t), font}); }
    int32_t TextWidth(std::u16string_view t) override { return 3 * static_cast<int32_t>(t.size()); }
    int32_t TextHeight(std::u16string_view) override { return 10; }
    void DrawDIB(int32_t, int32_t, int32_t, int32_t, const dib&) override {}

    double pagew = 0, pageh = 0;
    uint32_t brush = 0;
    bool clear_ = false;
    SurfaceFont font;
    std::vector<Text> texts;
    std::vector<Fill> fills;
    std::vector<FilledBox> boxes;
};

// Divides millimetres into points: 210 / kP is 595.28.
constexpr double kP = kMmPerPoint;

// A drawn line of one character of width w mm, 5 mm high, in the exact 160-mm body.
TEinezeile& OneCharLine(WordFixture& fx, double w, uint8_t format) {
    fx.ExactBody();
    TEinezeile& line = fx.AddLine(u"x", w, 5);
    // The test using this helper draws without a refresh first, so the line height is set by hand.
    line.themaxh = 5;
    line.Absatz.format = format;
    return line;
}

// The PDF page is the paper itself: A4 595.28 x 841.89 points, Letter 612 x 792.
TEST(WordDrawing, PdfPagesAreThePaper) {
    struct Case {
        double w, h;
        double pw, ph;
    } cases[] = {{210, 297, 595.28, 841.89}, {215.9, 279.4, 612, 792}};
    for (const Case& c : cases) {
        WordFixture fx;
        fx.doc.pagewidthmm = c.w, fx.doc.pageheightmm = c.h;
        // Comes after the new paper size and before PdfGeometry reads the document.
        fx.doc.SetPrinterProps();
        RecordingSurface s;
        DrawPage(fx.doc, s, 0, PdfGeometry(fx.doc));
        EXPECT_NEAR(s.pagew, c.pw, 0.01);
        EXPECT_NEAR(s.pageh, c.ph, 0.01);
    }
}

TEST(WordDrawing, AlignmentShiftsByWholePoints) {
    // 160 mm of room is 453 points; the text starts at the 20-mm margin, 56 points in.
    struct Case {
        // Format 0 is left, 1 centred, 2 right and 3 justified. Right with 452 points leaves 453 -
        // 452 = 1, so x is 57. Centred halves the rest and drops the fraction: 450 leaves 3 and
        // moves by 1, 449 leaves 4 and moves by 2.
        uint8_t format;
        int32_t contentpoints;
        int32_t x;
    } cases[] = {{2, 452, 57}, {1, 450, 57}, {1, 451, 57}, {1, 449, 58}, {0, 450, 56}, {3, 450, 56}};
    for (const Case& c : cases) {
        WordFixture fx;
        // The extra half point keeps the width clear of a whole number, so that truncation yields
        // contentpoints whatever the rounding error.
        OneCharLine(fx, (c.contentpoints + 0.5) * kP, c.format);
        RecordingSurface s;
        DrawPage(fx.doc, s, 0, PdfGeometry(fx.doc));
        ASSERT_EQ(s.texts.size(), 1u);
        EXPECT_EQ(s.texts[0].x, c.x) << int(c.format) << " " << c.contentpoints;
    }
}

// The x of every drawn "b" of line z.
std::vector<int32_t> Xs(const RecordingSurface& s, char16_t c) {
    // Counts only draw calls whose text is exactly this one character; a longer run containing it
    // is passed over. Results keep the drawing order.
    std::vector<int32_t> xs;
    for (const Text& t : s.texts)
        if (t.text == std::u16string(1, c)) xs.push_back(t.x);
    return xs;
}

TEST(WordDrawing, JustificationStretchesOnlySoftEndedLinesFollowedByMore) {
    struct Case {
        const char* name;
        int32_t breakkind;
        bool next;
        bool trailingspace;
        bool stretched;
    } cases[] = {
        {"soft end", 0, true, false, true},
        {"soft end, trailing space", 0, true, true, true},
        {"paragraph end", 1, true, false, false},
        {"line break", 2, true, false, false},
        {"last line of the text", 0, false, false, false},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> plain, justified;
        // Each case is drawn left-aligned and then justified, so the left-aligned position serves
        // as the reference for lines that must not stretch.
        for (const uint8_t format : {uint8_t{0}, uint8_t{3}}) {
            WordFixture fx;
            fx.ExactBody();
            TEinezeile& line = fx.AddLine(c.trailingspace ? u"a b " : u"a b", 4, 5, c.breakkind);
            line.themaxh = 5;
            line.Absatz.format = format;
            // A line counts as soft-ended with more to follow only if another line exists; the
            // last case leaves it out.
            if (c.next) fx.AddLine(u"c").themaxh = 5;
            RecordingSurface s;
            DrawPage(fx.doc, s, 0, PdfGeometry(fx.doc));
            (format ? justified : plain) = Xs(s, u'b');
        }
        // Exactly one "b" per drawing, otherwise the index below would compare the wrong thing.
        ASSERT_EQ(plain.size(), 1u);
        ASSERT_EQ(justified.size(), 1u);
        if (!c.stretched) {
            EXPECT_EQ(justified[0], plain[0]) << c.name;
            continue;
        }
        // The one counted space takes the whole rest of the 160 mm: "b" ends at the right edge.
        const double rest = 160 - 4 - 1 - 4 - (c.trailingspace ? 1 : 0);
        // Without a trailing space the rest is 160 - 4 - 1 - 4 = 151 mm, so "b" starts at 176 mm,
        // 498 points. With one the rest is 150 mm and "b" starts at 175 mm, 496 points: the
        // trailing space keeps its 1 mm and takes no share.
        EXPECT_EQ(justified[0], Trunc((20 + 4 + 1 + rest) / kP)) << c.name;
    }
}

TEST(WordDrawing, TabFillingsDrawWholeCopiesOnly) {
    // A 20-point tab with dot filling and a 3-point dot draws six dots.
    WordFixture fx;
    fx.ExactBody();
    // 20.5 points truncate to 20, which holds six dots of 3 units and leaves 2 units empty.
    TEinezeile& line = fx.AddLine(u"\t", 20.5 * kP, 5);
    line.themaxh = 5;
    line.zeichen[0].c = 9;
    line.zeichen[0].ztabfill = 2;
    RecordingSurface s;
    DrawPage(fx.doc, s, 0, PdfGeometry(fx.doc));
    EXPECT_EQ(Xs(s, u'.').size(), 6u);
    // The tab character itself must not reach the surface as text.
    EXPECT_TRUE(Xs(s, u'\t').empty());
}

TEST(WordDrawing, CellBordersKeepTheirWidthAndTablesTakeTheirEncodedWidth) {
    struct Case {
        // The cell's own width wins over the area's outline, as in 0.5 against 1. A width of 0
        // falls back to the outline, and when both are 0 nothing is drawn.
        double width;
        double outline;  // the area's rahmenbreite
        double thickness;  // 0: not drawn
    } cases[] = {{0.125, 0, 0.125}, {0.25, 0, 0.25}, {0.5, 0, 0.5}, {0.5, 1, 0.5}, {0.75, 0, 0.75},
                 {1.5, 0, 1.5},     {2.5, 0, 2.5},   {0, 1, 1},     {0, 0, 0}};
    for (const Case& c : cases) {
        WordFixture fx;
        fx.ExactBody();
        fx.doc.felder[0].rahmenbreite = c.outline;
        TEinezeile& cell = fx.AddLine(u"x", 4, 5, 1);
        cell.themaxh = 5;
        cell.tabletop = cell.tablebottom = cell.tablemiddle = true;
        cell.tablecols = 1;
        SetStandardCellDesign(cell.design);
        // Only the first side is switched on, and its colour below is how the test finds it among
        // the recorded boxes.
        cell.design.lineon = {true, false, false, false};
        cell.design.linew[0] = c.width;
        cell.design.linec[0] = 0x0000FF;
        cell.tableendmm = 100119;  // a table 120 mm wide
        RecordingSurface s;
        DrawPage(fx.doc, s, 0, PdfGeometry(fx.doc));
        // Stays 0 when no box has the border's colour, which is what the last case expects.
        double drawn = 0;
        for (const FilledBox& f : s.boxes)
            if (f.color == 0x0000FF) drawn = f.w;
        EXPECT_DOUBLE_EQ(drawn, c.thickness) << c.width << " " << c.outline;
        // Drawing changes the document: the encoded value is replaced by the width of 120 mm and
        // by the 160 - 120 = 40 mm that remain beside the table.
        const TEinezeile& after = fx.doc.felder[0].zeilen[0];
        EXPECT_NEAR(after.tableendmm, 40, 1e-9);
        EXPECT_NEAR(after.tablewidthpro, 120, 1e-9);
    }
}

TEST(WordDrawing, SuperscriptIsDrawnSmallAtTheTopOfTheFullSizeBox) {
    WordFixture fx;
    fx.ExactBody();
    TMyFont font = fx.doc.DefaultFont();
    // ops is a set of bits, and kOpSuperscript is a bit's position, hence the shift.
    font.ops = 1 << kOpSuperscript;
    TEinezeile& line = fx.AddLine(u"x", 3, 0);
    line.zeichen[0].font = fx.doc.GetNewFontIndex(font);
    // The line was added with height 0; this measures the character in its new font, and the line
    // height is taken from the result.
    fx.doc.RenderChar(line.zeichen[0], false, u"x");
    // Line and character have the same height, so the two terms in the last expectation cancel and
    // y must be 0. A superscript placed on the baseline would be lower.
    line.themaxh = line.zeichen[0].h;
    RecordingSurface s;
    DrawPage(fx.doc, s, 0, PdfGeometry(fx.doc));
    ASSERT_EQ(s.texts.size(), 1u);
    EXPECT_EQ(s.texts[0].font.size, 7);
    // The line's top (25 mm down: the body's top margin is 0 here) is where the full box starts.
    EXPECT_EQ(s.texts[0].y, Trunc(0 / kP) + Trunc(line.themaxh / kP) - Trunc(line.zeichen[0].h / kP));
}

TEST(WordDrawing, NumbersAreDrawnInTheFirstCharactersFontBeforeTheText) {
    WordFixture fx;
    fx.ExactBody();
    TMyFont font = fx.doc.DefaultFont();
    font.Name = u"Arial";
    TEinezeile& line = fx.AddLine(u"x", 4, 5);
    // The font is set on the character alone; the label has none of its own and must take this one
    // over.
    line.zeichen[0].font = fx.doc.GetNewFontIndex(font);
    line.themaxh = 5;
    line.Absatz.aufztyp = 2;
    line.Absatz.aufznummer = 3;
    // The text is indented by these 10 mm, while the label stays at the margin.
    line.Absatz.aufzez = 10;
    RecordingSurface s;
    DrawPage(fx.doc, s, 0, PdfGeometry(fx.doc));
    ASSERT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[0].text, u"3.");
    EXPECT_EQ(s.texts[0].font.name, u"Arial");
    // The label is at 20 mm, 56 points, and the text at 20 + 10 = 30 mm, 85 points.
    EXPECT_EQ(s.texts[0].x, Trunc(20 / kP));
    EXPECT_EQ(s.texts[1].x, Trunc(30 / kP));
    // On the text's baseline, though the surface measures the label 10 units high and the
    // character is 5 mm (14 units).
    EXPECT_EQ(s.texts[0].y, s.texts[1].y);
}

TEST(WordDrawing, HeadersShowOnThePagesTheirSettingNames) {
    struct Case {
        // 1 shows the header on every page, 2 on all but the first, 4 on the first and third of
        // these three, and 99 on none.
        uint8_t onall;
        std::vector<bool> shown;  // pages 0..2
    } cases[] = {{2, {false, true, true}}, {99, {false, false, false}}, {1, {true, true, true}}, {4, {true, false, true}}};
    for (const Case& c : cases) {
        WordFixture fx;
        // A page holds 10 mm, so two lines of 8 mm do not fit together and each line gets its own
        // page.
        fx.ExactBody(10);
        for (int i = 0; i < 3; ++i) fx.AddLine(u"x", 4, 8);
        fx.doc.felder[1].onall = c.onall;
        fx.doc.CompleteRefresh();
        // The page loop below relies on exactly three pages.
        ASSERT_EQ(fx.doc.GetAnzPages(), 3);
        for (int32_t page = 0; page < 3; ++page) {
            bool header = false;
            // Area 1 is the one whose setting was changed above; one drawn line from it is enough
            // to count the header as shown.
            const LineHook hook = [&](const DrawnLine& d) { header = header || d.area == 1; };
            RecordingSurface s;
            DrawPage(fx.doc, s, page, PdfGeometry(fx.doc), nullptr, &hook);
            EXPECT_EQ(header, c.shown[static_cast<size_t>(page)]) << int(c.onall) << " page " << page;
        }
    }
}

TEST(WordPreview, TenA4PagesAt96Dpi) {
    WordFixture fx;
    fx.ExactBody(10);
    for (int i = 0; i < 10; ++i) fx.AddLine(u"x", 4, 8);
    fx.doc.CompleteRefresh();
    ASSERT_EQ(fx.doc.GetAnzPages(), 10);
    const PreviewSizes s = PreviewSizesOf(fx.doc, 96, 100);
    // Pixel sizes are truncated: 210 * 96 / 25.4 is 793.7 and 297 * 96 / 25.4 is 1122.5.
    EXPECT_EQ(s.pw, 793);
    EXPECT_EQ(s.ph, 1122);
    // The box is 36 pixels wider than a page. Strips are 1143 apart, a page plus 21, so the tenth
    // starts at 9 * 1143 = 10287, and the height is 10287 + 1122 + 36 = 11445.
    EXPECT_EQ(s.boxwidth, 829);
    EXPECT_EQ(s.boxheight, 11445);
    EXPECT_EQ(s.StripTop(9), 10287);
}

TEST(WordPreview, TheHeadlessPassNormalisesTablesAndSettles) {
    WordFixture fx;
    fx.ExactBody();
    for (int k = 0; k < 2; ++k) {
        TEinezeile& cell = fx.AddLine(u"x", 4, 5, 1);
        cell.tabletop = cell.tablebottom = cell.tablemiddle = true;
        cell.tablecols = 2, cell.Tablecol = k;
        // The widths start as mere proportions; the pass has to scale them to 53.33 and 106.67 mm,
        // keeping the ratio.
        cell.tablewidthpro = k + 1;  // 1 : 2 of 160 mm
    }
    // Marks the widths as not yet normalised; the pass must clear the flag again.
    fx.doc.needRefreshTableWidths = true;
    NullSurface none(fx.metrics, 96);
    EXPECT_LE(PreviewPass(fx.doc, none, 96), kMaxPreviewRounds);
    EXPECT_FALSE(fx.doc.needRefreshTableWidths);
    EXPECT_NEAR(fx.doc.felder[0].zeilen[0].tablewidthpro + fx.doc.felder[0].zeilen[1].tablewidthpro, 160, 1e-6);
    EXPECT_NEAR(fx.doc.felder[0].zeilen[1].tablewidthpro, 160.0 * 2 / 3, 1e-6);
}

TEST(WordPreview, AFrameThatKeepsMovingStopsTheLoop) {
    // Text flowing around a frame anchored to the text moves the frame every round.
    WordFixture fx;
    fx.ExactBody();
    TEinezeile& line = fx.AddLine(Repeat(u'a', 30), 4, 5);
    // The frame finds its line by this number, which has to equal ankerid below.
    line.Anker = 100;
    fx.doc.NewPage(true);
    // NewPage adds its area at the end, so back() is the new one, turned into a frame here.
    TFeld& frame = fx.doc.felder.back();
    frame.feldtyp = kTextFrame;
    frame.rightfromright = frame.bottomfrombottom = 0;
    // The frame lies across the line's path, so the text has to flow around it and carries the
    // anchor along.
    frame.boxleft = 30, frame.boxtop = 0, frame.boxright = 60, frame.boxbottom = 20;
    frame.ankerid = 100;
    frame.offsetx = 10;
    fx.doc.CompleteRefresh();
    NullSurface none(fx.metrics, 96);
    // Only the limit is checked, as the layout need not settle; without a limit the pass could go
    // on forever.
    EXPECT_LE(PreviewPass(fx.doc, none, 96), kMaxPreviewRounds);
}

// A frame anchored to a line lands on the anchor's page: one placed on the page at its own
// offsets from the page's edges, one placed from the line at offsets from the line's area edge
// and top; both keep their places when the preview renews their anchors.
TEST(WordPreview, AnchoredFramesLandOnTheAnchorsPageFromThePageOrTheLine) {
    WordFixture fx;
    fx.ExactBody(100);  // 20 lines of 5 mm a page
    for (int i = 0; i < 30; ++i) fx.AddLine(u"line", 4, 5);
    fx.doc.felder[0].zeilen[24].Anker = 100;  // the fifth line of the second page
    struct Case {
        // 1 measures from the page's edge and 0 from the line, separately for each direction.
        uint8_t pagex, pagey;
        // The first frame stands at its offsets, 15 and 7. The second takes its top from the
        // anchor line: four lines of 5 mm lie above it on the page, so 20 + 2 = 22.
        double offsetx, offsety, left, top;
    } cases[] = {{1, 1, 15, 7, 15, 7}, {0, 0, 30, 2, 30, 22}};
    const size_t first = fx.doc.felder.size();  // the page continuations come after the frames
    for (const Case& c : cases) {
        fx.doc.NewPage(true);
        TFeld& frame = fx.doc.felder.back();
        frame.feldtyp = kPictureFrame;
        frame.rightfromright = frame.bottomfrombottom = frame.topfrombottom = 0;
        frame.boxleft = 0, frame.boxtop = 0, frame.boxright = 10, frame.boxbottom = 4;
        frame.umfliessen = 0;
        frame.ankerid = 100;
        frame.pagex = c.pagex, frame.pagey = c.pagey;
        frame.offsetx = c.offsetx, frame.offsety = c.offsety;
    }
    fx.doc.CompleteRefresh();
    NullSurface none(fx.metrics, 96);
    // The second run starts from the frames as the first left them, so an offset applied twice
    // would show up as drift.
    for (int run = 0; run < 2; ++run) {
        EXPECT_LE(PreviewPass(fx.doc, none, 96), kMaxPreviewRounds);
        for (size_t k = 0; k < 2; ++k) {
            const TFeld& frame = fx.doc.felder[first + k];
            SCOPED_TRACE(std::to_string(run) + " " + std::to_string(k));
            EXPECT_EQ(frame.seite, 1);
            EXPECT_NEAR(frame.boxleft, cases[k].left, 1e-6);
            EXPECT_NEAR(frame.boxtop, cases[k].top, 1e-6);
            // Moving a frame must shift both edges together and keep its width of 10 mm.
            EXPECT_NEAR(frame.boxright - frame.boxleft, 10, 1e-6);
        }
        fx.doc.CompleteRefresh();
    }
}

// Text flowing around a frame goes past it word by word: a word that would reach into the frame
// jumps as a whole, none is torn apart at the frame's edge, and no character is left inside it.
TEST(WordPreview, WordsGoPastAFrameWhole) {
    WordFixture fx;
    fx.ExactBody();
    fx.AddLine(u"aaa bbbbb cc dddddd eeee fff gggggg hh iiiii jjj kkkkk llll mmm nnnnnn", 2, 5);
    fx.doc.NewPage(true);
    // An index is kept instead of a reference, because the refresh and the preview may rebuild the
    // list of areas.
    const size_t k = fx.doc.felder.size() - 1;
    {
        TFeld& frame = fx.doc.felder[k];
        frame.feldtyp = kPictureFrame;
        frame.rightfromright = frame.bottomfrombottom = frame.topfrombottom = 0;
        // With the distance of 1 mm on both sides the text must stay out of 56 to 81 mm.
        frame.boxleft = 57, frame.boxtop = 0, frame.boxright = 80, frame.boxbottom = 3;
        frame.abstandx = 1, frame.abstandy = 0;
    }
    fx.doc.CompleteRefresh();
    NullSurface none(fx.metrics, 96);
    EXPECT_LE(PreviewPass(fx.doc, none, 96), kMaxPreviewRounds);
    const TFeld& frame = fx.doc.felder[k];
    const TEinezeile& line = fx.doc.felder[0].zeilen[0];
    // Follows the line as it is laid out: each character adds its jump, preaddcx, then its own
    // width. The sum is the character's left edge measured from the page's edge, the same scale as
    // the frame's box.
    double x = fx.doc.felder[0].randlinks;
    int jumps = 0;
    for (size_t i = 0; i < line.zeichen.size(); ++i) {
        const Teinzeichen& ch = line.zeichen[i];
        const bool blank = ch.c == u' ';
        if (ch.preaddcx != 0) {
            ++jumps;
            // A jump may stand before a blank, at the line's start or right after a blank, that
            // is, only between words.
            EXPECT_TRUE(blank || i == 0 || line.zeichen[i - 1].c == u' ') << "a jump inside a word at " << i;
        }
        x += ch.preaddcx;
        if (!blank) {
            // Each visible character lies wholly left of the frame's distance or wholly right of
            // it; the 1e-9 absorbs rounding. Blanks are exempt and may reach into the gap.
            EXPECT_TRUE(x + ch.w <= frame.boxleft - 1 + 1e-9 || x >= frame.boxright + 1 - 1e-9) << i;
        }
        x += ch.w;
    }
    // One frame interrupts the line once. Zero would mean the text never reached it and the checks
    // above proved nothing.
    EXPECT_EQ(jumps, 1);
}

TEST(WordPdf, SaveReportsAFileThatCannotBeWrittenAndLeavesNothing) {
    // The directory comes from the environment, with /tmp as the fallback when the variable is
    // unset.
    const std::filesystem::path dir = std::filesystem::path(std::getenv("HALVORA_TEST_TMP") ? std::getenv("HALVORA_TEST_TMP") : "/tmp") / "word_save";
    std::filesystem::create_directories(dir);
    WordFixture fx;
    fx.AddLine(u"text");
    fx.doc.CompleteRefresh();
    StderrMessageSink messages;
    Translation translation;
    const std::string good = (dir / "out.pdf").string();
    EXPECT_TRUE(SavePDFFile(fx.doc, good, messages, translation, 1));
    std::ifstream in(good, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    // Checks the signature, so that an empty or partial file would not count as success.
    EXPECT_EQ(head, "%PDF-");
    // The "missing" directory is not created, so the output file cannot be opened.
    const std::string bad = (dir / "missing" / "out.pdf").string();
    EXPECT_FALSE(SavePDFFile(fx.doc, bad, messages, translation, 1));
    EXPECT_FALSE(std::filesystem::exists(bad));
    // Stops the test here if nothing was reported, since back() on an empty list is undefined.
    ASSERT_FALSE(messages.shown().empty());
    // The message has to name the file that failed.
    EXPECT_NE(messages.shown().back().find(u"out.pdf"), std::u16string::npos);
}

}  // namespace
}  // namespace halvora::word::testing
