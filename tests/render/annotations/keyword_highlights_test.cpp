// "Highlight keywords" on a small document: every case of a keyword, every occurrence inside a text
// object and across neighbouring objects of a line (not across distant ones), the rectangle over the words pdftotext finds, the page box's left edge, the
// caption, the saved /Highlight objects, and removing the new markups again.
#include "annotations/annotation_fixture.h"

#include "annotations/markup_records.h"
#include "pdf/writer/document_save.h"
#include "render/keyword_highlights.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

namespace halvora::testing {
namespace {

// Standard output of a command line of fixed arguments (no user input reaches the shell).
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        pclose(f);
    }
    return out;
}

// A page whose box starts at `left` with the text objects drawn `left` points further right.
PdfObjects TextPage(int left, const std::string& annots = "[]") {
    auto at = [left](int x, int y) { return std::to_string(x + left) + " " + std::to_string(y) + " Td "; };
    const std::string content = "BT /F1 12 Tf " + at(100, 700) + "(Total: 5) Tj ET\n" +  // one mark
                                "BT /F1 12 Tf " + at(100, 680) + "(TOTAL and total) Tj ET\n" +  // two marks
                                "BT /F1 12 Tf " + at(100, 660) + "(To) Tj ET\n" +  // split where "To" ends: one
                                "BT /F1 12 Tf " + at(114, 660) + "(tal) Tj ET\n" +
                                "BT /F1 12 Tf " + at(100, 640) + "(subtotal) Tj ET\n" +
                                "BT /F1 12 Tf " + at(100, 620) + "(To) Tj ET\n" +  // far apart: none
                                "BT /F1 12 Tf " + at(300, 620) + "(tal) Tj ET\n" +
                                "BT /F1 12 Tf " + at(100, 600) + "(To) Tj ET\n" +  // another line: none
                                "BT /F1 12 Tf " + at(114, 580) + "(tal) Tj ET\n";
    const std::string box = "/MediaBox [" + std::to_string(left) + " 0 " + std::to_string(612 + left) + " 792]";
    PdfObjects o = OnePage(annots, "", box + " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>");
    // Written out here: the render tests' fixtures have a Stream helper of their own.
    o.Set(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    o.Set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return o;
}

class KeywordHighlights : public AnnotationFile {
protected:
    std::vector<KeywordRow> Rows(std::u16string keyword, int32_t kind = 0) {
        std::vector<KeywordRow> rows(10);
        rows[3] = {std::move(keyword), 0x00FFFF, kind};
        return rows;
    }
    static std::filesystem::path TmpPath(const std::string& name) {
        const char* base = std::getenv("HALVORA_TEST_TMP");
        return std::filesystem::path(base && *base ? base : "/tmp") / ("keyword-" + std::to_string(getpid()) + "-" + name);
    }
    std::filesystem::path Saved(const std::string& name) {
        const auto path = TmpPath(name);
        EXPECT_EQ(SavePDFNEW(doc, path.string()), 1);
        return path;
    }
    // How many times pdftotext reads "trace" on the page; each of them must lie under one of the marks.
    int WordsUnderMarks(const PdfObjects& page, const std::string& name) {
        const auto path = TmpPath(name);
        std::ofstream(path, std::ios::binary) << page.Bytes();
        const std::string bbox = Output("pdftotext -bbox -f 1 -l 1 '" + path.string() + "' - 2>/dev/null");
        std::filesystem::remove(path);
        const std::regex word("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">[Tt]race<");
        int found = 0;
        for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it, ++found) {
            const auto& m = *it;
            const double xmin = std::stod(m[1]), ymin = std::stod(m[2]), xmax = std::stod(m[3]), ymax = std::stod(m[4]);
            const bool covered = std::any_of(Comments().begin(), Comments().end(), [&](const TComment& c) {
                return std::abs(c.x1 * 72 - xmin) < 1.5 && std::abs(c.x2 * 72 - xmax) < 1.5 && c.y1 * 72 < ymax &&
                       c.y2 * 72 > ymin;
            });
            EXPECT_TRUE(covered) << "no mark over the word at " << xmin << " " << ymin;
        }
        return found;
    }
};

TEST_F(KeywordHighlights, EveryCaseEveryOccurrenceAlsoAcrossNeighbouringObjects) {
    Open(TextPage(0));
    EXPECT_EQ(MarkKeywords(doc, Rows(u"Total"), u""), 5);
    ASSERT_EQ(Comments().count, 5u);
    for (const TComment& c : Comments()) {
        EXPECT_EQ(c.kind, kAnnotHighlight);
        EXPECT_EQ(c.caption, u" ") << "one blank without the author option";
        EXPECT_EQ(c.flags, 4);
        ASSERT_EQ(c.quads.count, 1u);
        const TTextMark& q = c.quads[0];
        // The rectangle is the quad's bounds, not an inch beyond it.
        EXPECT_FLOAT_EQ(c.x1, q.x1);
        EXPECT_FLOAT_EQ(c.x2, q.x4);
        EXPECT_FLOAT_EQ(c.y1, q.y1);
        EXPECT_FLOAT_EQ(c.y2, q.y4);
        EXPECT_LT(c.x1, c.x2);
        EXPECT_LT(c.y1, c.y2);
    }
    EXPECT_TRUE(doc.flags.modifieddocument);
    // The two marks of "TOTAL and total" lie side by side.
    EXPECT_LT(Comments()[1].x2, Comments()[2].x1);
    EXPECT_FLOAT_EQ(Comments()[1].y1, Comments()[2].y1);
    // The word broken into "To" and "tal" gets one mark over both parts.
    EXPECT_NEAR(Comments()[4].x1 * 72, 100, 1);
    EXPECT_GT(Comments()[4].x2 * 72, 114 + 12);
    EXPECT_EQ(MarkKeywords(doc, Rows(u"Total", 1), LoginName()), 5);
    EXPECT_EQ(Comments()[5].kind, kAnnotUnderline);
    EXPECT_EQ(Comments()[5].caption, LoginName());
    EXPECT_EQ(MarkKeywords(doc, Rows(u"nothing like it", 2), u""), 0);
    EXPECT_EQ(MarkKeywords(doc, Rows(u""), u""), 0);
}

TEST_F(KeywordHighlights, TheMarkCoversTheWordAndFollowsThePageBox) {
    Open(TextPage(0));
    MarkKeywords(doc, Rows(u"Total"), u"");
    const TComment first = [&] {
        TComment c;
        static_cast<TCommentFields&>(c) = Comments()[0];
        return c;
    }();
    // pdftotext's word "Total:" lies under the first mark (its box holds the keyword's letters).
    const std::filesystem::path saved = Saved("box0.pdf");
    const std::string bbox = Output("pdftotext -bbox -f 1 -l 1 '" + saved.string() + "' - 2>/dev/null");
    std::smatch m;
    if (std::regex_search(bbox, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Total:"))) {
        const double xmin = std::stod(m[1]), ymin = std::stod(m[2]), xmax = std::stod(m[3]), ymax = std::stod(m[4]);
        EXPECT_NEAR(first.x1 * 72, xmin, 1.5);
        EXPECT_LT(first.x2 * 72, xmax);           // "Total" without the colon
        EXPECT_GT(first.x2 * 72, xmin + 20);
        EXPECT_LT(first.y1 * 72, ymax);           // overlaps the word's line
        EXPECT_GT(first.y2 * 72, ymin);
    } else {
        ADD_FAILURE() << "pdftotext found no word Total: in\n" << bbox;
    }
    std::filesystem::remove(saved);

    // The same page with its box starting one inch further right: the mark lies one inch right.
    HeadlessServices other;
    DocumentState shifted{other.services()};
    const std::string bytes = TextPage(72).Bytes();
    const auto path = TmpPath("shifted.pdf");
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(openfilenow(shifted, path.string()), kOpenRead);
    MarkKeywords(shifted, Rows(u"Total"), u"");
    ASSERT_EQ(shifted.pages[0].comments.count, 5u);
    const TComment& moved = shifted.pages[0].comments[0];
    EXPECT_NEAR(moved.x1, first.x1 + 1, 1e-3);
    EXPECT_NEAR(moved.x2, first.x2 + 1, 1e-3);
    EXPECT_NEAR(moved.quads[0].x1, first.x1 + 1, 1e-3);
    EXPECT_NEAR(moved.y1, first.y1, 1e-3);
    std::filesystem::remove(path);
}

// Words drawn by forms: Fm1 is placed by a cm and moved by its /Matrix; inside it Fm2, moved by
// its own /Matrix, draws a word and places Fm1 again (which must not be entered again).
PdfObjects FormPage() {
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const std::string font = "/Font << /F1 5 0 R >>";
    PdfObjects o = OnePage("[]", "", "/MediaBox [0 0 612 792] /Contents 4 0 R /Resources << " + font +
                                         " /XObject << /Fm1 6 0 R >> >>");
    o.Set(4, stream("", "q 1 0 0 1 50 100 cm /Fm1 Do Q"));
    o.Set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    o.Set(6, stream("/Type /XObject /Subtype /Form /BBox [0 0 600 700] /Matrix [1 0 0 1 20 30] /Resources << " + font +
                        " /XObject << /Fm2 7 0 R >> >>",
                    "BT /F1 12 Tf 10 500 Td (a trace here) Tj ET /Fm2 Do"));
    o.Set(7, stream("/Type /XObject /Subtype /Form /BBox [0 0 600 700] /Matrix [1 0 0 1 100 -60] /Resources << " + font +
                        " /XObject << /Fm1 6 0 R >> >>",
                    "BT /F1 12 Tf 10 400 Td (Trace) Tj ET /Fm1 Do"));
    return o;
}

TEST_F(KeywordHighlights, WordsInsideFormsAndNestedFormsWhereTheReaderSeesThem) {
    const PdfObjects page = FormPage();
    Open(page);
    ASSERT_EQ(MarkKeywords(doc, Rows(u"trace"), u""), 2);
    ASSERT_EQ(Comments().count, 2u);
    // Each mark lies over the word pdftotext finds there.
    EXPECT_EQ(WordsUnderMarks(page, "forms.pdf"), 2);
    // The word of the nested form: page cm, both matrices and its own Td.
    EXPECT_NEAR(Comments()[1].x1 * 72, 50 + 20 + 100 + 10, 1);
}

// A form whose font draws "Trace" with the codes "!" to "%" and reads them through its ToUnicode
// map, under the same resource name as the page's own font (as merged figures often have): once
// as one show, once broken into two shows of one line. The page's own text is marked too.
PdfObjects MappedFontFormPage() {
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Mapped def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "5 beginbfchar <21> <0054> <22> <0072> <23> <0061> <24> <0063> <25> <0065> endbfchar\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    PdfObjects o = OnePage("[]", "", "/MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >>"
                                     " /XObject << /Fm1 6 0 R >> >>");
    o.Set(4, stream("", "BT /F1 12 Tf 100 700 Td (one trace) Tj ET q 1 0 0 1 50 100 cm /Fm1 Do Q"));
    o.Set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    o.Set(6, stream("/Type /XObject /Subtype /Form /BBox [0 0 600 700] /Resources << /Font << /F1 7 0 R >> >>",
                    "BT /F1 12 Tf 50 400 Td (!\"#$%) Tj ET BT /F1 12 Tf 50 300 Td (!) Tj (\"#$%) Tj ET"));
    o.Set(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 8 0 R >>");
    o.Set(8, stream("", cmap));
    return o;
}

TEST_F(KeywordHighlights, WordsReadThroughTheFontsUnicodeMapAsPdftotextReadsThem) {
    const PdfObjects page = MappedFontFormPage();
    Open(page);
    EXPECT_EQ(MarkKeywords(doc, Rows(u"trace"), u""), 3);
    EXPECT_EQ(WordsUnderMarks(page, "mapped.pdf"), 3);
}

// A real paper whose figures are forms with subset fonts of their own: as many marks as pdftotext
// reads the word, also where the word is drawn with a ligature ("efﬁcient") or broken by a hyphen
// at a line's end ("ef-" / "ﬁciently"), which pdftotext joins; such a mark has a quad on each line.
TEST_F(KeywordHighlights, AsManyMarksAsPdftotextReadsInAPaperWithFigures) {
    const std::filesystem::path pdf = std::filesystem::path(HALVORA_CORPUS_DIR) / "pdfjs" / "tracemonkey.pdf";
    if (!std::filesystem::exists(pdf)) GTEST_SKIP() << "corpus file missing";
    std::ifstream in(pdf, std::ios::binary);
    Open(std::string(std::istreambuf_iterator<char>(in), {}));
    const std::string text = Output("pdftotext '" + pdf.string() + "' - 2>/dev/null");
    struct Case {
        std::u16string word;
        const char* pattern;  // the word for std::regex, either case
        long floor;           // pdftotext reads at least this many
    };
    for (const Case& c : {Case{u"trace", "[Tt][Rr][Aa][Cc][Ee]", 400}, Case{u"efficient", "[Ee]fficient", 20}}) {
        SCOPED_TRACE(std::string(c.word.begin(), c.word.end()));
        const std::regex word(c.pattern);
        const auto expected = std::distance(std::sregex_iterator(text.begin(), text.end(), word), std::sregex_iterator());
        ASSERT_GE(expected, c.floor) << "pdftotext read too little of the file";
        EXPECT_EQ(MarkKeywords(doc, Rows(c.word), u""), expected);
    }
    // The hyphenated ones: two quads, one on each line.
    int32_t broken = 0, page9 = -1;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        for (uint32_t k = 0; k < doc.pages[p].comments.count; ++k) {
            const TComment& m = doc.pages[p].comments[k];
            if (m.kind != kAnnotHighlight || m.quads.count != 2) continue;
            ++broken;
            EXPECT_GT(m.quads[1].y1, m.quads[0].y1) << "the second part a line further down";
            if (p == 8) page9 = static_cast<int32_t>(k);
        }
    }
    EXPECT_EQ(broken, 2) << "ef-ficient(ly) on pages 1 and 9";
    // Saved, poppler colours both parts of page 9's mark: pixels of its hue inside each quad.
    ASSERT_GE(page9, 0);
    const std::array<TTextMark, 2> parts{doc.pages[8].comments[static_cast<size_t>(page9)].quads[0],
                                         doc.pages[8].comments[static_cast<size_t>(page9)].quads[1]};
    const std::filesystem::path saved = Saved("tracemonkey.pdf");
    const std::string ppm = Output("pdftoppm -r 72 -f 9 -l 9 '" + saved.string() + "' 2>/dev/null");
    std::filesystem::remove(saved);
    int w = 0, h = 0, max = 0, used = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used), 3);
    const size_t data = static_cast<size_t>(used) + 1;
    ASSERT_GE(ppm.size(), data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (uint32_t q = 0; q < 2; ++q) {
        const TTextMark& m = parts[q];
        int coloured = 0;
        for (int y = static_cast<int>(std::ceil(m.y1 * 72)); y < static_cast<int>(m.y3 * 72) && y < h; ++y) {
            for (int x = static_cast<int>(std::ceil(m.x1 * 72)); x < static_cast<int>(m.x2 * 72) && x < w; ++x) {
                const auto* px = reinterpret_cast<const unsigned char*>(ppm.data() + data + (static_cast<size_t>(y) * w + x) * 3);
                if (std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}) > 60) ++coloured;
            }
        }
        EXPECT_GT(coloured, 10) << "part " << q;
    }
}

