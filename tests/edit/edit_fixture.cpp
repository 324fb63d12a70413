/*
 * Puts a small PDF into a scratch folder, opens it as a document and interprets page 1, so that a
 * test starts with filled records. Both ways of making a fixture end in Open, and showing another
 * page interprets that page again. The readers take their answers from the document's current
 * records and page content, so they reflect edits made through doc(). Page numbers count from 1
 * here, while the page list counts from 0. Failing to open or save throws, which ends the test at
 * once.
 */
#include "edit_fixture.h"
#include "edit/pdf_builder.h"

#include "pdf/content/content_splice.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace halvora::testing {

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The position is stored before the advance is added, so the first glyph starts at the record's
// own xp. With width 6, extra 2, scaling 50 and a matrix factor of 1, the next glyph starts 4
// further on.
std::vector<std::pair<char16_t, float>> GlyphXs(const DocumentState& doc, int32_t page) {
    std::vector<std::pair<char16_t, float>> xs;
    for (const ttext& t : doc.texte) {
        if (t.page != page || t.objtyp != kObjText || !t.textobj) continue;
        const ttextobj& o = *t.textobj;
        double ax = 0;
        for (size_t i = 0; i < o.codetext.size() && i < o.wids.size(); ++i) {
            xs.emplace_back(o.codetext[i], static_cast<float>(t.xp + ax));
            ax += (o.wids[i] + o.adds[i]) * o.hscaling / 100 * o.matrix2[0];
        }
    }
    return xs;
}

EditFixture::EditFixture(const std::vector<std::string>& contents, bool shared, bool bare, const std::string& font,
                         bool inlinefont) {
    const auto file = scratch_.path() / "in.pdf";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before Open reads them. An empty font argument selects kHelvetica.
    std::ofstream(file, std::ios::binary) << (font.empty() ? BuildPdf(contents, shared, bare, kHelvetica, inlinefont)
                                                           : BuildPdf(contents, shared, bare, font, inlinefont));
    Open(file);
}

std::unique_ptr<EditFixture> EditFixture::FromPdf(const std::string& pdf) {
    // The default constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<EditFixture> f(new EditFixture());
    const auto file = f->scratch_.path() / "in.pdf";
    std::ofstream(file, std::ios::binary) << pdf;
    f->Open(file);
    return f;
}

void EditFixture::Open(const std::filesystem::path& file) {
    doc_ = std::make_unique<DocumentState>(hs_.services());
    if (!openthePDFnow(*doc_, file.string())) throw std::runtime_error("cannot open " + file.string());
    ShowPage(1);
}

void EditFixture::ShowPage(int32_t n) {
    doc_->view.pageed = n;
    InterpretPageAgain(*doc_, n - 1);
}

std::string EditFixture::Content(int32_t n) {
    // The lower bound is tested first, so the cast to unsigned never sees a negative number.
    if (n < 1 || static_cast<uint32_t>(n) > doc_->pages.count) throw std::out_of_range("no such page");
    TPageRec& page = doc_->pages[static_cast<size_t>(n - 1)];
    LoadPageContent(*doc_, page);
    const auto bytes = PageContent(page);
    return {bytes.begin(), bytes.end()};
}

// The pointers lead into the document's own records; fetch them again after an edit or another
// ShowPage.
std::vector<const ttext*> EditFixture::Drawables(int32_t n) {
    std::vector<const ttext*> out;
    for (const ttext& t : doc_->texte) {
        if (t.page != n || IsStateMarker(t) || t.objtyp == kObjBeginText || t.objtyp == kObjEndText) continue;
        if (t.objtyp == kObjText && (!t.textobj || t.textobj->disptext.empty())) continue;
        out.push_back(&t);
    }
    return out;
}

std::unique_ptr<EditFixture> EditFixture::SaveAndReopen(const std::string& name, int32_t n) {
    const auto file = scratch_.path() / name;
    if (SavePDFNEW(*doc_, file.string()) != 1) throw std::runtime_error("cannot save " + file.string());
    // The reopened fixture has its own document and services, so nothing held in memory here can
    // hide what the save left out.
    std::unique_ptr<EditFixture> reopened(new EditFixture());
    reopened->Open(file);
    reopened->ShowPage(n);
    return reopened;
}

}  // namespace halvora::testing
