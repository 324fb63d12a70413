// Text marking with the mouse, the text caret and the reflow guides of the page being typed on:
// what the page view sets before a painting and what the painting reports back.
#pragma once

#include "model/comment_record.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace halvora {

struct TextMarkingState {
    bool textmarking = false;      // a marking rectangle is being dragged
    bool texteditmarking = false;  // a click places the caret
    bool blockmode = false;        // mark only what lies inside the rectangle, no line runs
    bool splittextobject = false;  // the caret's object counts in the whole object list
    // The marking rectangle's corners in pixels of the upright page picture.
    int32_t textmarkingsx = 0, textmarkingsy = 0, textmarkingsx2 = 0, textmarkingsy2 = 0;
    // The page the marking rectangle was drawn on (1-based); 0 marks on every painted page.
    int32_t markingpage = 0;
    int32_t cursorpage = 0;  // 1-based page of the caret, 0 none
    // The reflow limits in points from the page picture's left and top edge; drawn while the
    // page view has the keyboard focus and the caret is on the painted page.
    bool viewhasfocus = false;
    float maxflowx = 0, maxflowy = 0, maxflowx2 = 0, maxflowy2 = 0;
};

// Where a click put the caret, in pixels of the upright page picture.
struct CaretPlace {
    int32_t x = 0, y = 0, height = 0;
    int32_t object = 0;    // 0-based position of the text object (see splittextobject)
    int32_t position = 0;  // the character before the caret, -1 at the start
};

struct TextMarkingResult {
    std::vector<TTextMark> textmark;  // marked characters, inches from the page's top-left
    std::optional<CaretPlace> caret;
    bool lastpaintwashilight = false;  // the reflow guides were drawn
};

}  // namespace halvora
