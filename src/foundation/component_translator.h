// The seam between translation and the windows. Forms know their own widgets, so the GUI
// translates them: it walks a window's components breadth-first (owned components from the last
// to the first), passes every caption, hint, item, column title and filter through
// Translation::TranslateText, moves the start-up progress bar, and finally sets the language of
// the colour combo boxes. The core needs nothing of it but this interface.
#pragma once

#include "foundation/translation.h"

#include <string>
#include <string_view>

namespace halvora {

// Implemented by the application object (every form) and by each form created later.
class ComponentTranslator {
public:
    virtual ~ComponentTranslator() = default;
    // Translates the texts of this object and of every component below it.
    virtual void TranslateComponents(Translation& translation) = 0;
};

// Menu captions are looked up without their accelerator marks: every "&" is deleted.
inline std::u16string RemoveAmpersands(std::u16string_view caption) {
    std::u16string out;
    out.reserve(caption.size());
    for (char16_t c : caption) {
        if (c != u'&') out += c;
    }
    return out;
}

}  // namespace halvora
