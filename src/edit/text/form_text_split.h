// Replacing text that forms draw. A form's text is edited where the page's own is, in the page's
// content: a page whose placed forms (nested ones too) hold the searched text has its forms
// split into its content, as the "Split form XObjects" option does (transparency groups only
// where the option for them is on), so that their text objects become the page's. Other pages keep placing the form unchanged; a page whose forms do not hold
// the text is left as it is.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;

// pattern is the search text as searches compare it (upper case, ligatures as letters; "*" and
// "?" allowed). True when page p (1-based, interpreted) had forms split; it is then interpreted
// again.
bool SplitFormsHoldingText(DocumentState& doc, int32_t p, std::u16string_view pattern);

}  // namespace halvora
