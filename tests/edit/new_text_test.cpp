// New text and page-number text as content bytes, font names, and the record of a new font.
#include "edit/text/font_list.h"
#include "edit/text/new_font.h"
#include "edit/objects/view_geometry.h"
#include "edit/text/new_text.h"
#include "edit_fixture.h"
#include "pdf/content/font_record.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// Runs text and font edits on small documents held by EditFixture, then compares the page content
// or the font records they leave. Values makes the default font in the document it is given, so
// the font number it stores is valid only for that same fixture. The values then go through
// AddNewText, AddNewTextAUTO or AddTextClick, and the result is read back with Content().
// AddTextClick also keeps a state between calls and asks a callback in place of a dialog. The font
// tests skip the page and look at doc.fontrecords.
NewTextValues Values(EditFixture& f, const std::u16string& text, float size, float angle) {
    NewTextValues v;
    v.text = text;
    v.fontnr = AddNewFontNow(f.doc());
    v.size = size;
    v.angle = angle;
    return v;
}

TEST(NewText, HelloAtNinetyDegreesInFront) {
    EditFixture f({"0 0 m 1 1 l S"});
    ASSERT_TRUE(AddNewText(f.doc(), 100, 700, 0, Values(f, u"Hello", 12, 90)));
    // The old content is enclosed in q and Q so that its colours and matrix cannot reach the new
    // text, which follows Q and is therefore painted on top. The font is set at size 1 and the
    // matrix carries the size: at 90 degrees the cosine is 0 and the sine 1, so size 12 gives 0 12
    // -12 0, followed by the point 100 700.
    EXPECT_EQ(f.Content(), "\rq\r\n0 0 m 1 1 l S\n\rQ\r\n1 0 0 1 0 0 cm\r\n1 w\r\n0 0 0 rg\r\n0 0 0 RG\r\n/ExtG0 gs\r\n"
                           "BT\r\n0 Tr\r\n/Arial 1 Tf\r\n0.00 12.00 -12.00 0.00 100.00 700.00 Tm\r\n"
                           "[0.00(Hello)] TJ\r\nET\r\n");
}

TEST(NewText, LinesSpacingBackAndRightToLeft) {
    EditFixture f({"0 0 m 1 1 l S"});
    NewTextValues v = Values(f, u"a\nb\nc", 10, 0);
    // The line step is the spacing times the size: 1.5 x 10 = 15, so the baselines lie at 100, 85
    // and 70.
    v.linespace = 1.5f;
    v.inback = true;
    ASSERT_TRUE(AddNewText(f.doc(), 50, 100, 0, v));
    const std::string c = f.Content();
    // Behind everything: the lines from the last to the first, 15 apart.
    const size_t a = c.find("50.00 100.00 Tm\r\n[0.00(a)] TJ"), b = c.find("50.00 85.00 Tm\r\n[0.00(b)] TJ"),
                 last = c.find("50.00 70.00 Tm\r\n[0.00(c)] TJ");
    // Only the first line is tested for npos. npos is the largest size_t, so the two order checks
    // below also fail when b or c was not found.
    ASSERT_NE(a, std::string::npos) << c;
    EXPECT_LT(last, b);
    EXPECT_LT(b, a);
    // For text at the back the q and Q enclose the new block, and the old content follows it
    // unchanged.
    EXPECT_TRUE(c.starts_with("\rq\r\n1 0 0 1 0 0 cm\r\n"));
    EXPECT_TRUE(c.ends_with("ET\r\n\rQ\r\n0 0 m 1 1 l S\n"));

    EditFixture g({""});
    NewTextValues r = Values(g, u"ab(c\\", 12, 0);
    r.righttoleft = true;
    ASSERT_TRUE(AddNewText(g.doc(), 10, 10, 2, r));
    EXPECT_NE(g.Content().find("[1000.00(\\\\c\\(ba)] TJ"), std::string::npos) << g.Content();
}

TEST(NewText, PageNumberForms) {
    EditFixture f({"0 0 m 1 1 l S"});
    NewTextValues v = Values(f, u"", 10, 0);
    ASSERT_TRUE(AddNewTextAUTO(f.doc(), 300, 30, v));
    // With an empty text the block still sets colour and font, but holds neither a Tm nor a
    // string.
    EXPECT_EQ(f.Content(), "\rq\r\n0 0 m 1 1 l S\n\rQ\r\n1 0 0 1 0 0 cm\r\n0 0 0 rg\r\nBT\r\n/Arial 1 Tf\r\nET\r\n");
    v.text = u"Page 2";
    ASSERT_TRUE(AddNewTextAUTO(f.doc(), 300, 30, v));
    // The first block is still on the page, so the new one is searched for instead of comparing
    // the whole content.
    EXPECT_NE(f.Content().find("10.00 0.00 0.00 10.00 300.00 30.00 Tm\r\n(Page 2) Tj\r\nET\r\n"), std::string::npos)
        << f.Content();
}

