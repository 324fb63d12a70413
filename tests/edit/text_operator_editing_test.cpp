// Changing, replacing and deleting the strings of text runs, and the "Font" command.
#include "edit/text/text_operator_editing.h"
#include "edit_fixture.h"
#include "pdf/content/font_record.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// The tests here build a page from a content stream, run an edit on the loaded document and check
// the page's content, so kerning numbers, operators and spacing around the strings are covered as
// well as the strings. Answer plays the user's part in the dialog, and RunRange turns a drawn run
// into the byte range and font numbers that EditTextFromTo works on. Where a test needs special
// codes, it adds a font record and points the range at it, or gives the fixture a font dictionary.
// Ranges are byte positions, so they must come from the content as it stands before the edit.
const std::string kHead = "BT /F1 12 Tf 20 150 Td ";

// An empty optional stands for Cancel. The lambda keeps the raw pointer, so shown must outlive the
// returned dialogs; it receives the decoded text the edit offered.
TextDialogs Answer(std::optional<std::u16string> text, std::u16string* shown = nullptr) {
    TextDialogs d;
    d.changetext = [text, shown](const std::u16string& s) {
        if (shown) *shown = s;
        return text;
    };
    return d;
}

// The range of the page's first run, its operand to its operator.
TextEditArgs RunRange(EditFixture& f, const std::vector<const ttext*>& runs, size_t i = 0) {
    TextEditArgs a;
    a.gfrom = runs[i]->streampos;
    a.gtoo = runs[i]->streamend;
    // One font for decoding the old text and encoding the new; a test that wants the text moved to
    // another font changes fontnr2 alone.
    a.fontnr = a.fontnr2 = runs[i]->fontnr;
    a.zusammen = true;
    (void)f;
    return a;
}

