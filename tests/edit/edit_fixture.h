// An opened document to edit the small PDF files of pdf_builder.h in.
#pragma once

#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "platform/headless_services.h"
#include "tools/sha256_hex.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace halvora::testing {

// Runs a shell command, its output dropped; true when it exits 0.
bool Shell(const std::string& command);
// The bytes of a file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& file);
// Where each glyph of a page's text starts along x, by its code, in the order of the records.
std::vector<std::pair<char16_t, float>> GlyphXs(const DocumentState& doc, int32_t page = 1);

// An opened document in a scratch folder.
class EditFixture {
public:
    explicit EditFixture(const std::vector<std::string>& contents, bool shared = false, bool bare = false,
                         const std::string& font = {}, bool inlinefont = false);
    // A fixture opened from the bytes of a whole PDF file.
    static std::unique_ptr<EditFixture> FromPdf(const std::string& pdf);
    DocumentState& doc() { return *doc_; }
    HeadlessServices& services() { return hs_; }
    const std::filesystem::path& folder() const { return scratch_.path(); }

    // Makes page n current and interprets it (its base undo state).
    void ShowPage(int32_t n);
    // The content of page n as text.
    std::string Content(int32_t n = 1);
    // The records of page n that are not q or Q markers, text-begin or text-end.
    std::vector<const ttext*> Drawables(int32_t n = 1);
    // Saves to name in the folder, opens the saved file anew and interprets page n there.
    std::unique_ptr<EditFixture> SaveAndReopen(const std::string& name, int32_t n = 1);

private:
    EditFixture() = default;
    void Open(const std::filesystem::path& file);

    ScratchFolder scratch_;
    HeadlessServices hs_;
    std::unique_ptr<DocumentState> doc_;
};

}  // namespace halvora::testing
