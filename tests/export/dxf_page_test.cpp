// The DXF file of a page: its sections, the group-code layout of each entity, and which path
// objects write what.
#include "dxf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace halvora {
namespace {

using testing::DxfLines;
using testing::EntityLines;

using Lines = std::vector<std::string>;

int Count(const Lines& lines, const std::string& what) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), what));
}

class DxfPageTest : public testing::DxfDocumentTest {};

TEST_F(DxfPageTest, TablesHoldOneLineTypeAnd256LayersThenEntitiesAndEof) {
    const Lines lines = DxfLines(Export(""));
    ASSERT_GE(lines.size(), 30u);
    const Lines head(lines.begin(), lines.begin() + 30);
    EXPECT_EQ(head, (Lines{" 0", "SECTION", "  2", "TABLES", " 0", "TABLE", " 2", "LTYPE", "70", "1",
                           "0", "LTYPE", "2", "AUSGEZOGEN", "70", "0", "3", "Ausgezogenen Linie", "72", "65",
                           "73", "0", "40", "0.0", "0", "ENDTAB", " 0", "TABLE", " 2", "LAYER"}));
    EXPECT_EQ(Count(lines, "LAYER"), 257);  // the table's name and 256 entries
    // Layer 0 has colour 7; layer 200 colour 200.
    const auto layer0 = std::find(lines.begin(), lines.end(), "LAYER") + 1;
    EXPECT_EQ(Lines(layer0 + 2, layer0 + 12), (Lines{"0", "LAYER", "2", "0", "70", "0", "62", "7", "6", "AUSGEZOGEN"}));
    const auto layer200 = std::find(lines.begin(), lines.end(), "200");
    ASSERT_NE(layer200, lines.end());
    EXPECT_EQ(Lines(layer200 + 1, layer200 + 6), (Lines{"70", "0", "62", "200", "6"}));
    const Lines tail(lines.end() - 10, lines.end());
    EXPECT_EQ(tail, (Lines{" 0", "ENDSEC", " 0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"}));
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.vectorcount, 0);
}

TEST_F(DxfPageTest, StrokedLineLayout) {
    const Lines e = EntityLines(DxfLines(Export("1 0 0 RG 72 144 m 144 144 l S")));
    EXPECT_EQ(e, (Lines{"0", "POLYLINE", "  62", "  1", "8", "1", "66", "1",
                        "0", "VERTEX", "8", "0", "10", "1", "20", "2", "42", "0",
                        "0", "VERTEX", "8", "0", "10", "2", "20", "2", "42", "0",
                        "0", "SEQEND"}));
    EXPECT_EQ(result.vectorcount, 1);
}

TEST_F(DxfPageTest, MoveBreakAndCloseLayout) {
    // A move away from the last point ends the polyline and opens the next one in place; a close
    // goes back to the subpath start without a bulge line.
    const Lines e = EntityLines(DxfLines(Export("0 0 m 72 0 l 0 72 m 72 72 l h S")));
    EXPECT_EQ(e, (Lines{"0", "POLYLINE", "  62", "  0", "8", "0", "66", "1",
                        "0", "VERTEX", "8", "0", "10", "0", "20", "0", "42", "0",
                        "0", "VERTEX", "8", "0", "10", "1", "20", "0", "42", "0",
                        "0", "SEQEND", "0", "POLYLINE", "  62", "  0", "8", "0", "66", "1",
                        "0", "VERTEX", "8", "0", "10", "0", "20", "1", "42", "0",
                        "0", "VERTEX", "8", "0", "10", "1", "20", "1", "42", "0",
                        "0", "VERTEX", "8", "0", "10", "0", "20", "1",
                        "0", "SEQEND"}));
}

TEST_F(DxfPageTest, SubpathsContinueOrStartANewPolyline) {
    // The second subpath starts where the first ended: one polyline.
    Lines e = EntityLines(DxfLines(Export("0 0 m 72 0 l 72 0 m 72 72 l S")));
    EXPECT_EQ(Count(e, "POLYLINE"), 1);
    EXPECT_EQ(Count(e, "SEQEND"), 1);
    EXPECT_EQ(Count(e, "VERTEX"), 3);
    // Elsewhere: the running polyline ends and a new one starts before the move's vertex.
    e = EntityLines(DxfLines(Export("0 0 m 72 0 l 0 72 m 72 72 l S")));
    EXPECT_EQ(Count(e, "POLYLINE"), 2);
    EXPECT_EQ(Count(e, "SEQEND"), 2);
    EXPECT_EQ(Count(e, "VERTEX"), 4);
}

