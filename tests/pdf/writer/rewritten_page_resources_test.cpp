// A page whose content the save writes anew keeps every resource its new content uses (its own,
// and those of a form split into it under new names) and none it no longer uses; a page that
// shares the loaded resource dictionary and keeps its content keeps that dictionary whole.
#include "save_fixture.h"

#include "pdf/file/page_content.h"
#include "pdf/resources/resource_merging.h"

#include <tuple>

namespace halvora::testing {
namespace {

// The text of object `n` in a saved file, from its header to its "endobj".
std::string ObjectText(const std::string& saved, int n) {
    const std::string header = "\r" + std::to_string(n) + " 0 obj\r";
    const size_t at = saved.find(header);
    if (at == std::string::npos) return {};
    return saved.substr(at, saved.find("endobj", at) - at);
}

// Pages 3 and 4 each draw with /F1, /F2, the form /Fm0 (which paints /Im0 from its own
// resources) and /GS0; resources are given as `resources` (page 3) and `resources4` (page 4).
std::string TwoPageFile(const std::string& resources, const std::string& resources4) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R 4 0 R ] /Count 2 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /Resources " + resources + " >>");
    pdf.Obj(4, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /Resources " + resources4 + " >>");
    pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.Obj(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    pdf.Obj(7, StreamObj("q 10 0 0 10 0 0 cm /Im0 Do Q", " /Type /XObject /Subtype /Form /BBox [ 0 0 10 10 ] "
                                                         "/Resources << /XObject << /Im0 9 0 R /Im1 12 0 R >> >>"));
    pdf.Obj(8, "<< /Type /ExtGState /CA 0.5 >>");
    pdf.Obj(9, StreamObj(std::string(1, '\x80'), " /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                  "/BitsPerComponent 8 /ColorSpace /DeviceGray"));
    pdf.Obj(10, "<< /Font << /F1 5 0 R /F2 6 0 R >> /XObject << /Fm0 7 0 R >> /ExtGState << /GS0 8 0 R >> "
                "/ProcSet [ /PDF /Text ] >>");
    pdf.Obj(11, StreamObj("/GS0 gs BT /F1 12 Tf (a) Tj /F2 9 Tf (b) Tj ET /Fm0 Do"));
    pdf.Obj(12, StreamObj(std::string(1, '\x40'), " /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                   "/BitsPerComponent 8 /ColorSpace /DeviceGray"));
    return SaveFixture::Finish(pdf, 12);
}

class RewrittenPageResources : public SaveFixture {
protected:
    // The form's two pictures as the split gives them new names; only /Im0 is drawn.
    void SplitForm() {
        for (const auto& [oldname, newname, obj] : {std::tuple{u"/Im0", u"/qzmxa1", 9}, std::tuple{u"/Im1", u"/wvkrb2", 12}}) {
            TRessEntry* e = doc.merging.ress.Add();
            e->kind = kRessXObject;
            e->obj = obj;
            e->oldname = oldname;
            e->newname = newname;
            e->usedforsaving = true;
        }
    }
    void Rewrite(uint32_t page, const std::string& content) {
        doc.pages[page].content.assign(content.begin(), content.end());
        doc.pages[page].contentlen = static_cast<int32_t>(content.size());
        doc.saveinputs.contentchanged.insert(doc.pages[page].obj);
    }
};

TEST_F(RewrittenPageResources, KeepsWhatTheNewContentUsesAndNothingElse) {
    struct Case {
        const char* what;
        std::string resources;
    };
    const Case cases[] = {
        {"resource dictionary shared with the other page", "10 0 R"},
        {"inline dictionary with referenced kinds", "<< /Font << /F1 5 0 R /F2 6 0 R >> /XObject << /Fm0 7 0 R >> "
                                                   "/ExtGState << /GS0 8 0 R >> /ProcSet [ /PDF /Text ] >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(doc, TwoPageFile(c.resources, "10 0 R"));
        ASSERT_EQ(doc.pages.count, 2u);
        SplitForm();
        // The form is split into the content and /F2 and /GS0 are no longer drawn.
        Rewrite(0, "BT /F1 12 Tf (a) Tj ET q 10 0 0 10 0 0 cm /qzmxa1 Do Q");
        const std::string saved = SaveAndReopen();
        const std::string page = ObjectText(saved, 3);
        ASSERT_FALSE(page.empty());
        for (const char* kept : {"/F1 5 0 R", "/qzmxa1 9 0 R", "/ProcSet [ /PDF /Text ]"}) {
            EXPECT_NE(page.find(kept), std::string::npos) << kept << " missing in\n" << page;
        }
        for (const char* dropped : {"/F2", "/Fm0", "/GS0", "/wvkrb2", "10 0 R"}) {
            EXPECT_EQ(page.find(dropped), std::string::npos) << dropped << " kept in\n" << page;
        }
        // The other page keeps its content and the whole dictionary it shares.
        EXPECT_NE(ObjectText(saved, 4).find("/Resources 10 0 R"), std::string::npos);
        const std::string shared = ObjectText(saved, 10);
        for (const char* kept : {"/F2 6 0 R", "/Fm0 7 0 R", "/GS0 8 0 R"}) EXPECT_NE(shared.find(kept), std::string::npos) << kept;
        // A picture of the split form that no content draws is nowhere.
        EXPECT_EQ(saved.find("/wvkrb2"), std::string::npos);
        // The reopened page finds the font and the picture it draws.
        ASSERT_EQ(back.pages.count, 2u);
        ASSERT_TRUE(LoadPageContent(back, back.pages[0]));
        EXPECT_EQ(std::string(back.pages[0].content.begin(), back.pages[0].content.end()),
                  "BT /F1 12 Tf (a) Tj ET q 10 0 0 10 0 0 cm /qzmxa1 Do Q\n");
        doc.merging.ress.Clear();
        doc.saveinputs.contentchanged.clear();
    }
}

// A form without resources of its own paints with the page's: the page keeps them all, also the
// picture that only the form names.
TEST_F(RewrittenPageResources, AFormWithoutOwnResourcesKeepsThePagesResources) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R "
               "/Resources << /XObject << /Fm0 5 0 R /Im0 6 0 R >> /Font << /F1 7 0 R >> >> >>");
    pdf.Obj(4, StreamObj("/Fm0 Do BT /F1 12 Tf (a) Tj ET"));
    pdf.Obj(5, StreamObj("q 10 0 0 10 0 0 cm /Im0 Do Q", " /Type /XObject /Subtype /Form /BBox [ 0 0 10 10 ]"));
    pdf.Obj(6, StreamObj(std::string(1, '\x80'), " /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                  "/BitsPerComponent 8 /ColorSpace /DeviceGray"));
    pdf.Obj(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    Open(doc, Finish(pdf, 7));
    ASSERT_EQ(doc.pages.count, 1u);
    Rewrite(0, "q /Fm0 Do Q");
    const std::string page = ObjectText(SaveAndReopen(), 3);
    for (const char* kept : {"/Fm0 5 0 R", "/Im0 6 0 R", "/F1 7 0 R"}) {
        EXPECT_NE(page.find(kept), std::string::npos) << kept << " missing in\n" << page;
    }
}

// Readers look up a name that a form's or a Type3 glyph's own resources lack in the page's: a page
// that places such a form, or shows such a font, keeps the picture that only they name.
TEST_F(RewrittenPageResources, FormsAndType3GlyphsFindMissingNamesInThePages) {
    struct Case {
        const char* what;
        std::string content, drawer;
        bool font;
    };
    const Case cases[] = {
        {"a form whose resources lack the picture", "q /Fm0 Do Q",
         StreamObj("q 10 0 0 10 0 0 cm /Im0 Do Q", " /Type /XObject /Subtype /Form /BBox [ 0 0 10 10 ] "
                                                  "/Resources << /ProcSet [ /PDF ] >>"),
         false},
        {"a Type3 font without resources", "BT /Fm0 12 Tf (a) Tj ET",
         "<< /Type /Font /Subtype /Type3 /FontBBox [ 0 0 1 1 ] /FontMatrix [ 1 0 0 1 0 0 ] /FirstChar 97 /LastChar 97 "
         "/Widths [ 1 ] /Encoding << /Differences [ 97 /a ] >> /CharProcs << /a 8 0 R >> >>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassicPdf pdf;
        pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 100 100 ] >>");
        pdf.Obj(3, std::string("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << ") +
                       (c.font ? "/Font << /Fm0 5 0 R >> /XObject << /Im0 6 0 R >>" : "/XObject << /Fm0 5 0 R /Im0 6 0 R >>") +
                       " /ExtGState << /GS0 7 0 R >> >> >>");
        pdf.Obj(4, StreamObj(c.content));
        pdf.Obj(5, c.drawer);
        pdf.Obj(6, StreamObj(std::string(1, '\x80'), " /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                      "/BitsPerComponent 8 /ColorSpace /DeviceGray"));
        pdf.Obj(7, "<< /Type /ExtGState /CA 0.5 >>");
        pdf.Obj(8, StreamObj("1 0 0 0 1 1 d1 q 1 0 0 1 0 0 cm /Im0 Do Q"));
        Open(doc, Finish(pdf, 8));
        ASSERT_EQ(doc.pages.count, 1u);
        Rewrite(0, c.content + " ");
        const std::string page = ObjectText(SaveAndReopen(), 3);
        for (const char* kept : {"/Fm0 5 0 R", "/Im0 6 0 R"}) {
            EXPECT_NE(page.find(kept), std::string::npos) << kept << " missing in\n" << page;
        }
        doc.saveinputs.contentchanged.clear();
    }
}

// A name with #xx escapes is the same name written plainly: the page keeps the picture whichever
// form the content or the inherited dictionary gives it, and drops the one it does not draw.
TEST_F(RewrittenPageResources, EscapedNamesMatchTheirPlainForm) {
    const std::string picture = StreamObj(std::string(1, '\x80'), " /Type /XObject /Subtype /Image /Width 1 "
                                                                   "/Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray");
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 100 100 ] "
               "/Resources << /XObject << /#49m1 5 0 R /Im2 6 0 R /Im3 7 0 R >> >> >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    pdf.Obj(4, StreamObj("/Im1 Do /I#6d2 Do /Im3 Do"));
    pdf.Obj(5, picture);
    pdf.Obj(6, picture);
    pdf.Obj(7, picture);
    Open(doc, Finish(pdf, 7));
    ASSERT_EQ(doc.pages.count, 1u);
    Rewrite(0, "q /Im1 Do Q q /I#6d2 Do Q");
    const std::string page = ObjectText(SaveAndReopen(), 3);
    for (const char* kept : {"/#49m1 5 0 R", "/Im2 6 0 R"}) {
        EXPECT_NE(page.find(kept), std::string::npos) << kept << " missing in\n" << page;
    }
    EXPECT_EQ(page.find("/Im3"), std::string::npos) << page;
}

TEST_F(RewrittenPageResources, APageWithoutStreamOrResourcesGetsBoth) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Obj(4, StreamObj(std::string(1, '\x80'), " /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                  "/BitsPerComponent 8 /ColorSpace /DeviceGray"));
    Open(doc, Finish(pdf, 4));
    ASSERT_EQ(doc.pages.count, 1u);
    TRessEntry* e = doc.merging.ress.Add();
    e->kind = kRessXObject;
    e->obj = 4;
    e->oldname = u"/Im0";
    e->newname = u"/pqrst1";
    e->usedforsaving = true;
    const std::string content = "q 50 0 0 50 0 0 cm /pqrst1 Do Q";
    doc.pages[0].content.assign(content.begin(), content.end());
    doc.pages[0].contentlen = static_cast<int32_t>(content.size());
    doc.pages[0].contentchanged = true;
    const std::string saved = SaveAndReopen();
    ASSERT_EQ(back.pages.count, 1u);
    ASSERT_TRUE(LoadPageContent(back, back.pages[0]));
    EXPECT_EQ(std::string(back.pages[0].content.begin(), back.pages[0].content.end()), content + "\n");
    EXPECT_NE(ObjectText(saved, 3).find("/Resources << /XObject << /pqrst1 4 0 R >> >>"), std::string::npos)
        << ObjectText(saved, 3);
}

}  // namespace
}  // namespace halvora::testing
