// Small PDF files built for the editing tests, and an opened document to edit them in. Every page
// has the same resources: the font /F1 (Helvetica), the 2 x 2 RGB picture /Im1 and the graphics
// state /GS1 (stroke opacity 0.5).
#pragma once

#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace halvora::testing {

// A complete PDF file with one page per content text; with shared set every page uses the first
// content stream. Pages are 200 x 200 points.
std::string BuildPdf(const std::vector<std::string>& contents, bool shared = false);

// An opened document in a scratch folder.
class EditFixture {
public:
    explicit EditFixture(const std::vector<std::string>& contents, bool shared = false);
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

std::string Sha256Hex(std::span<const uint8_t> data);

}  // namespace halvora::testing
