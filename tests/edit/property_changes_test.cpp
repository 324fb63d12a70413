// Colour, width, fill mode, opacity and background of selected objects, and the document-wide
// colour conversions: the bytes they write and what the page holds afterwards.
#include "edit/objects/property_changes.h"
#include "edit/objects/selection.h"
#include "edit_fixture.h"
#include "pdf/writer/page_regeneration.h"
#include "platform/dib/dib.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// Zero with the 18 decimals in which the expected text matrices are written.
const std::string kZero = "0.000000000000000000";

// Selects the records of page 1 of kind objtyp (text: only runs that show something).
void SelectKind(DocumentState& doc, uint8_t objtyp, int32_t which = -1) {
    int32_t seen = 0;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        ttext& t = doc.texte[i];
        if (t.page != 1 || t.objtyp != objtyp || IsStateMarker(t)) continue;
        if (objtyp == kObjText && (!t.textobj || t.textobj->disptext.empty())) continue;
        // A negative which takes every match; otherwise it counts from 0 among the records that
        // passed the filters above. Earlier selections are not cleared, so calls for different
        // kinds add up.
        if (which < 0 || which == seen) t.selected = true;
        ++seen;
    }
    doc.view.pageed = 1;
}

TEST(PropertyChanges, RecolouringTheMiddleRunKeepsTheRestInPlace) {
    EditFixture f({"BT /F1 12 Tf 100 700 Td (A) Tj (B) Tj (C) Tj ET"});
    DocumentState& doc = f.doc();
    std::vector<float> before;
    for (size_t i = 0; i < doc.texte.count; ++i)
        if (doc.texte[i].objtyp == kObjText && doc.texte[i].textobj) before.push_back(doc.texte[i].xp);
    // Index 1 is the second run that shows something, "B".
    SelectKind(doc, kObjText, 1);
    // Colours hold red in the lowest byte: 0x0000FF is written as "1 0 0 rg".
    ASSERT_TRUE(SetColor1(doc, 0x0000FF, 0, true, false));
    const std::string content = f.Content();
    const size_t b = content.find("(B) Tj");
    ASSERT_NE(b, std::string::npos) << content;
    const std::string prefix = content.substr(0, b);
    // The run gets a text object of its own inside q ... Q, which keeps the red from reaching "C".
    // BT resets the text matrix, so the position has to be written out again.
    EXPECT_NE(prefix.find(" ET q BT 1.000000000000000000 " + kZero), std::string::npos) << prefix;
    EXPECT_NE(prefix.find(" Tz\r0 TL\r1 0 0 rg\r/F1 12.000000000000000000 Tf\r"), std::string::npos) << prefix;
    const std::string suffix = content.substr(b);
    // After Q the old colour is back, but the new BT has lost the position, so "C" needs its
    // matrix restated too.
    EXPECT_NE(suffix.find(" ET Q BT 1.000000000000000000 " + kZero + " " + kZero + " 1.000000000000000000 "),
              std::string::npos)
        << suffix;
    EXPECT_NE(suffix.find("]TJ\r"), std::string::npos);

    // Every run is drawn where it was, and the middle one in red.
    std::vector<float> after;
    uint32_t middle = 0;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.objtyp != kObjText || !t.textobj || t.textobj->disptext.empty()) continue;
        after.push_back(t.xp);
        if (t.textobj->disptext == u"B") middle = t.col2;
    }
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 0.01) << i;
    EXPECT_EQ(middle, 0x0000FFu);
}

