// Redaction on small pages: the characters, paths and picture pixels under the area leave the
// content for good, everything else keeps its place, and what stays is named.
#include "pdf/content/content_splice.h"
#include "pdf/content/inline_picture.h"
#include "edit/objects/redaction.h"
#include "edit/pdf_builder.h"
#include "edit_fixture.h"
#include "edit/undo_states.h"
#include "pdf/resources/xobject_directory.h"
#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace halvora {
namespace {

using testing::EditFixture;
using testing::GlyphXs;

std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A file of 200 x 200 pages: objects 1 catalog, 2 pages, then per page its page and content
// objects, then extra from 3 + 2 x pages. Every page has the resources given (object numbers of
// extra as written).
std::string Pdf(const std::vector<std::string>& contents, const std::string& resources,
                const std::vector<std::string>& extra = {}, const std::string& pagekeys = {}) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (size_t i = 0; i < contents.size(); ++i) {
        kids += std::to_string(3 + 2 * i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(4 + 2 * i) +
                          " 0 R /Resources " + resources + " " + (i == 0 ? pagekeys : std::string()) + " >>");
        objects.push_back(Stream("", contents[i]));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>";
    objects.insert(objects.end(), extra.begin(), extra.end());
    return testing::PdfOfObjects(objects);
}

float XOf(const std::vector<std::pair<char16_t, float>>& xs, char16_t c) {
    for (const auto& [code, x] : xs)
        if (code == c) return x;
    return -1000;
}

std::u16string Codes(DocumentState& doc, int32_t page = 1) {
    std::u16string s;
    for (const auto& [code, x] : GlyphXs(doc, page)) s += code;
    return s;
}

const std::string kFonts = "<< /Font << /F1 5 0 R >> >>";
const std::string kHelveticaObject = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

TEST(Redaction, CharactersUnderTheAreaLeaveAndTheRestKeepTheirPlaces) {
    // Helvetica 10 from x 20 on the base line 100: "A" is 6.67 wide, "B" and "C" 6.67 and 7.22.
    struct Case {
        const char* name;
        std::string text;  // between "BT /F1 10 Tf 20 100 Td" and "ET"
        std::u16string kept;
        const char* gone;  // bytes of the content that must be gone
    };
    const std::vector<Case> cases = {
        {"literal Tj", "(ABXYCD) Tj", u"ABCD", "XY"},
        {"hex Tj", "<4142585943> Tj", u"ABC", "5859"},
        {"TJ with numbers", "[(AB) -200 (XY) 100 (CD)] TJ", u"ABCD", "XY"},
        {"TJ opening with a number", "[-300 (AB) -200 (XY) 100 (CD)] TJ", u"ABCD", "XY"},
        {"three shows", "(AB) Tj (XY) Tj (CD) Tj", u"ABCD", "XY"},
        {"quote", "12 TL (ABXYCD) '", u"ABCD", "XY"},
        {"invisible", "3 Tr (ABXYCD) Tj", u"ABCD", "XY"},
    };
    for (const Case& c : cases) {
        auto f = EditFixture::FromPdf(Pdf({"BT /F1 10 Tf 20 100 Td " + c.text + " ET"}, kFonts, {kHelveticaObject}));
        DocumentState& doc = f->doc();
        const auto before = GlyphXs(doc);
        const float x = XOf(before, u'X'), y = XOf(before, u'Y');
        ASSERT_GT(x, 0) << c.name;
        // The area from the middle of X to the middle of Y, over the whole line height and more.
        const float from = x + 3, to = y + 3;
        const RedactionResult r = RedactContent(doc, {from, 80, to, 130});
        EXPECT_TRUE(r.done) << c.name;
        EXPECT_TRUE(r.unredacted.empty()) << c.name;
        const std::string content = f->Content();
        EXPECT_EQ(content.find(c.gone), std::string::npos) << c.name << ": " << content;
        EXPECT_EQ(Codes(doc).substr(0, c.kept.size()), c.kept) << c.name;
        const auto after = GlyphXs(doc);
        for (const char16_t k : c.kept) EXPECT_NEAR(XOf(after, k), XOf(before, k), 0.01) << c.name << " " << char(k);

        // The saved file says the same.
        auto saved = f->SaveAndReopen("out.pdf");
        EXPECT_EQ(Codes(saved->doc()).substr(0, c.kept.size()), c.kept) << c.name;
        for (const char16_t k : c.kept) EXPECT_NEAR(XOf(GlyphXs(saved->doc()), k), XOf(before, k), 0.01) << c.name;
    }
}

TEST(Redaction, ATurnedLineLosesOnlyTheGlyphUnderTheArea) {
    // Helvetica 20 at 45 degrees from (50, 50): "D" starts 41.12 along the line, is 14.44 wide and
    // its middle lies 7 above the line.
    auto f = EditFixture::FromPdf(Pdf({"BT /F1 20 Tf 0.7071 0.7071 -0.7071 0.7071 50 50 Tm (ABCDEFGH) Tj ET"}, kFonts,
                                      {kHelveticaObject}));
    DocumentState& doc = f->doc();
    const float e = XOf(GlyphXs(doc), u'E');
    const double a = std::numbers::pi / 4, along = 41.12 + 7.2, up = 7;
    const auto x = static_cast<float>(50 + along * std::cos(a) - up * std::sin(a));
    const auto y = static_cast<float>(50 + along * std::sin(a) + up * std::cos(a));
    ASSERT_TRUE(RedactContent(doc, {x - 1, y - 1, x + 1, y + 1}).done);
    EXPECT_EQ(Codes(doc), u"ABCEFGH");
    EXPECT_NEAR(XOf(GlyphXs(doc), u'E'), e, 0.01);
}

TEST(Redaction, TextWhollyInsideKeepsAnEmptyShowAndTheNextShowItsPlace) {
    auto f = EditFixture::FromPdf(Pdf({"BT /F1 10 Tf 20 100 Td (Secret) Tj (After) Tj ET"}, kFonts, {kHelveticaObject}));
    DocumentState& doc = f->doc();
    const float after = XOf(GlyphXs(doc), u'A');
    ASSERT_TRUE(RedactContent(doc, {15, 90, after - 1, 115}).done);
    EXPECT_EQ(f->Content().find("Secret"), std::string::npos);
    EXPECT_EQ(Codes(doc), u"After");
    EXPECT_NEAR(XOf(GlyphXs(doc), u'A'), after, 0.01);
}

TEST(Redaction, TwoByteCodesOfAnIdentityFont) {
    const std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [6 0 R] >>";
    const std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
                            "/Ordering (Identity) /Supplement 0 >> /DW 500 /W [10 [600 700 800 900]] >>";
    auto f = EditFixture::FromPdf(
        Pdf({"BT /F1 10 Tf 20 100 Td <000A000B000C000D> Tj ET"}, kFonts, {type0, cid}));
    DocumentState& doc = f->doc();
    // Glyphs 10 to 13 are 6, 7, 8 and 9 wide: the area takes the middle of glyph 11 to the
    // middle of glyph 12.
    ASSERT_TRUE(RedactContent(doc, {30, 90, 36, 110}).done);
    const std::string content = f->Content();
    EXPECT_EQ(content.find("000B"), std::string::npos) << content;
    EXPECT_EQ(content.find("000C"), std::string::npos) << content;
    EXPECT_EQ(Codes(doc), std::u16string({10, 13}));
    EXPECT_NEAR(XOf(GlyphXs(doc), 13), 20 + 6 + 7 + 8, 0.01);
}

TEST(Redaction, AFontSetByTheGraphicsStateIsMeasuredInThatFontAndSize) {
    // Tf names Helvetica at 1; the graphics state then selects Courier at 20 (glyphs 12 wide), as
    // it stays after q ... Q around a second state. The area over the third glyph must take "C",
    // which drawn at size 1 would lie far to the left. (Courier is also shown by name at the
    // bottom, so that the save keeps it among the page's fonts.)
    const std::string courier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
    const std::string gs = "<< /Type /ExtGState /Font [6 0 R 20] >>";
    const std::string gs2 = "<< /Type /ExtGState /LW 2 >>";
    auto f = EditFixture::FromPdf(Pdf({"/F1 1 Tf /GS1 gs q /GS2 gs Q BT 20 100 Td (ABCDE) Tj ET BT /F2 5 Tf 20 20 Td (Z) Tj ET"},
                                      "<< /Font << /F1 5 0 R /F2 6 0 R >> /ExtGState << /GS1 7 0 R /GS2 8 0 R >> >>",
                                      {kHelveticaObject, courier, gs, gs2}));
    DocumentState& doc = f->doc();
    EXPECT_NEAR(XOf(GlyphXs(doc), u'C'), 44, 0.01);
    ASSERT_TRUE(RedactContent(doc, {48, 95, 52, 110}).done);
    EXPECT_EQ(Codes(doc), u"ABDEZ");
    EXPECT_NEAR(XOf(GlyphXs(doc), u'D'), 56, 0.01);
    auto saved = f->SaveAndReopen("out.pdf");
    EXPECT_EQ(Codes(saved->doc()), u"ABDEZ");
    EXPECT_NEAR(XOf(GlyphXs(saved->doc()), u'D'), 56, 0.01);
}

TEST(Redaction, AFontOnlyAGraphicsStateNamesIsMeasuredInItAfterASave) {
    // No Tf names Courier: the page's /Font lists it unused (the save of the redacted page drops
    // such names) or not at all. Either way the graphics state's Courier at 20 (glyphs 12 wide)
    // measures the run before and after the save, so each area over one glyph takes that glyph.
    const std::string courier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
    const std::string gs = "<< /Type /ExtGState /Font [6 0 R 20] >>";
    for (const char* fonts : {"/F1 5 0 R /F2 6 0 R", "/F1 5 0 R"}) {
        SCOPED_TRACE(fonts);
        auto f = EditFixture::FromPdf(Pdf({"/F1 1 Tf /GS1 gs BT 20 100 Td (ABCDE) Tj ET"},
                                          std::string("<< /Font << ") + fonts + " >> /ExtGState << /GS1 7 0 R >> >>",
                                          {kHelveticaObject, courier, gs}));
        EXPECT_NEAR(XOf(GlyphXs(f->doc()), u'C'), 44, 0.01);
        ASSERT_TRUE(RedactContent(f->doc(), {48, 95, 52, 110}).done);
        auto saved = f->SaveAndReopen("out.pdf");
        DocumentState& doc = saved->doc();
        EXPECT_EQ(Codes(doc), u"ABDE");
        EXPECT_NEAR(XOf(GlyphXs(doc), u'D'), 56, 0.01);
        ASSERT_TRUE(RedactContent(doc, {60, 95, 64, 110}).done);
        EXPECT_EQ(Codes(doc), u"ABE");
        EXPECT_NEAR(XOf(GlyphXs(doc), u'E'), 68, 0.01);
    }
}

TEST(Redaction, Type3GlyphsReachAsHighAsTheirFontBox) {
    // Glyphs drawn in units of one point (font matrix 1) at size 0.5: each is 20 wide and, by the
    // font box, 40 tall, though the size says half a point.
    const std::string type3 = "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 40 80] /FontMatrix [1 0 0 1 0 0] "
                              "/CharProcs << /a 6 0 R >> /Encoding << /Differences [65 /a 66 /a 67 /a] >> "
                              "/FirstChar 65 /LastChar 67 /Widths [40 40 40] /Resources << >> >>";
    auto f = EditFixture::FromPdf(Pdf({"BT /F1 0.5 Tf 20 100 Td (ABC) Tj ET"}, kFonts, {type3, Stream("", "40 0 d0 0 0 40 80 re f")}));
    DocumentState& doc = f->doc();
    // An area over the middle glyph, 20 above the base line: only "B" meets it.
    ASSERT_TRUE(RedactContent(doc, {45, 115, 55, 125}).done);
    EXPECT_EQ(Codes(doc), u"AC");
    EXPECT_NEAR(XOf(GlyphXs(doc), u'C'), 60, 0.01);
}

TEST(Redaction, OneByteCodesOfAnEmbeddedCMapStayOneByte) {
    // A Type0 font whose CMap has one-byte codes: the kept codes are written back one byte each.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /OneByte def "
                             "1 begincodespacerange <00> <FF> endcodespacerange 1 begincidrange <00> <FF> 0 endcidrange "
                             "endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding 7 0 R /DescendantFonts [6 0 R] >>";
    const std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
                            "/Ordering (Identity) /Supplement 0 >> /DW 500 /W [65 [600 700 800 900]] >>";
    auto f = EditFixture::FromPdf(Pdf({"BT /F1 10 Tf 20 100 Td (ABCD) Tj ET"}, kFonts, {type0, cid, Stream("/Type /CMap", cmap)}));
    DocumentState& doc = f->doc();
    ASSERT_TRUE(RedactContent(doc, {30, 90, 36, 110}).done);
    EXPECT_EQ(Codes(doc), u"AD");
    EXPECT_NEAR(XOf(GlyphXs(doc), u'D'), 20 + 6 + 7 + 8, 0.01);
    // Read back from the saved file, two-byte codes would be four codes.
    auto saved = f->SaveAndReopen("out.pdf");
    EXPECT_EQ(Codes(saved->doc()), u"AD") << f->Content();
    EXPECT_NEAR(XOf(GlyphXs(saved->doc()), u'D'), 20 + 6 + 7 + 8, 0.01);
}

TEST(Redaction, PathsWhollyInsideGoAndCrossingOnesStay) {
    EditFixture f({"0 0 1 RG 50 50 m 60 60 l S\n1 0 0 rg 40 40 30 30 re f\n0 1 0 RG 10 55 m 190 55 l S"});
    DocumentState& doc = f.doc();
    const RedactionResult r = RedactContent(doc, {35, 35, 75, 75});
    ASSERT_TRUE(r.done);
    const std::string content = f.Content();
    EXPECT_EQ(content.find("50 50 m 60 60 l"), std::string::npos) << content;
    EXPECT_EQ(content.find("40 40 30 30 re"), std::string::npos) << content;
    EXPECT_NE(content.find("10 55 m 190 55 l S"), std::string::npos) << content;
    // The crossing line and the cover are all that is drawn.
    int32_t paths = 0;
    for (const ttext* t : f.Drawables()) paths += t->objtyp == kObjPath && !t->path.empty();
    EXPECT_EQ(paths, 2);
}

// Counts the pixels of d equal to value inside and outside the columns x0..x1 and rows y0..y1.
std::pair<int32_t, int32_t> PixelsEqual(const dib& d, uint32_t value, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t in = 0, out = 0;
    for (int32_t y = 0; y < DibHeight(d); ++y)
        for (int32_t x = 0; x < DibWidth(d); ++x) {
            if (getpixel(d, x, y) != value) continue;
            (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? in : out) += 1;
        }
    return {in, out};
}

TEST(Redaction, PicturePixelsUnderTheAreaAreOverwritten) {
    // A 10 x 10 true-colour picture and a 10 x 10 one-bit picture, both black, on 100 x 100 points
    // each; an inline 4 x 4 grey image.
    const std::string black24(300, '\0');
    const std::string ones(20, '\xff');
    const std::string resources = "<< /XObject << /Im1 5 0 R /Im2 6 0 R >> >>";
    const std::vector<std::string> pictures = {
        Stream("/Type /XObject /Subtype /Image /Width 10 /Height 10 /ColorSpace /DeviceRGB /BitsPerComponent 8", black24),
        Stream("/Type /XObject /Subtype /Image /Width 10 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 1", ones)};
    auto f = EditFixture::FromPdf(Pdf({"q 100 0 0 100 0 0 cm /Im1 Do Q q 100 0 0 100 100 100 cm /Im2 Do Q "
                                       "q 40 0 0 40 150 0 cm BI /W 4 /H 4 /CS /G /BPC 8 ID " +
                                       std::string(16, '\x80') + " EI Q"},
                                      resources, pictures));
    DocumentState& doc = f->doc();
    // The inline image's record as it was, to decode its old picture again at the end.
    ttext inlinerecord;
    std::shared_ptr<const dib> inlinebefore;
    int32_t first = -1, second = -1;
    for (const ttext& t : doc.texte) {
        if (t.objtyp != kObjPicture) continue;
        if (t.bildnr == -1) {
            inlinerecord.bildnr = -1;
            Rare(inlinerecord).bilddi = RareOf(t).bilddi;
            inlinebefore = InlinePictureOf(doc, inlinerecord);
        }
        if (t.bildnr >= 0) (t.matrix0[4] == 0 ? first : second) = t.bildnr;
    }
    ASSERT_TRUE(inlinebefore && inlinebefore->poi);
    ASSERT_TRUE(first >= 0 && second >= 0);
    const uint32_t inlinepixel = getpixel(*inlinebefore, 0, 1);
    const std::string before = f->Content();

    // The area takes columns 2..3 and rows 6..7 (from the top) of Im1 and the same of Im2 as
    // its other half, and half of the inline image's first column.
    const RedactionResult r = RedactContent(doc, {20, 20, 40, 40});
    ASSERT_TRUE(r.done);
    const RedactionResult r2 = RedactContent(doc, {120, 120, 140, 140});
    ASSERT_TRUE(r2.done);
    const RedactionResult r3 = RedactContent(doc, {150, 10, 155, 30});
    ASSERT_TRUE(r3.done);
    for (const RedactionResult* x : {&r, &r2, &r3}) EXPECT_TRUE(x->unredacted.empty());

    const TBild& im1 = doc.pictures.bilder[static_cast<size_t>(first)];
    const TBild& im2 = doc.pictures.bilder[static_cast<size_t>(second)];
    ASSERT_TRUE(im1.changed && im2.changed);
    EXPECT_EQ(PixelsEqual(im1.di, 0xFFFFFF, 2, 6, 3, 7), std::make_pair(4, 0));
    EXPECT_EQ(PixelsEqual(im2.di, 0, 2, 6, 3, 7).first, 4);

    // The inline image is written anew; the picture it had is left as it was.
    EXPECT_NE(f->Content(), before);
    const std::shared_ptr<const dib> oldpicture = InlinePictureOf(doc, inlinerecord);
    ASSERT_TRUE(oldpicture);
    EXPECT_EQ(getpixel(*oldpicture, 0, 1), inlinepixel);
    for (const ttext& t : doc.texte) {
        if (t.objtyp != kObjPicture || t.bildnr != -1) continue;
        // A new picture of its own: coded records point at no picture, so their owners are
        // compared, not their addresses.
        const std::shared_ptr<dib>& now = RareOf(t).bilddi;
        const std::shared_ptr<dib>& old = RareOf(inlinerecord).bilddi;
        ASSERT_TRUE(InlinePictureOf(doc, t));
        EXPECT_TRUE(now.owner_before(old) || old.owner_before(now));
    }
}

TEST(Redaction, TextOfAFormIsRedactedInThePageContent) {
    // The form's box (0 0 100 30) lands on 15 .. 115 x 90 .. 120 through its own matrix and the
    // one in force; its text starts at (20, 100). The same form drawn again at the bottom shows
    // its text at (5, 10), away from the area. A transparency group is redacted as well: left
    // whole, its text would stay under the cover.
    for (const std::string group : {"", "/Group << /Type /Group /S /Transparency >> "}) {
        SCOPED_TRACE(group);
        const std::string form = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 30] /Matrix [1 0 0 1 0 80] " + group +
                                            "/Resources " + kFonts,
                                        "BT /F1 10 Tf 5 10 Td (Secret) Tj ET");
        auto f = EditFixture::FromPdf(
            Pdf({"q 1 0 0 1 15 0 cm q 1 0 0 1 0 10 cm /Fm1 Do Q Q q 1 0 0 1 0 -80 cm /Fm1 Do Q "
                 "BT /F1 10 Tf 20 50 Td (Open) Tj ET"},
                "<< /Font << /F1 5 0 R >> /XObject << /Fm1 6 0 R >> >>", {kHelveticaObject, form}));
        // The runs that show text, by their start.
        const auto shown = [](DocumentState& doc) {
            std::map<std::pair<int, int>, std::u16string> runs;
            for (const ttext& t : doc.texte) {
                if (t.page != 1 || t.objtyp != kObjText || !t.textobj || t.textobj->codetext.empty()) continue;
                runs[{static_cast<int>(std::lround(t.xp)), static_cast<int>(std::lround(t.textobj->matrix2[5]))}] +=
                    t.textobj->codetext;
            }
            return runs;
        };
        DocumentState& doc = f->doc();
        const RedactionResult r = RedactContent(doc, {15, 95, 90, 115});
        ASSERT_TRUE(r.done);
        EXPECT_TRUE(r.unredacted.empty());
        const std::map<std::pair<int, int>, std::u16string> kept{{{5, 10}, u"Secret"}, {{20, 50}, u"Open"}};
        EXPECT_EQ(shown(doc), kept);
        auto saved = f->SaveAndReopen("out.pdf");
        EXPECT_EQ(shown(saved->doc()), kept);
    }
}