TEST_F(KeywordHighlights, SavedFileHoldsTheMarkupsWithTheirQuadPoints) {
    Open(TextPage(0));
    ASSERT_EQ(MarkKeywords(doc, Rows(u"total"), u""), 5);
    const std::filesystem::path saved = Saved("saved.pdf");
    EXPECT_EQ(Output("qpdf --check '" + saved.string() + "' >/dev/null 2>&1; echo $?"), "0\n");
    const std::string objects = Output("qpdf --qdf --object-streams=disable '" + saved.string() + "' - 2>/dev/null");
    const std::regex highlight("/Subtype /Highlight");
    const std::regex quads("/QuadPoints \\[\\s*([-0-9.]+\\s+){7}[-0-9.]+\\s*\\]");
    EXPECT_EQ(std::distance(std::sregex_iterator(objects.begin(), objects.end(), highlight), std::sregex_iterator()), 5);
    EXPECT_EQ(std::distance(std::sregex_iterator(objects.begin(), objects.end(), quads), std::sregex_iterator()), 5);
    std::filesystem::remove(saved);
}

TEST_F(KeywordHighlights, DeletingNewMarkupsKeepsThoseOfTheFile) {
    Open(TextPage(0, "[6 0 R 7 0 R 8 0 R]")
             .Set(6, "<< /Type /Annot /Subtype /Highlight /Rect [100 700 130 712] /QuadPoints [100 712 130 712 100 700 130 700] >>")
             .Set(7, "<< /Type /Annot /Subtype /Underline /Rect [100 680 130 692] /QuadPoints [100 692 130 692 100 680 130 680] >>")
             .Set(8, "<< /Type /Annot /Subtype /StrikeOut /Rect [100 660 130 672] /QuadPoints [100 672 130 672 100 660 130 660] >>"));
    ASSERT_EQ(Comments().count, 3u);
    EXPECT_EQ(DeleteNewHighlights(doc), 0);
    EXPECT_FALSE(doc.flags.modifieddocument);
    MarkKeywords(doc, Rows(u"Total", 2), u"");
    MarkKeywords(doc, Rows(u"Total", 0), u"");
    ASSERT_EQ(Comments().count, 13u);
    doc.flags.modifieddocument = false;
    EXPECT_EQ(DeleteNewHighlights(doc), 10);
    EXPECT_TRUE(doc.flags.modifieddocument);
    ASSERT_EQ(Comments().count, 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(Comments()[i].readed);
}

}  // namespace
}  // namespace halvora::testing
