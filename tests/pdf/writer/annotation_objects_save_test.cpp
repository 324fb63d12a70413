// Annotation and form-field objects written from their records: the shared lines as exact texts,
// and saved documents read back.
#include "save_fixture.h"

#include "annotations/comment_links.h"
#include "pdf/writer/annotation_lines.h"
#include "pdf/writer/annotation_objects_writer.h"
#include "annotations/stamp_stream.h"
#include "pdf/writer/stamp_appearance_writer.h"
#include "foundation/utf.h"

#include <regex>

namespace halvora::testing {
namespace {

TEST(AnnotationLines, DateLine) {
    // 2026-12-15 13:04:05 local time.
    const double date = 46371 + (13 * 3600 + 4 * 60 + 5) / 86400.0;
    EXPECT_EQ(DateLine(date, -120), "/M (D:20261215130405+02'00')");
    EXPECT_EQ(DateLine(date, 0), "/M (D:20261215130405-00'00')");
    EXPECT_EQ(DateLine(date, 300), "/M (D:20261215130405-05'00')");
}

TEST(AnnotationLines, Rectangles) {
    TComment c;
    c.x1 = c.x2 = 1;  // zero width at one inch
    c.y1 = 1;
    c.y2 = 2;
    EXPECT_EQ(RecordRect(c, 842), "/Rect [ 72 698 73 770 ]");
    // A level line is no empty rectangle: its ends are kept.
    EXPECT_EQ(LineEntry(10, 20, 30, 20), "/L [ 10 20 30 20 ]");
}

// A loaded rectangle nobody moved is written as read, also without area; once moved, the record's
// rectangle is written and an empty edge grows by one point.
TEST(AnnotationLines, LoadedRectanglesAsRead) {
    struct Case {
        const char* name;
        std::array<float, 4> read, now;  // x1 y1 x2 y2 in inches
        const char* raw;
        const char* expect;
    };
    const Case cases[] = {
        {"empty, unchanged", {1, 1, 1, 1}, {1, 1, 1, 1}, "/Rect [ 72 770 72 770 ]", "/Rect [ 72 770 72 770 ]"},
        {"zero width, unchanged", {1, 1, 1, 2}, {1, 1, 1, 2}, "/Rect [ 72.0 698 72.0 770 ]", "/Rect [ 72.0 698 72.0 770 ]"},
        {"with area, unchanged", {1, 1, 2, 2}, {1, 1, 2, 2}, "/Rect [ 72 698 144 770 ]", "/Rect [ 72 698 144 770 ]"},
        {"empty, moved", {1, 1, 1, 1}, {2, 1, 2, 1}, "/Rect [ 72 770 72 770 ]", "/Rect [ 144 770 145 771 ]"},
    };
    for (const Case& k : cases) {
        TComment c;
        c.rectraw = FromUtf8(k.raw);
        c.rectread = k.read;
        c.x1 = k.now[0], c.y1 = k.now[1], c.x2 = k.now[2], c.y2 = k.now[3];
        EXPECT_EQ(RecordRect(c, 842), k.expect) << k.name;
    }
}

TEST(AnnotationLines, AppearanceLine) {
    TComment c;
    EXPECT_EQ(AppearanceLine(c), "/AP << >>");
    TComAppearance* a = c.apps.Add();
    a->obj = 12;
    EXPECT_EQ(AppearanceLine(c), "/AP << /N 12 0 R >>");
    a->statename = u"/On";
    TComAppearance* b = c.apps.Add();
    b->obj = 13;
    b->statename = u"/Off";
    EXPECT_EQ(AppearanceLine(c), "/AP << /N << /On 12 0 R /Off 13 0 R >> >>");
    b->kind = kAppDown;
    EXPECT_EQ(AppearanceLine(c), "/AP << /N << /On 12 0 R >> /D << /Off 13 0 R >> >>");
    // A stream the save made stands for all three appearances.
    c.apps.Clear();
    c.apps.Add()->obj = 14;
    c.apps[0].kind = kAppAll;
    EXPECT_EQ(AppearanceLine(c), "/AP << /N 14 0 R /D 14 0 R /R 14 0 R >>");
}

TEST(StampAppearance, Frame) {
    EXPECT_EQ(StampFrame(2300),
              " 50 w 1 J 100 50 m 50 1100 l S 50 1100 m 2400 1150 l S 2400 1150 m 2450 100 l S 2450 100 m 100 50 l S");
    int32_t width = 0;
    const std::string path = TextToOutlinePath(u" A", "Arial Black", width);
    if (path.empty()) GTEST_SKIP() << "no face for Arial Black";
    // The blank only advances: the letter starts right of it; eight segments per quadratic piece.
    EXPECT_GT(width, 200);
    EXPECT_NE(path.find(" l S "), std::string::npos);
}

class AnnotationSave : public SaveFixture {
public:
    // One page 842 high with the given annotations and objects 5 and up.
    std::string File(const std::string& annots, const std::vector<std::string>& objects, const std::string& form = {}) {
        ClassicPdf pdf("%PDF-1.4\n");
        pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R" + (form.empty() ? std::string() : " /AcroForm " + form) + " >>");
        pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots " + annots + " >>");
        pdf.Obj(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
        int n = 5;
        for (const std::string& o : objects) pdf.Obj(n++, o);
        return Finish(pdf, n - 1);
    }
    static int Count(const std::string& s, const std::string& what) {
        int n = 0;
        for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
        return n;
    }
};

TEST_F(AnnotationSave, DuplicateNamesGetSuffixesAndRadioKidsNoName) {
    const std::string tx = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (v) /Rect [0 0 100 20] >>";
    Open(doc, File("[5 0 R 6 0 R 7 0 R 9 0 R 10 0 R]",
                   {tx, tx, tx, "<< /FT /Btn /Ff 49152 /T (group) /V /b /Kids [9 0 R 10 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /Parent 8 0 R /AS /Off /Rect [0 30 9 39] /AP << /N << /a 11 0 R /Off 11 0 R >> >> >>",
                    "<< /Type /Annot /Subtype /Widget /Parent 8 0 R /AS /b /Rect [0 40 9 49] /AP << /N << /b 11 0 R /Off 11 0 R >> >> >>",
                    StreamObj("0 g")},
                   "<< /Fields [5 0 R 6 0 R 7 0 R 8 0 R] /NeedAppearances true /CO [6 0 R] >>"));
    const std::string saved = SaveAndReopen();
    std::vector<std::u16string> names;
    for (const TComment& c : back.pages[0].comments) {
        if (c.captionsetted) names.push_back(c.caption);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Name", u"Name1", u"Name2", u"group"}));
    // The group is listed once, by its parent; /V sits on the parent only; the form keeps /NeedAppearances.
    EXPECT_NE(saved.find("/Fields [  5 0 R 6 0 R 7 0 R 8 0 R  ]"), std::string::npos);
    EXPECT_NE(saved.find("/CO [  6 0 R  ]"), std::string::npos);
    EXPECT_NE(saved.find("/NeedAppearances"), std::string::npos);
    EXPECT_EQ(Count(saved, "/V /b"), 1);
    EXPECT_EQ(Count(saved, "/AS /b"), 1);
}

// A check box whose border style is the solid one, "/S /S", and whose /DA names no font: the
// saved widget keeps its kind, name and state, and its border dictionary is closed once.
TEST_F(AnnotationSave, SolidBorderStyleKeepsTheWidgetWhole) {
    Open(doc, File("[5 0 R 6 0 R]",
                   {"<< /Type /Annot /Subtype /Widget /T (chk) /F 4 /BS << /Type /Border /W 1 /S /S >> "
                    "/DA (/ 12 Tf 0 g) /Ff 0 /FT /Btn /V /Off /DV /Off /AS /Off /AP << /N << /Yes 7 0 R /Off 7 0 R >> >> "
                    "/MK << /BC [0 0 0] /CA (4) >> /Rect [60 670 72 682] >>",
                    "<< /Type /Annot /Subtype /Polygon /BE << /S /S >> /BS << /S /S /W 4 >> /Vertices [10 10 50 10 30 40] "
                    "/Rect [10 10 50 40] >>",
                    StreamObj("0 g")},
                   "<< /Fields [5 0 R] >>"));
    const std::string saved = SaveAndReopen();
    EXPECT_NE(saved.find("/BS<</W 1 /S /S >>"), std::string::npos);
    EXPECT_NE(saved.find("/BS<</W 4 /S /S >>"), std::string::npos);
    ASSERT_EQ(back.pages[0].comments.count, 2u);
    const TComment& box = back.pages[0].comments[0];
    EXPECT_EQ(box.caption, u"chk");
    EXPECT_EQ(box.texts->formtype, u"/Btn");
    EXPECT_EQ(box.style, u"/S");
    EXPECT_EQ(box.checkedstate, u"/Yes");
    EXPECT_EQ(back.pages[0].comments[1].texts->bes, u"/S");
}

// /MK colours keep the file's numbers and colour space while the record's colour is the one read
// (a byte per channel would round 0.3 to 0.3019...); a changed colour is written from the record.
// A note whose rectangle has no area keeps it.
TEST_F(AnnotationSave, LoadedMkColoursAndEmptyRectanglesAsRead) {
    Open(doc, File("[5 0 R 6 0 R 7 0 R]",
                   {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /MK << /BC [0.3 0.55 0.8] /BG [0.95] >> "
                    "/Rect [10 10 110 30] >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /MK << /BC [0 0 0 1] /BG [1 1 0.3] >> "
                    "/Rect [10 40 110 60] >>",
                    "<< /Type /Annot /Subtype /Text /Contents (note) /Rect [50 50 50 50] >>"},
                   "<< /Fields [5 0 R 6 0 R] >>"));
    ASSERT_EQ(doc.pages[0].comments.count, 3u);
    doc.pages[0].comments[1].bgcolor = 0x0000FF;  // red, as the colour box sets it
    const std::string saved = SaveAndReopen();
    EXPECT_NE(saved.find("/BC [ 0.3 0.55 0.8 ]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("/BG [ 0.95 ]"), std::string::npos);
    EXPECT_NE(saved.find("/BC [ 0 0 0 1 ]"), std::string::npos);
    EXPECT_NE(saved.find("/BG [ 1 0 0 ]"), std::string::npos);
    EXPECT_EQ(saved.find("/BG [ 1 1 0.3 ]"), std::string::npos);
    EXPECT_NE(saved.find("/Rect [ 50 50 50 50 ]"), std::string::npos);
    ASSERT_EQ(back.pages[0].comments.count, 3u);
    EXPECT_EQ(back.pages[0].comments[0].bccolor, doc.pages[0].comments[0].bccolor);
}

// Radio widgets that a group's /Kids lists without a /Parent belong to that group, whatever /T
// and /V they carry themselves: the save keeps one field named as the group, with its value, and
// writes the widgets as its kids.
TEST_F(AnnotationSave, KidsWithoutParentBelongToTheirGroup) {
    Open(doc, File("[6 0 R 7 0 R]",
                   {"<< /FT /Btn /Ff 49152 /T (Group1) /V /b /Kids [6 0 R 7 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 49152 /T (Group1) /V /b /AS /b /Rect [0 40 9 49] "
                    "/AP << /N << /b 8 0 R /Off 8 0 R >> >> >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 49152 /T (Group1) /V /Off /AS /a /Rect [0 30 9 39] "
                    "/AP << /N << /a 8 0 R /Off 8 0 R >> >> >>",
                    StreamObj("0 g")},
                   "<< /Fields [5 0 R] >>"));
    const std::string saved = SaveAndReopen();
    std::vector<std::u16string> names;
    int kids = 0;
    for (const TComment& c : back.pages[0].comments) {
        if (c.captionsetted) names.push_back(c.caption);
        kids += c.kind == kAnnotWidget && c.parentsetted;
    }
    EXPECT_EQ(names, std::vector<std::u16string>{u"Group1"}) << saved;
    EXPECT_EQ(kids, 2);
    EXPECT_EQ(Count(saved, "/T "), 1) << saved;
    EXPECT_EQ(Count(saved, "/V /b"), 1);
    EXPECT_EQ(Count(saved, "/Parent 5 0 R"), 2);
}

// A radio kid that the file names apart from its group is a field of its own under the group:
// the save keeps its name, so its full name stays "r1.choice1"; the unnamed kid stays nameless.
TEST_F(AnnotationSave, RadioKidsNamedApartFromTheirGroupKeepTheirNames) {
    Open(doc, File("[6 0 R 7 0 R]",
                   {"<< /FT /Btn /Ff 49152 /T (r1) /V /1 /Kids [6 0 R 7 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /T (choice1) /AS /1 /Rect [0 40 9 49] "
                    "/AP << /N << /1 8 0 R /Off 8 0 R >> >> >>",
                    "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /AS /Off /Rect [0 30 9 39] "
                    "/AP << /N << /2 8 0 R /Off 8 0 R >> >> >>",
                    StreamObj("0 g")},
                   "<< /Fields [5 0 R] >>"));
    const std::string saved = SaveAndReopen();
    std::vector<std::u16string> names;
    for (const TComment& c : back.pages[0].comments) {
        if (c.captionsetted) names.push_back(c.caption);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"choice1", u"r1"})) << saved;
    EXPECT_EQ(Count(saved, "/T "), 2) << saved;
    EXPECT_EQ(Count(saved, "/V /1"), 1) << saved;
}

// A value that is no text (a signature's dictionary by reference) is written back as that
// reference, not as the text of its first token.
TEST_F(AnnotationSave, ASignatureKeepsItsSignatureDictionary) {
    Open(doc, File("[5 0 R]",
                   {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /V 6 0 R /Rect [50 50 250 100] >>",
                    "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 10 20 30] /Contents <0102> >>"},
                   "<< /Fields [5 0 R] /SigFlags 3 >>"));
    const std::string saved = SaveAndReopen();
    EXPECT_NE(saved.find("/V 6 0 R"), std::string::npos);
    EXPECT_NE(saved.find("/ByteRange"), std::string::npos);
    EXPECT_EQ(saved.find("/V (<<)"), std::string::npos);
    EXPECT_EQ(saved.find("/V <feff003c003c>"), std::string::npos);
}

// A check box with a name of its own under a plain parent node is a field: its value stays on it.
// A nameless kid of a check-box field leaves the value to its parent.
TEST_F(AnnotationSave, NamedCheckBoxesUnderANodeKeepTheirValue) {
    Open(doc, File("[6 0 R 8 0 R]",
                   {"<< /T (page) /Kids [6 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Btn /T (c1) /Parent 5 0 R /V /Yes /AS /Yes "
                    "/AP << /N << /Yes 9 0 R /Off 9 0 R >> >> /Rect [0 0 10 10] >>",
                    "<< /FT /Btn /T (c2) /Kids [8 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /AS /On /AP << /N << /On 9 0 R /Off 9 0 R >> >> "
                    "/Rect [0 20 10 30] >>",
                    StreamObj("0 g")},
                   "<< /Fields [5 0 R 7 0 R] >>"));
    const std::string saved = SaveAndReopen();
    EXPECT_EQ(Count(saved, "/V /Yes"), 1) << saved;
    EXPECT_EQ(Count(saved, "/V /On"), 1) << "on the parent c2 only";
    EXPECT_EQ(Count(saved, "/AS /Yes"), 1);
}

// Buttons whose appearances are missing keep their state, and a nameless node inside a radio
// group does not hide the group's value under a value of its own.
TEST_F(AnnotationSave, ButtonsWithoutAppearancesAndNamelessNodesKeepTheGroupValue) {
    Open(doc, File("[5 0 R 7 0 R 9 0 R]",
                   {"<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /V /Yes /AS /Yes /Rect [0 0 10 10] >>",
                    "<< /FT /Btn /Ff 49152 /T (r1) /V /1 /Kids [7 0 R 8 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /AS /1 /Rect [0 20 10 30] >>",
                    "<< /FT /Btn /Parent 6 0 R /Kids [9 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /Parent 8 0 R /AS /Off /AP << /N << /2 10 0 R /Off 10 0 R >> >> "
                    "/Rect [0 40 10 50] >>",
                    StreamObj("0 g")},
                   "<< /Fields [5 0 R 6 0 R] >>"));
    const std::string saved = SaveAndReopen();
    EXPECT_EQ(Count(saved, "/V /Yes"), 1) << saved;
    EXPECT_EQ(Count(saved, "/V /1"), 1) << "on r1 only";
    EXPECT_EQ(Count(saved, "/V /Off"), 0) << "nothing is switched off";
    EXPECT_EQ(Count(saved, "/AS /1"), 1);
}

// Entries a field keeps as the file has them are written back byte for byte, also bytes above
// 127 in a text string: the parent's tooltip (kept among its entries) and a widget's /NM (kept
// among the entries no field reads).
TEST_F(AnnotationSave, EntriesKeptAsReadKeepTheirBytes) {
    Open(doc, File("[6 0 R]",
                   {"<< /FT /Tx /T (group) /TU (Caf\xe9 \x80\xff) /Kids [6 0 R] >>",
                    "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /T (a) /NM (n\xe9) /Rect [0 0 90 20] >>"},
                   "<< /Fields [5 0 R] >>"));
    const std::string saved = SaveAndReopen();
    EXPECT_EQ(Count(saved, "(Caf\xe9 \x80\xff)"), 1) << saved;
    EXPECT_EQ(Count(saved, "(n\xe9)"), 1);
}

// What a save of unchanged marks must not lose: the quadrilaterals of a squiggly line and of a
// link, a caret's appearance, the level of a level line, and no colour where none was given.
TEST_F(AnnotationSave, MarksKeepTheirShape) {
    Open(doc, File("[5 0 R 6 0 R 7 0 R 8 0 R]",
                   {"<< /Type /Annot /Subtype /Squiggly /QuadPoints [70 745 193 745 70 736 193 736] /Rect [70 736 193 745] >>",
                    "<< /Type /Annot /Subtype /Link /QuadPoints [10 20 50 20 10 10 50 10] /Rect [10 10 50 20] /Border [0 0 0] >>",
                    "<< /Type /Annot /Subtype /Caret /AP << /N 9 0 R >> /Rect [100 100 120 124] >>",
                    "<< /Type /Annot /Subtype /Line /L [24 572 594 572] /Rect [0 0 0 0] /C [1 0 0] >>",
                    StreamObj("0 0 1 rg 0 0 m 10 24 l 20 0 l f")}));
    const std::string saved = SaveAndReopen();
    EXPECT_NE(saved.find("/QuadPoints [ 70 745 193 745 70 736 193 736 ]"), std::string::npos) << saved;
    EXPECT_EQ(Count(saved, "/QuadPoints ["), 2) << "the squiggly line's and the link's";
    EXPECT_NE(saved.find("/L [ 24 572 594 572 ]"), std::string::npos);
    EXPECT_EQ(Count(saved, "/C ["), 1) << "only the line's red";
    ASSERT_EQ(back.pages[0].comments.count, 4u);
    EXPECT_EQ(back.pages[0].comments[0].quads.count, 1u);
    EXPECT_EQ(back.pages[0].comments[1].quads.count, 1u);
    EXPECT_EQ(back.pages[0].comments[2].apps.count, 1u) << "the caret keeps its appearance";
}

// Loaded free text keeps its border: none written where the file gave none (viewers then draw the
// default border), and the file's own /Border otherwise.
TEST_F(AnnotationSave, FreeTextKeepsItsBorder) {
    Open(doc, File("[5 0 R 6 0 R]", {"<< /Type /Annot /Subtype /FreeText /Rect [10 10 200 60] /DA (/Helv 20 Tf 1 0 0 rg) >>",
                                     "<< /Type /Annot /Subtype /FreeText /Rect [10 100 200 160] /Border [0 0 3] "
                                     "/DA (/Helv 20 Tf 0 g) >>"}));
    const std::string saved = SaveAndReopen();
    EXPECT_EQ(Count(saved, "/Border"), 1) << saved;
    EXPECT_TRUE(std::regex_search(saved, std::regex(R"(/Border\s*\[\s*0\s+0\s+3\s*\])"))) << saved;
}

// A field's own left alignment (/Q 0) under a form that centres (/Q 1) stays its own; a field
// without /Q keeps inheriting.
TEST_F(AnnotationSave, AnExplicitLeftAlignmentIsKept) {
    Open(doc, File("[5 0 R 6 0 R]",
                   {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (own) /Q 0 /V (a) /Rect [0 0 100 20] >>",
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (inherited) /V (b) /Rect [0 30 100 50] >>"},
                   "<< /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) /Q 1 >>"));
    const std::string saved = SaveAndReopen();
    EXPECT_EQ(Count(saved, "/Q 0"), 1) << saved;
    EXPECT_EQ(Count(saved, "/Q 1"), 1) << "the form's own";
    ASSERT_EQ(back.pages[0].comments.count, 2u);
    EXPECT_EQ(back.pages[0].comments[0].quadding, 0);
}

TEST_F(AnnotationSave, ChoicesAndLinks) {
    Open(doc, File("[5 0 R 6 0 R]",
                   {"<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (fruit) /V (e2) /Opt [[(e1)(Apple)][(e2)(Pear)]] "
                    "/Rect [0 0 100 20] >>",
                    "<< /Type /Annot /Subtype /Link /Rect [0 100 50 120] /Border [0 0 0] >>"}));
    TComment& link = doc.pages[0].comments[1];
    link.linkmode = 1;
    link.linkpage = 2;
    link.linkxp = 0;
    link.linkyp = 100;
    // A field read without an appearance keeps having none until its value changes.
    std::string unchanged;
    ASSERT_TRUE(SavePDFToMemory(doc, unchanged));
    EXPECT_EQ(unchanged.find("(Pear) Tj"), std::string::npos);
    doc.pages[0].comments[0].comchanged = true;
    const std::string saved = SaveAndReopen();
    EXPECT_NE(saved.find("/Dest [ 4 0 R /XYZ 0 742 null ]"), std::string::npos);
    EXPECT_NE(saved.find("/Opt [[("), std::string::npos);
    const TComment& box = back.pages[0].comments[0];
    ASSERT_EQ(ListsOf(box).opts.count, 2u);
    EXPECT_EQ(ListsOf(box).opts[1].text, u"Pear");
    EXPECT_EQ(box.text, u"e2");
    // The changed combo box had no appearance: it shows its display text now (one stream for /N, /D, /R).
    ASSERT_EQ(box.apps.count, 3u);
    const std::string stream(box.apps[0].stream.begin(), box.apps[0].stream.end());
    EXPECT_NE(stream.find("(Pear) Tj"), std::string::npos);
}

TEST_F(AnnotationSave, NewAnnotationsAndParentsAreNumberedOnce) {
    Open(doc, File("[]", {}));
    TDynaArray<TComment>& coms = doc.pages[0].comments;
    TComment* parent = AddNewComment(coms);
    parent->kind = kAnnotNone;
    parent->flex = 11;
    parent->texts.Edit().formtype = u"/Tx";
    parent->caption = u"shared";
    parent->captionsetted = true;
    parent->text = u"both";
    parent->textsetted = true;
    for (int i = 0; i < 2; ++i) {
        TComment* w = AddNewComment(coms);
        w->kind = kAnnotWidget;
        w->flex = 20 + i;
        w->parentsetted = w->parentflex = true;
        w->linkflex = 11;
        w->x1 = 1, w->x2 = 2, w->y1 = 1 + i, w->y2 = 1.3f + i;
        TComKid* k = EditLists(coms[0]).ckids.Add();
        k->flex = 20 + i;
        k->byflex = true;
    }
    const std::string saved = SaveAndReopen();
    EXPECT_EQ(Count(saved, "/Kids [ "), 2);  // the page tree and the one parent
    ASSERT_EQ(back.pages[0].comments.count, 3u);
    EXPECT_EQ(back.pages[0].comments[2].kind, kAnnotNone);
    EXPECT_EQ(back.pages[0].comments[2].text, u"both");
    EXPECT_EQ(back.pages[0].comments[0].apps.count, 3u);
}

}  // namespace
}  // namespace halvora::testing