TEST(PropertyChanges, FillModeTable) {
    struct Case {
        // Mode 0 strokes only, 1 fills only and 2 does both.
        int32_t mode;
        bool closed, stroke;
        // 0 is no fill, 1 the nonzero rule and 2 the even-odd rule. A path that already has a fill
        // keeps its rule, hence the star in "f*" and "B*"; one without gets the nonzero rule.
        uint8_t fill;
        const char* op;  // nullptr: left alone
    };
    // A path already painted as the mode asks gives no operator, such as mode 1 on a filled path
    // without a stroke. The closed flag picks the small letter when the result strokes: mode 0
    // gives "s" for a closed path and "S" for an open one.
    for (const Case& c : {Case{0, false, true, 0, nullptr}, Case{0, true, false, 1, "s"}, Case{0, false, true, 2, "S"},
                          Case{1, false, true, 0, "F"}, Case{1, true, true, 2, "f*"}, Case{1, true, false, 1, nullptr},
                          Case{1, false, true, 2, "f*"}, Case{2, true, false, 1, "b"}, Case{2, false, false, 2, "B*"},
                          Case{2, true, true, 1, nullptr}, Case{2, false, true, 0, "B"}}) {
        const auto op = FillModeOperator(c.mode, c.closed, c.stroke, c.fill);
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.closed) + std::to_string(c.stroke) +
                     std::to_string(c.fill));
        if (c.op) {
            ASSERT_TRUE(op.has_value());
            EXPECT_EQ(*op, c.op);
        } else {
            EXPECT_FALSE(op.has_value());
        }
    }

    EditFixture f({"0 0 m 10 0 l 10 10 l h f*[]0 d"});
    SelectKind(f.doc(), kObjPath);
    ASSERT_TRUE(SetObjectsFillMode(f.doc(), 2));
    // The path is closed and filled even-odd, so mode 2 turns "f*" into "b*". In the source "["
    // follows the operator directly; the line end written after "b*" keeps the two apart, and the
    // dash setting stays as it was.
    EXPECT_EQ(f.Content(), "0 0 m 10 0 l 10 10 l h b*\r\n[]0 d\n");
}

TEST(PropertyChanges, WidthAndLineColourOfPaths) {
    EditFixture f({"0 0 m 100 0 l S BT /F1 12 Tf 100 700 Td (A) Tj ET"});
    DocumentState& doc = f.doc();
    SelectKind(doc, kObjPath);
    ASSERT_TRUE(SetObjectsLineWidth(doc, 4));
    SelectKind(doc, kObjPath);
    // For paths the first colour is the line and the second the fill: 0xFF0000 becomes "0 0 1 RG"
    // and 0x00FF00 becomes "0 1 0 rg".
    ASSERT_TRUE(SetColor1(doc, 0xFF0000, 0x00FF00, true, true));
    const auto drawn = f.Drawables();
    const ttext* path = nullptr;
    for (const ttext* t : drawn)
        if (t->objtyp == kObjPath && !t->path.empty()) path = t;
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->path.back().style->linewidth, 4);
    EXPECT_NE(f.Content().find("0 0 1 RG\r\n0 1 0 rg\r\n"), std::string::npos) << f.Content();
    // Nothing selected: nothing changes.
    EditSelectnothing1Click(doc);
    const std::string content = f.Content();
    // Without a selection the command must return false and leave the content the same byte for
    // byte.
    EXPECT_FALSE(SetObjectsLineWidth(doc, 9));
    EXPECT_EQ(f.Content(), content);
}

TEST(PropertyChanges, OpacityWrapsPicturesPathsAndRestatesText) {
    EditFixture f({"q 100 0 0 50 10 20 cm /Im1 Do Q 0 0 m 5 5 l S"});
    DocumentState& doc = f.doc();
    doc.objectedit.SOpa = 50;
    doc.objectedit.FOpa = 40;
    SelectKind(doc, kObjPicture);
    // This adds to the selected picture, so one command handles both kinds.
    SelectKind(doc, kObjPath);
    ASSERT_TRUE(SetOpaCity(doc));
    const std::string content = f.Content();
    // The inner q opens after the cm and closes right after the Do, so the opacity ends before the
    // picture's own Q.
    EXPECT_NE(content.find("cm  q\r/ExtG"), std::string::npos) << content;
    EXPECT_NE(content.find("/Im1 Do  Q\rQ"), std::string::npos) << content;
    // The first and the last hit differ only when the group occurs at least twice.
    EXPECT_NE(content.find(" q\r/ExtG"), content.rfind(" q\r/ExtG"));  // the path has its own
    EXPECT_NE(content.find("5 5 l S Q\r"), std::string::npos) << content;
}

