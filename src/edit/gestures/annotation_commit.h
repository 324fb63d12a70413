// Copying the annotation window's values into the annotation it shows: the value (a choice
// field's export value), the field name, a push button's caption and, when the size box was
// changed, the height of the selected fields; sibling widgets and a popup's note follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvora {

class DocumentState;

// What the annotation window holds for the annotation it shows.
struct AnnotationWindowValues {
    std::u16string text;                         // the text box
    std::optional<int32_t> choice;               // a choice field: the selected row of the value list
    std::u16string caption;                      // the field name box
    std::optional<std::u16string> buttoncaption; // the push button caption box, when it is shown
    std::optional<double> fieldheight;           // the size box (points), when it was changed
};

// Writes v into the selected annotation of page pagenr (1-based) and stamps it with the time.
// Saves no undo state (the caller saves one for a burst of changes). Returns false, changing
// nothing, when the page or its selected annotation does not exist.
bool CopyAnnotationWindowValues(DocumentState& doc, int32_t pagenr, const AnnotationWindowValues& v);

}  // namespace halvora
