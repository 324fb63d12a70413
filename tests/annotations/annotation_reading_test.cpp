// Reading annotation dictionaries into records: geometry in inches, colours, border styles, the
// default-appearance colour, appearance characteristics, ink points, values and texts, field
// trees rebuilt from their widgets, the form's calculation order and checked buttons.
#include "annotation_fixture.h"

#include "annotations/appearance_choice.h"
#include "foundation/utf.h"

#include <cmath>

namespace halvora::testing {
namespace {

// One annotation (object 5) on the page, its dictionary given.
PdfObjects OneAnnotation(const std::string& dict, const std::string& pageextra = "/MediaBox [0 0 595 842]",
                         const std::string& acroform = "") {
    PdfObjects o = OnePage("[5 0 R]", acroform, pageextra);
    o.Set(5, dict);
    return o;
}

class Reading : public AnnotationFile {};

struct RectCase {
    const char* page;
    const char* rect;
    float x1, y1, x2, y2;  // PDF units before the division by 72
};

class Rectangles : public AnnotationFile, public ::testing::WithParamInterface<RectCase> {};

TEST_P(Rectangles, AreInchesFromThePageTop) {
    const RectCase& c = GetParam();
    Open(OneAnnotation(std::string("<< /Subtype /Square /Rect ") + c.rect + " >>", c.page));
    ASSERT_EQ(Comments().count, 1u);
    EXPECT_FLOAT_EQ(Com(0).x1, c.x1 / 72);
    EXPECT_FLOAT_EQ(Com(0).y1, c.y1 / 72);
    EXPECT_FLOAT_EQ(Com(0).x2, c.x2 / 72);
    EXPECT_FLOAT_EQ(Com(0).y2, c.y2 / 72);
}

INSTANTIATE_TEST_SUITE_P(
    Annotation, Rectangles,
    ::testing::Values(
        // Corners in any order come out top-left first.
        RectCase{"/MediaBox [0 0 595 842]", "[500 700 100 200]", 100, 842 - 700, 500, 842 - 200},
        // A crop box above the media box: the media box's top counts.
        RectCase{"/MediaBox [0 0 595 842] /CropBox [0 0 595 900]", "[10 20 30 40]", 10, 842 - 40, 30, 842 - 20},
        // A crop box inside it: its top counts; x is not shifted by the box's left edge.
        RectCase{"/MediaBox [0 0 595 842] /CropBox [50 50 545 800]", "[60 100 70 110]", 60, 800 - 110, 70, 800 - 100},
        // Damaged rectangles leave the record's empty one.
        RectCase{"/MediaBox [0 0 595 842]", "[1 2 3]", 0, 0, 0, 0},
        RectCase{"/MediaBox [0 0 595 842]", "[(a) 0 0 0]", 0, 0, 0, 0}));

TEST_F(Reading, WithoutSubtypeTheRecordIsKindZeroNamedNote) {
    Open(OneAnnotation("<< /F 4 >>"));
    EXPECT_EQ(Com(0).kind, 0);
    EXPECT_EQ(Com(0).name, kNameNote);
    EXPECT_FALSE(Com(0).textsetted);
    EXPECT_EQ(Com(0).flags, 4);
    EXPECT_TRUE(Com(0).ReadInWasActive);
}

TEST_F(Reading, DashArraysKeepTenNumbers) {
    Open(OneAnnotation("<< /Subtype /Square /BS << /W 3 /S /D /D [1 2 3 4 5 6 7 8 9 10 11 12] >> >>"));
    const TComment& c = Com(0);
    EXPECT_TRUE(c.bspresent);
    EXPECT_EQ(c.lw, 3);
    EXPECT_EQ(c.style, u"/D");
    ASSERT_EQ(c.dcount, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c.d[static_cast<size_t>(i)], i + 1);
}

TEST_F(Reading, BorderStyleByReferenceAndDefaultWidth) {
    PdfObjects o = OneAnnotation("<< /Subtype /Square /BS 6 0 R >>");
    o.Set(6, "<< /S /U /D [4 2] >>");
    Open(o);
    EXPECT_EQ(Com(0).lw, 1);
    EXPECT_EQ(Com(0).style, u"/U");
    EXPECT_EQ(Com(0).dcount, 2);
}

struct BorderCase {
    const char* entries;
    float width;
    const char* style;
    const char* effect;
};

class Borders : public AnnotationFile, public ::testing::WithParamInterface<BorderCase> {};

// A value named like a key ("/S /S", the solid style) is a value: it neither ends the dictionary
// nor is taken for the next key.
TEST_P(Borders, ValuesNamedLikeKeysStayValues) {
    Open(OneAnnotation(std::string("<< /Subtype /Polygon ") + GetParam().entries + " /T (after) >>"));
    const TComment& c = Com(0);
    EXPECT_EQ(c.lw, GetParam().width);
    EXPECT_EQ(c.style, FromUtf8(GetParam().style));
    EXPECT_EQ(c.texts->bes, FromUtf8(GetParam().effect));
}

INSTANTIATE_TEST_SUITE_P(Annotation, Borders,
                         ::testing::Values(BorderCase{"/BS << /Type /Border /W 1 /S /S >>", 1, "/S", ""},
                                           BorderCase{"/BS << /S /S /W 4 >>", 4, "/S", ""},
                                           BorderCase{"/BS << /S /W /W 2 >>", 2, "/W", ""},
                                           // Not a name: no style rather than a stray token.
                                           BorderCase{"/BS << /W 3 /S 7 >>", 3, "", ""},
                                           BorderCase{"/BE << /S /S /I 1 >> /BS << /S /D /D [2] >>", 1, "/D", "/S"}));

struct ColourCase {
    const char* entries;
    bool present;
    uint32_t colour;
};

class Colours : public AnnotationFile, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Colours, OfC) {
    Open(OneAnnotation(std::string("<< ") + GetParam().entries + " >>"));
    EXPECT_EQ(Com(0).colorpresent, GetParam().present);
    if (GetParam().present) {
        EXPECT_EQ(Com(0).color, GetParam().colour);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Annotation, Colours,
    ::testing::Values(ColourCase{"/Subtype /Square /C [1 0 0]", true, 0x0000FF},
                      ColourCase{"/Subtype /Square /C [0 0.5 1]", true, 0xFF8000},
                      // One component is grey, four are CMYK.
                      ColourCase{"/Subtype /Square /C [0.5]", true, 0x808080},
                      ColourCase{"/Subtype /Square /C [0 0 0 1]", true, 0x000000},
                      ColourCase{"/Subtype /Square /C [0 1 1 0]", true, 0x0000FF},
                      // An empty array is no colour; a damaged one leaves it unread.
                      ColourCase{"/Subtype /Square /C []", false, 0},
                      ColourCase{"/Subtype /Square /C [1 (x) 0]", false, 0},
                      // A widget keeps a /C read before its /Subtype.
                      ColourCase{"/C [0 1 0] /Subtype /Widget", true, 0x00FF00}));

struct DaCase {
    const char* da;
    const char* formda;
    uint32_t colour;
};

class DefaultAppearance : public AnnotationFile, public ::testing::WithParamInterface<DaCase> {};

TEST_P(DefaultAppearance, GivesTheTextColour) {
    std::string dict = "<< /Subtype /Widget /FT /Tx";
    if (*GetParam().da) dict += std::string(" /DA ") + GetParam().da;
    dict += " >>";
    const std::string form = *GetParam().formda ? std::string("<< /Fields [5 0 R] /DA ") + GetParam().formda + " >>" : "";
    Open(OneAnnotation(dict, "/MediaBox [0 0 595 842]", form));
    EXPECT_EQ(Com(0).textcolor, GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Annotation, DefaultAppearance,
                         ::testing::Values(DaCase{"(/Helv 0 Tf 0 0 1 rg)", "", 0xFF0000},
                                           DaCase{"(0.5 g /Helv 9 Tf)", "", 0x808080},
                                           DaCase{"", "(/Helv 0 Tf 1 0 0 rg)", 0x0000FF},
                                           // The field's own /DA wins; the last operator counts.
                                           DaCase{"(0 g /Helv 9 Tf 0 1 0 rg)", "(1 0 0 rg)", 0x00FF00},
                                           DaCase{"(/Helv 9 Tf)", "", 0x000000}));

TEST_F(Reading, AppearanceCharacteristics) {
    Open(OneAnnotation("<< /Subtype /Widget /MK << /BG [1 1 0] /BC [0.5] /R 90 /CA (Go) >> >>"));
    const TComment& c = Com(0);
    EXPECT_TRUE(c.bgcolorsetted);
    EXPECT_EQ(c.bgcolor, 0x00FFFFu);
    EXPECT_TRUE(c.bccolorsetted);
    EXPECT_EQ(c.bccolor, 0x7F7F7Fu);  // truncated: 127.5 -> 127
    EXPECT_EQ(c.rotate, 90);
    EXPECT_EQ(c.texts->ca, u"Go");
}

TEST_F(Reading, EmptyMkColoursStayUnset) {
    Open(OneAnnotation("<< /Subtype /Widget /MK << /BG [] /BC [] >> >>"));
    EXPECT_FALSE(Com(0).bgcolorsetted);
    EXPECT_FALSE(Com(0).bccolorsetted);
}

TEST_F(Reading, InkPointsAreRelativeToTheRectangle) {
    Open(OneAnnotation("<< /Subtype /Ink /Rect [0 0 100 100] /InkList [[10 20 30 40] [50 60]] >>"));
    const TComment& c = Com(0);
    ASSERT_EQ(ListsOf(c).ink.count, 3u);
    // The rectangle's top-left is (0, (842 - 100) / 72).
    const float top = (842.0f - 100.0f) / 72.0f;
    EXPECT_FLOAT_EQ(ListsOf(c).ink[0].x, 10.0f / 72);
    EXPECT_FLOAT_EQ(ListsOf(c).ink[0].y, (842.0f - 20.0f) / 72 - top);
    EXPECT_FLOAT_EQ(ListsOf(c).ink[2].x, 50.0f / 72);
    EXPECT_FLOAT_EQ(ListsOf(c).ink[2].y, (842.0f - 60.0f) / 72 - top);
}

TEST_F(Reading, LinesQuadsAndLeaders) {
    Open(OneAnnotation("<< /Subtype /Line /Rect [10 10 110 60] /L [10 20 110 50] /LL 5,5 /LLE x "
                       "/QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15] >>"));
    const TComment& c = Com(0);
    EXPECT_FLOAT_EQ(c.lline[0], 0);
    EXPECT_FLOAT_EQ(c.lline[1], (842.0f - 20) / 72 - (842.0f - 60) / 72);
    EXPECT_FLOAT_EQ(c.ll, 5.5f);
    EXPECT_EQ(c.lle, 0);
    // Seven numbers after the first eight make no second quadrilateral.
    ASSERT_EQ(c.quads.count, 1u);
    EXPECT_FLOAT_EQ(c.quads[0].x4, 7.0f / 72);
}

// The lists of a record hold what the file gave and not a whole growth step of records each: on a
// page of tens of thousands of links, one quadrilateral apiece, that step outweighed the records
// themselves many times over.
TEST_F(Reading, ListsReadFromTheFileHoldJustTheirRecords) {
    PdfObjects o = OneAnnotation("<< /Subtype /Link /Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0] "
                                 "/Kids [7 0 R] /AP << /N 8 0 R /D 8 0 R >> >>");
    o.Set(7, "<< /Subtype /Widget /Rect [0 0 1 1] >>");
    o.Set(8, Stream("/Length 0 /Subtype /Form /BBox [0 0 10 10]", ""));
    Open(o);
    const TComment& c = Com(0);
    ASSERT_EQ(c.quads.count, 1u);
    EXPECT_EQ(c.quads.amemsize, sizeof(TTextMark));
    ASSERT_EQ(ListsOf(c).ckids.count, 1u);
    EXPECT_EQ(ListsOf(c).ckids.amemsize, sizeof(TComKid));
    ASSERT_EQ(c.apps.count, 2u);
    EXPECT_EQ(c.apps.amemsize, 2 * sizeof(TComAppearance));
}

struct TextCase {
    const char* entries;
    const char16_t* text;
};

class Texts : public AnnotationFile, public ::testing::WithParamInterface<TextCase> {};

TEST_P(Texts, TheLaterOfVAndContentsWins) {
    PdfObjects o = OneAnnotation(std::string("<< /Subtype /Widget ") + GetParam().entries + " >>");
    o.Set(6, "(from an object)");
    Open(o);
    EXPECT_TRUE(Com(0).textsetted);
    EXPECT_EQ(Com(0).text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Annotation, Texts,
                         ::testing::Values(TextCase{"/V (value) /Contents (contents)", u"contents"},
                                           TextCase{"/Contents (contents) /V (value)", u"value"},
                                           TextCase{"/V 6 0 R", u"from an object"},
                                           TextCase{"/V <FEFF00410042>", u"AB"},
                                           TextCase{"/V /Choice2", u"/Choice2"}));

TEST_F(Reading, NamesIconsKidsAndTheFirstPopup) {
    Open(OneAnnotation("<< /Subtype /Text /Name /Key /T (Title) /Open true /Kids [7 0 R 8 0 R] "
                       "/Popup 9 0 R /Popup 10 0 R /M (D:20240229131415+01'00') >>"));
    const TComment& c = Com(0);
    EXPECT_EQ(c.kind, kAnnotText);
    EXPECT_EQ(c.subtype, u"/Text");
    EXPECT_EQ(c.name, 5);
    EXPECT_EQ(c.caption, u"Title");
    EXPECT_TRUE(c.captionsetted);
    EXPECT_TRUE(c.openit);
    ASSERT_EQ(ListsOf(c).ckids.count, 2u);
    EXPECT_EQ(ListsOf(c).ckids[1].obj, 8);
    EXPECT_EQ(c.popupobj, 9);
    // 2024-02-29 13:14:15 as days since 1899-12-30.
    EXPECT_NEAR(c.date, 45351.0 + (13 * 3600 + 14 * 60 + 15) / 86400.0, 1e-6);
}

TEST_F(Reading, KidsByReferenceGiveNone) {
    Open(OneAnnotation("<< /Subtype /Widget /Kids 12 0 R >>"));
    EXPECT_EQ(ListsOf(Com(0)).ckids.count, 0u);
}

TEST_F(Reading, EntryTextsAndTheRest) {
    Open(OneAnnotation("<< /Type /Annot /Subtype /Link /Border [0 0 1] /Dest [3 0 R /Fit] /CA 0.5 /NM (n1) /V (v) >>"));
    const TComment& c = Com(0);
    EXPECT_EQ(c.border, u"/Border\r\n[\r\n0\r\n0\r\n1\r\n]\r\n");
    EXPECT_TRUE(c.caalphapresent);
    EXPECT_FLOAT_EQ(c.caalpha, 0.5f);
    // /Type is dropped, /CA and unknown keys go to the rest; /V is kept out of dirwokids.
    EXPECT_EQ(c.dirrest, u"/CA\r\n0.5\r\n/NM\r\n(n1)\r\n");
    EXPECT_EQ(c.dirwokids.find("/V"), std::string::npos);
    EXPECT_NE(c.dirwokids.find("/Border"), std::string::npos);
}

TEST_F(Reading, ChoicesInlineAndByReference) {
    PdfObjects o = OnePage("[5 0 R 6 0 R]");
    o.Set(5, "<< /Subtype /Widget /FT /Ch /Opt [(One) [(2) (Two)] (Three)] >>");
    o.Set(6, "<< /Subtype /Widget /FT /Ch /Opt 7 0 R >>");
    o.Set(7, "[[(a) (Alpha)] (b)]");
    Open(o);
    ASSERT_EQ(ListsOf(Com(0)).opts.count, 3u);
    EXPECT_EQ(ListsOf(Com(0)).opts[1].value, u"2");
    EXPECT_EQ(ListsOf(Com(0)).opts[1].text, u"Two");
    EXPECT_EQ(ListsOf(Com(0)).opts[2].text, u"Three");
    ASSERT_EQ(ListsOf(Com(1)).opts.count, 2u);
    EXPECT_EQ(ListsOf(Com(1)).opts[0].text, u"Alpha");
    EXPECT_EQ(ListsOf(Com(1)).opts[1].value, u"b");
}

TEST_F(Reading, ScriptsOfActions) {
    PdfObjects o = OneAnnotation("<< /Subtype /Widget /FT /Tx /AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2\\)) >> "
                                 "/C 6 0 R /K << /S /JavaScript /JS 7 0 R >> >> /A << /S /URI /URI (http://x) >> >>");
    o.Set(6, "<< /S /JavaScript /JS (AFSimple_Calculate\\(\"SUM\", [\"a\"]\\);) >>");
    o.Set(7, Stream("/Length 8", "event.rc"));
    Open(o);
    const TComment& c = Com(0);
    EXPECT_EQ(c.texts->fscript, u"AFNumber_Format(2)");
    EXPECT_EQ(c.texts->cscript, u"AFSimple_Calculate(\"SUM\", [\"a\"]);");
    EXPECT_TRUE(c.cscriptissimple);
    EXPECT_EQ(c.texts->kscript, u"event.rc");
    // The dictionary of /AA is kept as written; its entries are resolved for the scripts only.
    EXPECT_NE(c.texts->aactions.find(u"/C\r\n6\r\n0\r\nR\r\n"), std::u16string::npos);
    EXPECT_NE(c.action.find(u"/URI"), std::u16string::npos);
}

TEST_F(Reading, ScriptStreamsWithUnknownFiltersAreEmptyWithOneStatusLine) {
    PdfObjects o = OneAnnotation("<< /Subtype /Widget /AA << /F << /S /JavaScript /JS 6 0 R >> >> >>");
    o.Set(6, Stream("/Length 4 /Filter /DCTDecode", "\xFF\xD8\xFF\xD9"));
    Open(o);
    EXPECT_TRUE(Com(0).texts->fscript.empty());
    int lines = 0;
    for (const std::u16string& line : hs.progress.statusLines()) lines += line.find(u"/DCTDecode") != std::u16string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(Reading, ScriptStreamsStopAtEndstream) {
    PdfObjects o = OneAnnotation("<< /Subtype /Widget /AA << /K << /S /JavaScript /JS 6 0 R >> >> >>");
    o.Set(6, Stream("/Length 5000", "go();"));
    Open(o);
    EXPECT_EQ(Com(0).texts->kscript, u"go();");
}

// A field tree: Customer > Address > two widgets Street (on the page) and Zip.
PdfObjects FieldTree() {
    PdfObjects o = OnePage("[5 0 R 6 0 R]", "<< /Fields [7 0 R] /CO [6 0 R 99 0 R 5 0 R] >>");
    o.Set(5, "<< /Subtype /Widget /Parent 8 0 R /T (Street) /Rect [0 0 10 10] >>");
    o.Set(6, "<< /Subtype /Widget /Parent 8 0 R /T (Zip) /V (12345) /Rect [0 20 10 30] >>");
    o.Set(7, "<< /T (Customer) /Kids [8 0 R] /FT /Tx >>");
    o.Set(8, "<< /T (Address) /Kids [5 0 R 6 0 R] /Parent 7 0 R /V (Main St.) >>");
    return o;
}

TEST_F(Reading, FieldTreesAreRebuiltFromTheirWidgets) {
    Open(FieldTree());
    // The two widgets, then the parents in the order they were met.
    ASSERT_EQ(Comments().count, 4u);
    EXPECT_FALSE(Com(0).fromparent);
    EXPECT_TRUE(Com(2).fromparent);
    EXPECT_EQ(Com(2).comobj, 8);
    EXPECT_EQ(Com(3).comobj, 7);
    EXPECT_EQ(ListsOf(Com(2)).ckids.count, 2u);
    EXPECT_EQ(getCompleteCommentCaption(doc, {0, 0}), u"Customer.Address.Street");
    // The value sits on the parent unless the widget has its own.
    EXPECT_EQ(GetCommentText(doc, {0, 0}), u"Main St.");
    EXPECT_EQ(GetCommentText(doc, {0, 1}), u"12345");
    // The calculation order counts the records found, in the order of /CO.
    EXPECT_EQ(Com(1).calcorder, 1);
    EXPECT_EQ(Com(0).calcorder, 2);
    EXPECT_EQ(Com(2).calcorder, 0);
}

TEST_F(Reading, SecondParentEntryAndThePageTreeAreNoParents) {
    PdfObjects o = OnePage("[5 0 R 6 0 R]");
    o.Set(5, "<< /Subtype /Widget /Parent 7 0 R /Parent 8 0 R >>");
    o.Set(6, "<< /Subtype /Popup /Parent 2 0 R >>");
    o.Set(7, "<< /T (a) >>");
    o.Set(8, "<< /T (b) >>");
    Open(o);
    ASSERT_EQ(Comments().count, 3u);
    EXPECT_EQ(Com(0).parentobj, 7);
    EXPECT_EQ(Com(2).caption, u"a");
    EXPECT_FALSE(Com(1).parentsetted);
}

// Only a widget's or field's /Parent that exists becomes a record: a popup names its markup
// annotation (here one that no page lists) and a widget a missing object. Such records were
// written again on save, under a number another object had.
TEST_F(Reading, ParentsThatAreNoFieldsOrAreMissingGiveNoRecords) {
    PdfObjects o = OnePage("[5 0 R 6 0 R]");
    o.Set(5, "<< /Subtype /Popup /Parent 7 0 R /Rect [0 0 10 10] >>");
    o.Set(6, "<< /Subtype /Widget /Parent 9 0 R /T (w) /Rect [0 20 10 30] >>");
    o.Set(7, "<< /Subtype /Text /Popup 5 0 R /Rect [0 0 5 5] >>");
    Open(o);
    ASSERT_EQ(Comments().count, 2u);
    EXPECT_EQ(Com(0).parentobj, 7);  // the popup still knows its annotation
    EXPECT_EQ(Com(1).parentobj, 9);
}

// Widgets that only the field's /Kids names (no /Parent of their own) belong to that field: a
// radio button below a field without a name, a check box, and a /Fields array and /Kids stored
// as objects of their own; a /Kids cycle ends the walk.
TEST_F(Reading, WidgetsNamedOnlyInKidsFindTheirField) {
    PdfObjects o = OnePage("[5 0 R 6 0 R]", "<< /Fields 12 0 R >>");
    o.Set(5, "<< /Subtype /Widget /Rect [0 0 10 10] >>");
    o.Set(6, "<< /Subtype /Widget /Rect [0 20 10 30] >>");
    o.Set(7, "<< /T (r1) /FT /Btn /Ff 32768 /V /2 /Kids [8 0 R] >>");
    o.Set(8, "<< /FT /Btn /Parent 7 0 R /Kids 11 0 R >>");
    o.Set(9, "<< /T (box) /FT /Btn /Kids [6 0 R 9 0 R] >>");
    o.Set(11, "[5 0 R 7 0 R]");
    o.Set(12, "[7 0 R 9 0 R]");
    Open(o);
    EXPECT_EQ(Com(0).parentobj, 8);
    EXPECT_EQ(GetBtnType(Comments(), 0), kRadioButton);
    EXPECT_EQ(getCompleteCommentCaption(doc, {0, 0}), u"r1");
    // The group's value sits two levels up, above the node without a name.
    EXPECT_EQ(InheritedValue(doc, CommentLocator(doc), {0, 0}), u"/2");
    EXPECT_EQ(Com(1).parentobj, 9);
    EXPECT_EQ(GetBtnType(Comments(), 1), kCheckBox);
    EXPECT_EQ(getCompleteCommentCaption(doc, {0, 1}), u"box");
}

TEST_F(Reading, SwitchedOffTheRecordsKeepOnlyWhereTheyAre) {
    doc.form.readformfields = false;
    Open(FieldTree());
    ASSERT_EQ(Comments().count, 2u);
    EXPECT_EQ(Com(0).kind, 0);
    EXPECT_FALSE(Com(0).ReadInWasActive);
    EXPECT_EQ(doc.form.bestehendeAcroform, " 7 0 R");
    EXPECT_EQ(doc.form.bestehendeAcroformCO, " 6 0 R 99 0 R 5 0 R");
}

struct CheckedCase {
    const char* widget;   // entries of the widget
    const char* parent;   // entries of its parent field, empty for none
    const char16_t* onstate;
    bool checked;
};

class Checked : public AnnotationFile, public ::testing::WithParamInterface<CheckedCase> {};

TEST_P(Checked, FollowTheInheritedValueOrTheAppearanceState) {
    const CheckedCase& c = GetParam();
    const bool parent = *c.parent != 0;
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, std::string("<< /Subtype /Widget /Rect [0 0 10 10] /AP << /N << /Choice2 6 0 R /Off 7 0 R >> >> ") +
                 (parent ? "/Parent 8 0 R " : "") + c.widget + " >>");
    o.Set(6, Stream("/Length 3 /BBox [0 0 10 10]", "0 g"));
    o.Set(7, Stream("/Length 3 /BBox [0 0 10 10]", "1 g"));
    if (parent) o.Set(8, std::string("<< /FT /Btn /Ff 49152 /Kids [5 0 R] ") + c.parent + " >>");
    Open(o);
    EXPECT_EQ(Com(0).checkedstate, c.onstate);
    EXPECT_EQ(Com(0).ischecked, c.checked);
}

INSTANTIATE_TEST_SUITE_P(
    Widget, Checked,
    ::testing::Values(CheckedCase{"/V /Choice2", "", u"/Choice2", true},
                      CheckedCase{"/V /Off /AS /Choice2", "", u"/Choice2", false},
                      // A radio group keeps its value on the parent field.
                      CheckedCase{"/AS /Choice2", "/V /Choice2", u"/Choice2", true},
                      CheckedCase{"/AS /Off", "/V /Choice2", u"/Choice2", true},
                      CheckedCase{"/AS /Choice2", "/V /Choice1", u"/Choice2", false},
                      // Without any value the state shown counts.
                      CheckedCase{"/AS /Choice2", "/T (g)", u"/Choice2", true},
                      CheckedCase{"/AS /Off", "", u"/Choice2", false},
                      CheckedCase{"", "", u"/Choice2", false}));

TEST_F(Reading, AppearanceStatesByReferenceAreFound) {
    PdfObjects o = OneAnnotation("<< /Subtype /Widget /Rect [0 0 10 10] /AP 6 0 R /AS /On >>");
    o.Set(6, "<< /N 7 0 R /D << /On 9 0 R >> >>");
    o.Set(7, "<< /On 8 0 R /Off 9 0 R >>");
    o.Set(8, Stream("/Length 3 /BBox [0 0 10 10]", "0 g"));
    o.Set(9, Stream("/Length 3 /BBox [0 0 10 10]", "1 g"));
    Open(o);
    const TComment& c = Com(0);
    ASSERT_EQ(c.apps.count, 3u);
    EXPECT_EQ(c.apps[0].statename, u"/On");
    EXPECT_EQ(c.apps[0].obj, 8);
    EXPECT_EQ(c.apps[2].kind, kAppDown);
    EXPECT_EQ(c.checkedstate, u"/On");
    EXPECT_TRUE(c.ischecked);
    EXPECT_EQ(NormalAppearanceToPaint(c), &c.apps[0]);
}

struct PaintCase {
    const char* dict;
    PaintSource painted;
};

class Painted : public AnnotationFile, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(Painted, FromTheAppearanceOfTheCurrentStateOnly) {
    PdfObjects o = OneAnnotation(GetParam().dict);
    o.Set(6, Stream("/Length 3 /BBox [0 0 10 10]", "0 g"));
    o.Set(7, Stream("/Length 3 /BBox [0 0 10 10]", "1 g"));
    Open(o);
    EXPECT_EQ(AnnotationPaintSource(Comments(), 0), GetParam().painted);
}

INSTANTIATE_TEST_SUITE_P(
    Annotation, Painted,
    ::testing::Values(PaintCase{"<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 6 0 R >> >>", PaintSource::Appearance},
                      PaintCase{"<< /Subtype /Square /Rect [0 0 10 10] >>", PaintSource::Own},
                      // Hidden and not-viewed annotations are not painted.
                      PaintCase{"<< /Subtype /Square /Rect [0 0 10 10] /F 2 /AP << /N 6 0 R >> >>", PaintSource::None},
                      PaintCase{"<< /Subtype /Square /Rect [0 0 10 10] /F 32 >>", PaintSource::None},
                      // A state that the appearance does not have shows nothing of it.
                      PaintCase{"<< /Subtype /Stamp /Rect [0 0 10 10] /AS /B /AP << /N << /A 6 0 R /C 7 0 R >> >> >>",
                                PaintSource::Own},
                      PaintCase{"<< /Subtype /Popup /Rect [0 0 10 10] >>", PaintSource::None},
                      PaintCase{"<< /Subtype /Highlight /Rect [0 0 10 10] /AP << /N 6 0 R >> >>", PaintSource::Own}));

}  // namespace
}  // namespace halvora::testing