TEST(PropertyChanges, BackgroundCoversTheWholePageBoxBehindEverything) {
    EditFixture f({"0 0 m 10 10 l S"});
    DocumentState& doc = f.doc();
    doc.objectedit.Shape2 = 0x00FFFF;
    // The box does not start at the origin, so a rectangle drawn from 0 0 or sized by x2 and y2
    // alone would fail.
    doc.pages[0].pagebox = {10, 20, 310, 420};
    ASSERT_TRUE(SetPageBackgroundExecute(doc));
    const std::string content = f.Content();
    EXPECT_TRUE(content.starts_with("\rq\r\n")) << content;
    EXPECT_NE(content.find("1 1 0 rg"), std::string::npos);
    // The corners run from the upper left clockwise; f closes the outline itself, so no fifth
    // point is needed.
    EXPECT_NE(content.find("10 420 m\r\n310 420 l\r\n310 20 l\r\n10 20 l\r\nf\r\n"), std::string::npos) << content;
    // The old content follows the closing Q unchanged, so it is painted over the background and
    // does not inherit its colour.
    EXPECT_TRUE(content.ends_with("\rQ\r\n0 0 m 10 10 l S\n"));
}

TEST(PropertyChanges, ForegroundAndConversionToCmyk) {
    EditFixture f({"1 0 0 rg 0 0 m 10 10 l f BT /F1 12 Tf 100 700 Td 0 0 1 rg (A) Tj ET"});
    DocumentState& doc = f.doc();
    doc.objectedit.Shape1 = 0x00FF00;
    ASSERT_TRUE(SetForeGroundBtnExecute(doc));
    // The test selects nothing: the command finds the text itself and replaces its "0 0 1 rg" with
    // the green of Shape1.
    EXPECT_NE(f.Content().find("0 1 0 rg\r/F1"), std::string::npos) << f.Content();
    EXPECT_EQ(doc.objectedit.filter, SelectFilter::All);

    EXPECT_TRUE(ConvertToCMYKExecute(doc).empty());
    const std::string cmyk = f.Content();
    EXPECT_EQ(cmyk.find(" rg"), std::string::npos) << cmyk;
    EXPECT_NE(cmyk.find(" k"), std::string::npos) << cmyk;
    // The flag has to follow the colour space of the content, in both directions.
    EXPECT_TRUE(doc.objectedit.UseCMYK);
    // This works on the CMYK content just written, not on the original; only the kind of operator
    // is checked, not the colour values.
    EXPECT_TRUE(ConvertToRGBExecute(doc).empty());
    EXPECT_NE(f.Content().find(" rg"), std::string::npos);
    EXPECT_FALSE(doc.objectedit.UseCMYK);
}

TEST(PropertyChanges, BlackAndWhiteConvertsThePicturesToo) {
    // The fixture's 2 x 2 picture: red, green, blue and white.
    EditFixture f({"1 0 0 rg 0 0 m 10 10 l f q 20 0 0 20 50 50 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    EXPECT_TRUE(ConvertToBlackWhiteExecute(doc, 50).empty());
    EXPECT_FALSE(doc.objectedit.toblackwhite);
    EXPECT_EQ(f.Content().find(" rg"), std::string::npos) << f.Content();
    int32_t converted = 0;
    for (const TBild& b : doc.pictures.bilder) {
        // Forms and records without a bitmap in memory have no pixels to convert.
        if (b.isform || !b.di.poi) continue;
        EXPECT_EQ(DibBitCount(b.di), 1);
        EXPECT_TRUE(b.changed);
        ++converted;
    }
    // Without this count the test would also pass if the loop had skipped every record.
    EXPECT_EQ(converted, 1);
}

}  // namespace
}  // namespace halvora
