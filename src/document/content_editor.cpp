// The page content editor's way in and out of the page record.
#include "document/content_editor.h"

#include "document/content_text_codec.h"
#include "pdf/content/content_splice.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <span>
#include <vector>

namespace halvora {

namespace {

// The operators of the page's inline images: their data may hold line ends that must not
// become the text box's CR LF.
std::vector<ContentByteRange> InlineImageRanges(DocumentState& doc, int32_t page) {
    if (!doc.pages[static_cast<size_t>(page - 1)].interpreted) InterpretPageAgain(doc, page - 1);
    std::vector<ContentByteRange> ranges;
    for (const ttext& t : doc.texte) {
        if (t.page == page && t.objtyp == kObjPicture && t.bildnr == -1) ranges.push_back({t.streampos, t.streamend});
    }
    return ranges;
}

}  // namespace

std::optional<std::u16string> PageContentEditText(DocumentState& doc, int32_t page) {
    TPageRec* p = PageToEdit(doc, page);
    if (p == nullptr) return std::nullopt;
    std::vector<ContentByteRange> ranges = InlineImageRanges(doc, page);
    const auto len = static_cast<size_t>(std::clamp<int32_t>(p->contentlen, 0, static_cast<int32_t>(p->content.size())));
    const std::span<const uint8_t> content(p->content.data(), len);
    // Line ends inside literal strings and any inline image data stay bytes, kept as escapes.
    const std::vector<ContentByteRange> strings = LiteralDataRanges(content, ranges);
    ranges.insert(ranges.end(), strings.begin(), strings.end());
    return ContentToEditText(content, ranges);
}

bool ChangePageContent(DocumentState& doc, int32_t page, std::u16string_view memotext) {
    TPageRec* p = PageToEdit(doc, page, false);
    if (p == nullptr) return false;
    std::vector<uint8_t> bytes = EditTextToContent(WithCrLfLines(memotext));
    if (bytes.empty()) bytes.push_back('\r');
    StoreContent(*p, std::move(bytes));
    InterpretAndPaint(doc, page);
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