TEST_F(DxfPageTest, FillAndStrokeDecideWhatIsWritten) {
    const std::string square = "0 0 m 72 0 l 72 72 l 0 72 l ";
    struct Case {
        std::string content;
        DxfExportOptions options;
        int vertices;
    };
    DxfExportOptions noFilled;
    noFilled.DoNoExportFilledCheck = true;
    DxfExportOptions noWhite;
    noWhite.DonotExportWhiteLinesCheck = true;
    const Case cases[] = {
        {square + "f", {}, 6},                  // f closes, then the extra vertex back to the start
        {square + "B", {}, 4},                  // filled and stroked: no closing vertex
        {square + "f", noFilled, 0},            // filled only, filled objects left out
        {square + "S", noFilled, 4},            // stroked lines stay
        {"1 g 1 G " + square + "S", noWhite, 0},  // white lines left out
        {"1 G " + square + "S", {}, 4},         // white lines kept by default
        {square + "h S", {}, 5},                // h writes the subpath start again
        {square + "n", {}, 0},                  // neither filled nor stroked
    };
    for (const Case& c : cases) {
        const Lines e = EntityLines(DxfLines(Export(c.content, c.options)));
        EXPECT_EQ(Count(e, "VERTEX"), c.vertices) << c.content;
        EXPECT_EQ(result.vectorcount, 1) << c.content;
    }
}

TEST_F(DxfPageTest, ClipsAndStateMarkersAreNotCounted) {
    Export("q 0 0 72 72 re W n 0 0 m 10 10 l S Q");
    EXPECT_EQ(result.vectorcount, 1);
}

TEST_F(DxfPageTest, InlinePicturesLeftUndecodedChangeNothingAroundThem) {
    // Each picture's data must still be passed whole when it is not decoded: data holding "EI",
    // compressed data and a picture that does not decode, each between two paths.
    const std::string deflated("\x78\x9c\x63\x60\xf8\x0f\x00\x01\x01\x01\x00", 11);
    const std::string cases[] = {
        "BI /W 4 /H 1 /BPC 8 /CS /G ID EI E  EI 2 0 0 RG 30 30 m 40 40 l S",
        "BI /W 2 /H 1 /BPC 8 /CS /G /F /Fl ID " + deflated + " EI 2 0 0 RG 30 30 m 40 40 l S",
        "BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID 00ff> EI BT /F1 12 Tf (A) Tj ET 30 30 m 40 40 l S",
        "BI /W 9 /H 9 /BPC 8 /CS /G /F /Fl ID not deflated EI 30 30 m 40 40 l S",
    };
    for (const std::string& picture : cases) {
        SCOPED_TRACE(picture);
        const std::string content = "0 0 m 10 10 l S q 10 0 0 10 0 0 cm " + picture + " Q";
        doc.interp.nopictures = false;
        const std::string decoded = Export(content);
        const int vectors = result.vectorcount;
        doc.interp.nopictures = true;
        EXPECT_EQ(Export(content), decoded);
        EXPECT_EQ(result.vectorcount, vectors);
        EXPECT_EQ(vectors, 2);
    }
}

TEST_F(DxfPageTest, MillimetreUnits) {
    DxfExportOptions mm;
    mm.UsemmCheck = true;
    const Lines e = EntityLines(DxfLines(Export("72 0 m 0 0 l S", mm)));
    ASSERT_GE(e.size(), 14u);
    EXPECT_EQ(e[13], "25.3999500274658");
}

TEST_F(DxfPageTest, PageOutsideTheDocumentWritesNothing) {
    doc.view.pageed = 2;
    const std::string text = Export("0 0 m 1 1 l S");
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(text.empty());
}

TEST_F(DxfPageTest, AFileThatCannotBeCreatedSaysSo) {
    SetContent("0 0 m 1 1 l S");
    const DxfExportResult r = DXFExportPage(doc, (folder / "missing" / "out.dxf").string(), {});
    EXPECT_FALSE(r.written);
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_EQ(hs.messages.shown()[0].rfind(u"Error: can not create the following file: ", 0), 0u);
}

TEST_F(DxfPageTest, CommandReportsAPageWithoutVectors) {
    SetContent("");
    const DxfExportResult r = DXFExportFile(doc, (folder / "empty.dxf").string(), {});
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.vectorcount, 0);
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_EQ(hs.messages.shown()[0].rfind(u"No vector objects found!", 0), 0u);
}

TEST(DxfName, OnlyTheLastExtensionIsReplaced) {
    EXPECT_EQ(DxfNameForDocument("/tmp/plan.old.pdf"), "/tmp/plan.old.dxf");
    EXPECT_EQ(DxfNameForDocument("/tmp/plan"), "/tmp/plan.dxf");
    EXPECT_EQ(DxfNameForDocument("/tmp/a.b/plan"), "/tmp/a.b/plan.dxf");
}

}  // namespace
}  // namespace halvora
