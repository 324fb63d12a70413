// "Edit content (page source code)...": the current page's decoded content as the editor's text,
// and the edited text taken back as the page's new content.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// The text for 1-based page `page`; nothing for no such page, and nothing after message 53 when
// its content is not decoded.
std::optional<std::u16string> PageContentEditText(DocumentState& doc, int32_t page);

// "Change content": the page's content becomes the bytes of the editor's text (one CR when it is
// empty), the page is interpreted again and the document marked modified. False for a page that
// cannot be edited.
bool ChangePageContent(DocumentState& doc, int32_t page, std::u16string_view memotext);

}  // namespace halvora