TEST(EditTextFromTo, OneTextWithMarksBetweenStrings) {
    struct Case {
        std::string operand;
        std::optional<std::u16string> edited;
        bool delit;
        std::string written;
    };
    // The answer is split at U+2194 and its pieces fill the strings in order, while the -20
    // between them stays. "Hithere" has no mark, so it goes whole into the first string and the
    // second is left empty.
    const std::vector<Case> cases = {
        {"[(Hel) -20 (lo)] TJ", u"Hi\u2194there", false, "[(Hi) -20 (there)] TJ"},
        {"[(Hel) -20 (lo)] TJ", u"Hithere", false, "[(Hithere) -20 ()] TJ"},
        {"[(Hel) -20 (lo)] TJ", u"a\u2194b\u2194c", false, "[(a) -20 (b)] TJ"},  // pieces beyond are dropped
        {"[(Hel) -20 (lo)] TJ", std::nullopt, false, "[(Hel) -20 (lo)] TJ"},  // Cancel
        {"[(Hel) -20 (lo)] TJ", u"x", true, "[() -20 ()] TJ"},
        {"<48656C6C6F> Tj", u"Hello", false, "(Hello) Tj"},
        {"(a\\)b) Tj", u"(c)", false, "(\\(c\\)) Tj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        EditFixture f({kHead + c.operand + " ET"});
        const auto runs = f.Drawables();
        ASSERT_EQ(runs.size(), 1u);
        TextEditArgs a = RunRange(f, runs);
        a.delit = c.delit;
        std::u16string shown;
        const TextEditResult r = EditTextFromTo(f.doc(), a, Answer(c.edited, &shown));
        // An answer equal to the old text still counts as written: "Hello" comes back from its hex
        // form as a literal string.
        EXPECT_EQ(r.written, c.edited.has_value() || c.delit);
        // The Cancel row expects the closing newline too, so it is no sign of an edit.
        EXPECT_EQ(f.Content(), kHead + c.written + " ET\n");
        if (c.operand.starts_with("[")) {
            EXPECT_EQ(r.decodedtext, u"Hel\u2194lo");
        }
    }
}

TEST(EditTextFromTo, DictionariesStayAndEmptyRangesReport59) {
    const std::string content = "/P <</MCID 0>> BDC " + kHead + "(Hi) Tj ET EMC";
    EditFixture f({content});
    TextEditArgs a;
    a.gfrom = 0;
    // gtoo is the last byte inside the range, hence size minus one. The range takes in the
    // dictionary, whose << must not be read as the start of a hex string.
    a.gtoo = static_cast<int32_t>(content.size()) - 1;
    a.fontnr = a.fontnr2 = f.Drawables()[0]->fontnr;
    a.zusammen = true;
    ASSERT_TRUE(EditTextFromTo(f.doc(), a, Answer(u"Ho")).written);
    EXPECT_EQ(f.Content(), "/P <</MCID 0>> BDC " + kHead + "(Ho) Tj ET EMC\n");
    // A range without strings: message 59, nothing written; with gettext only the text.
    a.gtoo = 10;
    // Bytes 0 to 10 are "/P <</MCID ", so the range stops inside the dictionary before any string.
    EXPECT_FALSE(EditTextFromTo(f.doc(), a, Answer(u"x")).written);
    EXPECT_TRUE(f.services().messages.errorShown());
}

TEST(EditTextFromTo, NewTextIsEncodedInTheTargetFont) {
    EditFixture f({kHead + "(Hi) Tj ET"});
    DocumentState& doc = f.doc();
    // A second font whose /Differences put H at 1.
    TPDFFont& other = doc.fontrecords.fonts[AddFontRecord(doc, u"/F9")];
    other.fontsubtype = 2;
    other.baseencoding = 2;
    other.unicodedefined[1] = true;
    other.unicodes[1] = u'H';
    const int32_t nr = static_cast<int32_t>(doc.fontrecords.fonts.count - 1);
    TextEditArgs a = RunRange(f, f.Drawables());
    a.fontnr2 = nr;
    // No dialog is supplied: the old text itself is encoded again. H becomes code 1 through the
    // new record, written \001, while i keeps its own byte.
    a.nochange = true;
    ASSERT_TRUE(EditTextFromTo(doc, a, {}).written);
    EXPECT_EQ(f.Content(), kHead + "(\\001i) Tj ET\n");
}

// Hex stays hex and literal stays literal with this composite font. In a literal each byte is
// escaped by itself, so "(" becomes \000 followed by \(.
TEST(EditTextFromToDes, TwoByteStringsKeepTheirForm) {
    struct Case {
        std::string operand;
        std::u16string edited;
        std::string written;
    };
    for (const Case& c : {Case{"<00480069> Tj", std::u16string{u'A', 0, u'B'}, "<004100000042> Tj"},
                          Case{"(\\000H\\000i) Tj", u"()", "(\\000\\(\\000\\)) Tj"}}) {
        SCOPED_TRACE(c.operand);
        EditFixture f({kHead + c.operand + " ET"});
        DocumentState& doc = f.doc();
        TPDFFont& cid = doc.fontrecords.fonts[AddFontRecord(doc, u"/C0")];
        cid.cidfont = true;
        cid.fontsubtype = 4;
        TextEditArgs a = RunRange(f, f.Drawables());
        // The content still selects /F1; only these numbers make the edit read the string with the
        // composite record.
        a.fontnr = a.fontnr2 = static_cast<int32_t>(doc.fontrecords.fonts.count - 1);
        std::u16string shown;
        std::u16string edited = c.edited;
        // The 0 in the table becomes U+FFFF, a character that is written as code 0000: A, U+FFFF,
        // B gives 0041 0000 0042.
        for (char16_t& ch : edited) ch = ch == 0 ? 0xFFFF : ch;
        ASSERT_TRUE(EditTextFromTo(doc, a, Answer(edited, &shown)).written);
        EXPECT_EQ(shown, u"Hi");
        EXPECT_EQ(f.Content(), kHead + c.written + " ET\n");
    }
}

// A composite font whose embedded CMap has only one-byte code space ranges: its codes are read
// one byte each and shown through its ToUnicode map, and new text is written back one byte a
// code (read in pairs, "\001\002" was one code 0x0102 that no map names).
TEST(EditTextFromToDes, OneByteCMapCodesAreReadAndWrittenOneByteEach) {
    for (const std::string operand : {"(\\001\\002) Tj", "<0102> Tj"}) {
        SCOPED_TRACE(operand);
        EditFixture f({kHead + operand + " ET"});
        DocumentState& doc = f.doc();
        TPDFFont& cid = doc.fontrecords.fonts[AddFontRecord(doc, u"/C0")];
        cid.cidfont = true;
        cid.fontsubtype = 4;
        cid.cmaponebyte = true;
        cid.hastounicode = true;
        // Codes 1 to 26 map to a to z, so "bca" is looked up backwards as 2, 3, 1.
        TToUnicodeRange* r = cid.unicoderanges.Add();
        r->fromcode = 1;
        r->tocode = 26;
        r->target = u'a';
        TextEditArgs a = RunRange(f, f.Drawables());
        a.fontnr = a.fontnr2 = static_cast<int32_t>(doc.fontrecords.fonts.count - 1);
        std::u16string shown;
        ASSERT_TRUE(EditTextFromTo(doc, a, Answer(u"bca", &shown)).written);
        EXPECT_EQ(shown, u"ab");
        EXPECT_EQ(f.Content(), kHead + (operand[0] == '<' ? "<020301>" : "(\\002\\003\\001)") + " Tj ET\n");
    }
}

TEST(EditTextsBtnClick, EveryStringOfThePageInTheGrid) {
    EditFixture f({"BT /F1 12 Tf 1 2 Td (a\\(b) Tj [(c) 5 <41>] TJ ET"});
    std::vector<std::u16string> shown;
    TextDialogs d;
    d.grid = [&](const std::vector<std::u16string>& rows) {
        shown = rows;
        // Two rows answer three strings: the third string is emptied, not left as A, and its hex
        // form becomes ().
        return std::optional<std::vector<std::u16string>>({u"x)", u"y"});
    };
    ASSERT_TRUE(EditTextsBtnClick(f.doc(), d));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"a(b", u"c", u"A"}));
    EXPECT_EQ(f.Content(), "BT /F1 12 Tf 1 2 Td (x\\)) Tj [(y) 5 ()] TJ ET\n");
}

