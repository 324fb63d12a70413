// "Paste and select position": the object clipboard pasted in front, then moved with the pointer
// until a press places it.
#pragma once

namespace halvora {

class DocumentState;
class PageGestures;

// Pastes the clipboard in front on the current page (when it holds objects) and puts the gestures
// into the move that follows the pointer without a button: the selection frame's top-left corner
// goes with the pointer, and the next press ends the move where the pointer is. With an empty
// clipboard the move starts with the present selection. True when objects were pasted.
bool PasteAndFollowPointer(DocumentState& doc, PageGestures& gestures);

// The move that follows the pointer, with the present selection (the objects just pasted).
void FollowPointerWithSelection(PageGestures& gestures);

}  // namespace halvora
