// Text runs turned into filled paths of their glyph outlines: the strings are emptied in place
// (each run framed so that the rest of its text object keeps its place), the old content is put
// into q ... Q and the outlines are appended in the run's fill colour. A run whose font gives no
// outlines keeps its text and is named to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct ttext;

struct OutlineConversion {
    int32_t converted = 0;  // runs turned into outlines
    int32_t pages = 0;      // pages rewritten
    struct Kept {
        int32_t page = 0;
        std::u16string text;
        std::string reason;
    };
    std::vector<Kept> kept;  // runs left as text
    bool cancelled = false;
};

// Converts the runs of page n (1-based) that `which` picks; one content rewrite and one undo state
// for the page. False when the page cannot be edited (message 53) or nothing was converted.
bool ConvertPageTextToOutlines(DocumentState& doc, int32_t n, const std::function<bool(const ttext&)>& which,
                               OutlineConversion& result);

// Converts record index of the object list (a text run of the current page).
bool TextToVectorDo(DocumentState& doc, size_t index, OutlineConversion& result);

// Converts every text run of every page. progress(page, pages) is asked before each page; false
// cancels (the pages done stay converted).
bool ConvertAllTextToVectorBtnExecute(DocumentState& doc, OutlineConversion& result,
                                      const std::function<bool(int32_t, int32_t)>& progress = {});

}  // namespace halvora