TEST(EditTextFont, NewStateAroundTheRunAndOldMatrixAfterIt) {
    EditFixture f({kHead + "(Hi) Tj (there) Tj ET"});
    DocumentState& doc = f.doc();
    const ttext& run = *f.Drawables()[0];
    // A copy, because the edit changes the content the runs are read from.
    const TMatrixx next = f.Drawables()[1]->textobj->matrix2;
    FontDialogValues v;
    v.fontnr2 = run.fontnr;
    v.resname = "/F1";
    v.colour = 0x0000FF;  // red in the record's byte order
    // The scale goes into the text matrix, which gets 2 on its diagonal, while the Tf size stays
    // 12.
    v.sizepercent = 200;
    ASSERT_TRUE(EditTextFont(doc, run, v));
    const std::string c = f.Content();
    EXPECT_NE(c.find(" ET q BT 2.000000000000000000 0.000000000000000000 0.000000000000000000 2.000000000000000000 "
                     "20.000000000000000000 150.000000000000000000 Tm\r"),
              std::string::npos)
        << c;
    // Q brings back the old colour and font for the second run, but BT resets the text matrix, so
    // the old position has to be set again.
    EXPECT_NE(c.find("1 0 0 rg\r/F1 12.000000000000000000 Tf\r(Hi) Tj ET Q BT "), std::string::npos) << c;
    // The next run stays where it was.
    const auto runs = f.Drawables();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0]->textobj->matrix2[0], 2.0f, 1e-4f);
    // Scale and position are compared; the position includes the advance of "Hi" at its old size,
    // so a doubled advance would fail here.
    for (const size_t i : {0u, 3u, 4u, 5u}) EXPECT_NEAR(runs[1]->textobj->matrix2[i], next[i], 1e-3f);
}

TEST(EditTextFromTo, Type1FontWithDifferencesReadsAndWritesItsOwnCodes) {
    // A subset-like Type1 font: codes 1 and 2 are H and i; without a ToUnicode map.
    EditFixture f({kHead + "(\\001\\002) Tj ET"}, false, false,
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
                  "/BaseEncoding /WinAnsiEncoding /Differences [1 /H /i] >> >>");
    const auto runs = f.Drawables();
    ASSERT_EQ(runs.size(), 1u);
    std::u16string shown;
    TextEditArgs a = RunRange(f, runs);
    ASSERT_TRUE(EditTextFromTo(f.doc(), a, Answer(u"iHé", &shown)).written);
    EXPECT_EQ(shown, u"Hi");
    // i and H take codes 2 and 1 from /Differences; é is not listed there and falls back to
    // WinAnsi 0xE9, written as a raw byte, not an octal escape.
    EXPECT_EQ(f.Content(), kHead + "(\\002\\001\xE9) Tj ET\n");
}

}  // namespace
}  // namespace halvora