TEST(Redaction, ActualTextAroundRedactedCharactersGoes) {
    auto f = EditFixture::FromPdf(Pdf({"/Span << /ActualText (Secret) >> BDC BT /F1 10 Tf 20 100 Td (Secret) Tj ET EMC\n"
                                       "/Span << /ActualText (Kept) >> BDC BT /F1 10 Tf 20 20 Td (Kept) Tj ET EMC"},
                                      kFonts, {kHelveticaObject}));
    ASSERT_TRUE(RedactContent(f->doc(), {15, 95, 90, 115}).done);
    const std::string content = f->Content();
    EXPECT_EQ(content.find("Secret"), std::string::npos) << content;
    EXPECT_NE(content.find("/ActualText (Kept)"), std::string::npos) << content;
}

TEST(Redaction, AnAnnotationOverTheAreaIsNamedAndTheRestIsDone) {
    const std::string annot = "<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] /C [1 0 0] >>";
    auto f = EditFixture::FromPdf(Pdf({"BT /F1 10 Tf 20 30 Td (Secret) Tj ET"}, kFonts, {kHelveticaObject, annot},
                                      "/Annots [6 0 R]"));
    const RedactionResult r = RedactContent(f->doc(), {15, 25, 90, 45});
    EXPECT_TRUE(r.done);
    ASSERT_EQ(r.unredacted.size(), 1u);
    EXPECT_NE(r.unredacted[0].find("Square"), std::string::npos);
    EXPECT_EQ(f->Content().find("Secret"), std::string::npos);
    ASSERT_FALSE(f->services().messages.shown().empty());
    EXPECT_NE(f->services().messages.shown().back().find(u"Square"), std::u16string::npos);
}

