// The view's drawing of a changed text or choice field: the appearance the next save writes for
// it, read as the opening reads a field's appearance, so that the page shows what the file will
// hold (size, wrapping, alignment and comb cells alike).
#pragma once

#include "annotations/comment_links.h"

#include <optional>

namespace halvora {

class DocumentState;

// The save's normal appearance of the field at `at`, interpreted into its objects. The fonts its
// resources name join the font list under the appearance's own resource owner (a font the
// document had not read yet is read once). Nothing when a font it shows text in cannot be found:
// the caller draws the field itself then.
// locator: as for FieldAppearanceAsSaved.
std::optional<TComAppearance> PreviewFieldAppearance(DocumentState& doc, CommentPos at,
                                                     const CommentLocator* locator = nullptr);

}  // namespace halvora
