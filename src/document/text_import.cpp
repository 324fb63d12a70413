/*
 * Turns a text file into pages: the bytes are read whole, decoded and split into lines, and the
 * lines are then written page by page. The index of the next line is shared between the page
 * writer and the import loop, so each page resumes where the last one stopped. The writer works on
 * the current page, so the loop makes every added page current before calling it.
 */
#include "document/text_import.h"

#include "document/page_insert.h"
#include "pdf/content/content_splice.h"
#include "edit/text/new_text.h"
#include "foundation/text_file_encoding.h"
#include "model/document_state.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace halvora {

namespace {

constexpr float kMargin = 54;

}  // namespace

std::optional<std::vector<std::u16string>> ReadTextFileLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching the end of the file does not set bad; only a real read error does, and that is kept
    // apart from an empty file.
    if (in.bad()) return std::nullopt;
    return SplitTextLines(DecodeTextFile(bytes));
}

bool WriteTextPage(DocumentState& doc, const std::vector<std::u16string>& lines, size_t& next, const ImportFont& font) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return false;
    const TPageBox& box = doc.pages[static_cast<size_t>(n - 1)].pagebox;
    const float top = std::max(box.y1, box.y2);
    NewTextValues v;
    v.fontnr = AddNewFont(doc, font.choice);
    v.size = std::fabs(font.size);
    v.angle = 0;
    v.linespace = 1;
    v.fillmode = 0;
    v.fillcolour = v.strokecolour = 0;
    v.inback = false;
    // The page is read once when it is full rather than after every line.
    const bool deferred = doc.objectedit.deferinterpretation;
    doc.objectedit.deferinterpretation = true;
    float offset = 0;
    bool full = false;
    while (next < lines.size() && !full) {
        v.text = lines[next];
        if (!AddNewText(doc, kMargin, top - kMargin - offset - v.size, 0, v)) break;
        offset += v.size;
        ++next;
        // With top 792 and size 12 the limit is 672: the line written at offset 672 has its base
        // line at 54 and raises the offset to 684, which fills the page after 57 lines. Testing
        // after the write puts at least one line on a page even when the font is too large for it.
        full = top - 2 * kMargin - v.size < offset;
    }
    // The earlier setting returns before the page is interpreted, and a caller that had already
    // deferred interpretation keeps its choice.
    doc.objectedit.deferinterpretation = deferred;
    InterpretAndPaint(doc, n);
    if (next >= lines.size()) doc.services().progress.step(0);
    return next < lines.size() && full;
}

bool ImportTextLines(DocumentState& doc, const std::vector<std::u16string>& lines, const ImportFont& font) {
    if (!AddNewEmptyPage(doc) || doc.pages.count == 0) return false;
    size_t next = 0;
    doc.view.pageed = doc.pages.count;
    Progress& progress = doc.services().progress;
    while (WriteTextPage(doc, lines, next, font)) {
        progress.step(static_cast<int>(next * 100 / std::max<size_t>(lines.size(), 1)));
        const uint32_t before = doc.pages.count;
        // A page that cannot be added ends the import with the lines written so far.
        if (!AddNewEmptyPage(doc) || doc.pages.count <= before) return false;
        doc.view.pageed = doc.pages.count;
    }
    return true;
}

bool ImportTextFile(DocumentState& doc, const std::filesystem::path& file, const ImportFont& font) {
    const std::optional<std::vector<std::u16string>> lines = ReadTextFileLines(file);
    if (!lines) {
        doc.services().messages.show(MessageKind::Error,
                                     doc.translation.LanguageMessage(70) + u" " + file.u16string());
        return false;
    }
    return ImportTextLines(doc, *lines, font);
}

}  // namespace halvora