TEST(NewText, AddTextClickFontBoxAndPlace) {
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hi) Tj ET"});
    DocumentState& doc = f.doc();
    // Made before the click so that it is already in the list the dialog is offered.
    const int32_t arial = AddNewFontNow(doc);
    AddTextDialogState state;
    std::vector<AddTextDialogSetup> shown;
    const auto answer = [&](int32_t item, bool previewed) {
        // item and previewed are captured by value because they are parameters of answer and are
        // gone when the returned callback runs; shown and doc outlive it and can be references.
        return [&, item, previewed](const AddTextDialogSetup& s, bool&) {
            shown.push_back(s);
            AddTextAnswer a;
            a.values.text = u"Added";
            a.values.size = 10;
            a.values.fontnr = s.items[0].fontnr;
            a.item = item;
            // The dialog's preview adds the text as it stands.
            if (previewed) AddNewText(doc, 50, 60, 0, a.values);
            a.previewed = previewed;
            return std::optional<AddTextAnswer>(a);
        };
    };
    // The page's /F1 and the program's font; the first time the last item is chosen.
    const ViewGeometry v = PageViewOf(doc, 1);
    ASSERT_TRUE(AddTextClick(doc, state, ViewX(v, 54), ViewY(v, 60), answer(0, false)));
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_GE(shown[0].items.size(), 2u);
    EXPECT_EQ(shown[0].items[0].Text(), u"/F1 (/Helvetica)");
    EXPECT_EQ(shown[0].items.back().fontnr, arial);
    EXPECT_EQ(shown[0].selected, static_cast<int32_t>(shown[0].items.size()) - 1);
    // Written in the chosen item's font, at the clicked point (54 and 60 points are whole pixels).
    EXPECT_NE(f.Content().find("/F1 1 Tf"), std::string::npos) << f.Content();
    EXPECT_NE(f.Content().find(" 54.00 60.00 Tm"), std::string::npos) << f.Content();
    // The next time the item chosen before is selected; a preview is undone before adding.
    ASSERT_TRUE(AddTextClick(doc, state, ViewX(v, 54), ViewY(v, 60), answer(0, false)));
    // state carries the choice from one click to the next: the first answer gave item 0, which now
    // replaces the last item as the selected one.
    EXPECT_EQ(shown[1].selected, 0);
    const auto added = [&] {
        const std::string c = f.Content();
        int32_t k = 0;
        for (size_t at = c.find("(Added)"); at != std::string::npos; at = c.find("(Added)", at + 1)) ++k;
        return k;
    };
    EXPECT_EQ(added(), 2);
    ASSERT_TRUE(AddTextClick(doc, state, ViewX(v, 54), ViewY(v, 60), answer(0, true)));
    // Two texts were there, the preview made a third and the real one a fourth; three are left
    // only if the preview was taken back.
    EXPECT_EQ(added(), 3);
    // Cancel adds nothing and takes a preview away.
    const std::string thrice = f.Content();
    // A cancelled dialog returns no answer that could carry the preview flag, so the flag goes
    // back through the bool reference.
    EXPECT_FALSE(AddTextClick(doc, state, 0, 0, [&](const AddTextDialogSetup& s, bool& previewed) {
        NewTextValues p;
        p.text = u"Preview";
        p.fontnr = s.items[0].fontnr;
        previewed = AddNewText(doc, 50, 60, 0, p);
        return std::optional<AddTextAnswer>();
    }));
    EXPECT_EQ(f.Content(), thrice);
}

TEST(NewText, AddTextOffersAnInstalledCompleteFontFirst) {
    // The file's fonts may be subsets: the first new text is offered the program's own font.
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hi) Tj ET"});
    DocumentState& doc = f.doc();
    AddTextDialogState state;
    AddTextDialogSetup shown;
    const ViewGeometry v = PageViewOf(doc, 1);
    // The callback only records what it is offered and cancels. This test makes no font itself, so
    // the /Arial record read below comes from the click and stays after the cancel.
    EXPECT_FALSE(AddTextClick(doc, state, ViewX(v, 54), ViewY(v, 60), [&](const AddTextDialogSetup& s, bool&) {
        shown = s;
        return std::optional<AddTextAnswer>();
    }));
    ASSERT_GE(shown.selected, 0);
    ASSERT_LT(static_cast<size_t>(shown.selected), shown.items.size());
    const TPDFFont& chosen = doc.fontrecords.fonts[static_cast<uint32_t>(shown.items[static_cast<size_t>(shown.selected)].fontnr)];
    EXPECT_TRUE(chosen.newfont);
    EXPECT_EQ(chosen.resname, u"/Arial");

    // The box names fonts as people know them.
    struct Case {
        std::u16string basefont, resname, label;
    };
    for (const Case& c : {Case{u"/BFRJLG#2BCalibri", u"/ojaei195", u"Calibri (subset, /ojaei195)"},
                          Case{u"/Helvetica", u"/F1", u"Helvetica (/F1)"}, Case{u"/Times#20New#20Roman", u"/F2", u"Times New Roman (/F2)"},
                          Case{u"", u"/F3", u"/F3"}}) {
        // In a PDF name #2B is a plus sign and #20 a blank. Six letters and a plus mark a subset;
        // the label drops them and says "subset" instead. Without a base font only the resource
        // name is left.
        EXPECT_EQ((FontBoxItem{0, c.resname, c.basefont}.Label()), c.label);
    }
}

