// Regeneration of page content from the page objects: a page's whole content stream rebuilt
// flat from its records (the repair command).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// A page object the regeneration could not write: its page (1-based), its index in the page
// object list and why.
struct TNotWritten {
    int32_t page = 0;
    int32_t object = 0;
    std::string why;
};

// Rebuilds the content of page apag (0-based) from its objects in the page object list: every
// object at the outermost level with its own state, inside the q/Q pairs of the page read; clip
// paths and shading fills are kept, paths that neither paint nor clip and operators that made no
// object are left out, text that clips keeps its clip.
// The page takes the new content and is marked changed; its objects still describe the old
// content until it is interpreted again. Records that cannot be written (a text without font
// name, a picture without name or pixels, a mark painted with a pattern, which its colour lines
// would flatten to one colour) are reported in the message log and returned, and the page then
// keeps its content as it was. Nothing for a page outside the document.
// With keepSourceColours false every colour is written in the page's colour model; else a mark
// keeps the DeviceCMYK components, or the page's own named colour space, its colour was set with.
std::vector<TNotWritten> DeInterPretPage(DocumentState& doc, int32_t apag, bool keepSourceColours = true);

// The repair command: every page interpreted, regenerated and interpreted again, in page order,
// until the progress service reports a cancel; the document is marked modified. Returns the
// records not written.
// With keepSourceColours false every colour is written in the page's colour model, so a
// conversion to RGB does not give marks their DeviceCMYK components or named spaces back.
std::vector<TNotWritten> RepaitFileActionExecute(DocumentState& doc, bool keepSourceColours = true);

}  // namespace halvora