TEST(Redaction, OneUndoStateGivesTheContentBack) {
    EditFixture f({"BT /F1 10 Tf 20 100 Td (Secret) Tj ET 50 50 m 60 60 l S q 10 0 0 10 50 50 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    const std::string before = f.Content();
    ASSERT_TRUE(RedactContent(doc, {15, 45, 90, 115}).done);
    ASSERT_NE(f.Content(), before);
    ASSERT_TRUE(UndoPossible(doc));
    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    EXPECT_EQ(f.Content(), before);
}

TEST(Redaction, ASharedStreamChangesThisPageOnlyAndSharedPicturesAreNamed) {
    EditFixture f({"BT /F1 10 Tf 20 100 Td (Secret) Tj ET q 10 0 0 10 150 150 cm /Im1 Do Q", "x"}, true);
    DocumentState& doc = f.doc();
    const std::string second = f.Content(2);
    const RedactionResult r = RedactContent(doc, {15, 95, 160, 160});
    ASSERT_TRUE(r.done);
    EXPECT_EQ(f.Content(2), second);
    EXPECT_EQ(r.otherpages, std::vector<int32_t>{2});
    auto saved = f.SaveAndReopen("out.pdf", 2);
    EXPECT_EQ(Codes(saved->doc(), 2), u"Secret");
    saved->ShowPage(1);
    EXPECT_EQ(Codes(saved->doc(), 1), u"");
}

TEST(Redaction, AnUndecodedPageGetsMessage53AndNoCover) {
    EditFixture f({"BT /F1 10 Tf 20 100 Td (Secret) Tj ET"});
    DocumentState& doc = f.doc();
    doc.pages[0].loaded = false;
    const int32_t states = doc.pages[0].undocount;
    const RedactionResult r = RedactContent(doc, {0, 0, 100, 150});
    EXPECT_FALSE(r.done);
    EXPECT_EQ(doc.pages[0].undocount, states);
    EXPECT_FALSE(doc.pages[0].contentchanged);
    ASSERT_EQ(f.services().messages.shown().size(), 1u);
    EXPECT_EQ(f.services().messages.shown().back(), doc.translation.LanguageMessage(53));
}

}  // namespace
}  // namespace halvora
