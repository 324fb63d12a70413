#include "edit/text/text_unicode.h"

namespace halvora {

std::u16string MakeUpStr2tt2W(DocumentState&, const ttext& t, bool) {
    // The interpreter already keeps the shown text in Unicode; code 0 travels as U+FFFF.
    if (!t.textobj) return {};
    std::u16string text = t.textobj->disptext;
    for (char16_t& c : text) {
        if (c == 0xFFFF) c = 0;
    }
    return text;
}

}  // namespace halvora
