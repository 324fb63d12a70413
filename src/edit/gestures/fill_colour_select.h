// "Select objects with actual fill color...": the text and filled paths of the current page whose
// fill colour is that of the fill colour swatch.
#pragma once

namespace halvora {

class DocumentState;

// Clears the selection, then toggles every allowed text and filled path of the current page whose
// fill colour lies within 10 of the swatch in red, green and blue; paths without lines are left.
void SelectFillColorBtnExecute(DocumentState& doc);

}  // namespace halvora
