#include "edit_fixture.h"

#include "edit/objects/content_splice.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"

#include <nettle/sha2.h>

#include <fstream>
#include <stdexcept>

namespace halvora::testing {

std::string BuildPdf(const std::vector<std::string>& contents, bool shared) {
    std::vector<std::string> objects;
    const size_t pages = contents.size();
    // 1 catalog, 2 pages, 3 font, 4 picture, 5 graphics state, then page and content pairs.
    std::string kids;
    for (size_t i = 0; i < pages; ++i) kids += std::to_string(6 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Length 12 >>\nstream\n" + pixels + "\nendstream");
    objects.push_back("<< /Type /ExtGState /CA 0.5 >>");
    for (size_t i = 0; i < pages; ++i) {
        const size_t content = shared ? 7 : 7 + 2 * i;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(content) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> "
                          "/ExtGState << /GS1 5 0 R >> >> >>");
        const std::string& c = contents[shared ? 0 : i];
        objects.push_back("<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

EditFixture::EditFixture(const std::vector<std::string>& contents, bool shared) {
    const auto file = scratch_.path() / "in.pdf";
    std::ofstream(file, std::ios::binary) << BuildPdf(contents, shared);
    Open(file);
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
    const auto bytes = PageContent(doc_->pages[static_cast<size_t>(n - 1)]);
    return {bytes.begin(), bytes.end()};
}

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
    std::unique_ptr<EditFixture> reopened(new EditFixture());
    reopened->Open(file);
    reopened->ShowPage(n);
    return reopened;
}

std::string Sha256Hex(std::span<const uint8_t> data) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    if (!data.empty()) sha256_update(&ctx, data.size(), data.data());
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

}  // namespace halvora::testing