TEST(NewFont, NamesAndRecord) {
    struct Case {
        std::u16string face;
        bool bold, italic;
        std::string resname, basefont;
    };
    for (const Case& c : {Case{u"Times New Roman", false, false, "/TimesNewRoman", "/Times#20New#20Roman"},
                          Case{u"Times New Roman", true, true, "/TimesNewRoman", "/Times#20New#20Roman,BoldItalic"},
                          Case{u"A(b)#", false, true, "/A#28b#29#23", "/A#28b#29#23,Italic"},
                          Case{u"Grüß", true, false, "/Gr", "/Gr#FC#DF,Bold"}}) {
        // The resource name leaves out blanks and the letters ü and ß, while the base font name
        // writes them as hex bytes, #20, #FC and #DF. Style is added to the base font only, so the
        // regular and bold italic faces share one resource form.
        EXPECT_EQ(ResourceFormOfFace(c.face), c.resname);
        EXPECT_EQ(BaseFontFormOfFace(c.face, c.bold, c.italic), c.basefont);
    }
    EditFixture f({""});
    DocumentState& doc = f.doc();
    const int32_t a = AddNewFontNow(doc);
    EXPECT_EQ(AddNewFontNow(doc), a);  // the default font is made once
    NewFontChoice again;
    const TPDFFont& second = doc.fontrecords.fonts[static_cast<size_t>(AddNewFont(doc, again))];
    EXPECT_TRUE(second.resname.starts_with(u"/Arial"));
    EXPECT_GT(second.resname.size(), 6u);  // a digit makes the name unique
    const TPDFFont& arial = doc.fontrecords.fonts[static_cast<size_t>(a)];
    EXPECT_TRUE(arial.newfont && arial.tosave);
    EXPECT_FALSE(arial.fontdata.empty());
    // widths starts at firstchar, not at code 0, so the code has to be shifted before indexing.
    // The values are thousandths of the font size.
    EXPECT_NEAR(arial.widths[static_cast<size_t>('A' - arial.firstchar)], 667, 1);  // Liberation Sans
    const std::string tail(arial.fontdicttail.begin(), arial.fontdicttail.end());
    // The slash after the number keeps a longer value such as 320 from matching.
    EXPECT_NE(tail.find("/Flags 32/"), std::string::npos) << tail;
    EXPECT_NE(tail.find("/ItalicAngle 0>> "), std::string::npos) << tail;
    NewFontChoice uni;
    uni.unicode = true;
    uni.italic = true;
    const TPDFFont& u = doc.fontrecords.fonts[static_cast<size_t>(AddNewFont(doc, uni))];
    const std::string utail(u.fontdicttail.begin(), u.fontdicttail.end());
    EXPECT_EQ(utail.find("/Widths"), std::string::npos);
    EXPECT_NE(utail.find("/Flags 96/"), std::string::npos) << utail;  // Nonsymbolic and Italic, never Symbolic
    EXPECT_NE(utail.find("/ItalicAngle -12"), std::string::npos) << utail;  // degrees
    // The map holds two bytes for each of 65536 codes, 131072 in all. The entry of 'A' starts at
    // byte 130, and a value other than 0 means that it has a real glyph.
    ASSERT_EQ(u.cidtogiddata.size(), 131072u);
    EXPECT_NE(u.cidtogiddata[2 * 'A'] | u.cidtogiddata[2 * 'A' + 1], 0);
    // A Japanese Gothic face for the Japanese default.
    const TPDFFont& ja = doc.fontrecords.fonts[static_cast<size_t>(AddNewFontNow(doc, true))];
    EXPECT_EQ(ja.resname, u"/MSPGothic");
}

TEST(FontList, RowsAndFontsThatCannotBeDeleted) {
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hi) Tj ET"});
    DocumentState& doc = f.doc();
    NewFontChoice c;
    c.embed = true;
    const int32_t added = AddNewFont(doc, c);
    const std::vector<FontListRow> rows = FontListRows(doc);
    // There is one row per font record, and the number AddNewFont returned is used as the row
    // index too, so the rows have to keep the order of the records.
    ASSERT_EQ(rows.size(), doc.fontrecords.fonts.count);
    EXPECT_EQ(rows[0].resname, u"/F1");
    EXPECT_EQ(rows[0].kind, "Type1");
    EXPECT_FALSE(rows[0].embedded);
    const FontListRow& arial = rows[static_cast<size_t>(added)];
    EXPECT_EQ(arial.kind, "TrueType");
    EXPECT_TRUE(arial.embedded);
    EXPECT_GT(arial.kbytes, 100);
    // A font added since the opening: message 173, nothing changes.
    const std::string before = f.Content();
    EXPECT_FALSE(DeleteFont(doc, added));
    EXPECT_TRUE(f.services().messages.errorShown());
    EXPECT_EQ(f.Content(), before);
}

}  // namespace
}  // namespace halvora
