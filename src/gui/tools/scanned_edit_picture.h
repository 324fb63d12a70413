// A page picture edited in the scanned-page editor: "Edit text on scanned picture..." of the
// picture tools and "Edit picture..." with Ctrl held. The editor is made once for the main window
// and kept; it gets a copy of the picture, and only "Return to Halvora" puts the flattened page
// back into the document, which is then modified.
#pragma once

#include <cstdint>

namespace halvora {

class TMainForm;
class TScannedForm;

// The main window's scanned-page editor.
TScannedForm& ScannedEditor(TMainForm& form);

// The cycle for picture object popupobjnr with the zoom fitted to the editor's width
// (100 x editor width / picture width, held to 10..300). False when the picture may not be edited
// (the search for a picture then goes on); true otherwise, whether or not it came back.
bool EditScannedPictureText(TMainForm& form, int32_t popupobjnr);

// The Ctrl cycle of "Edit picture..." for picture object popupobjnr (the zoom as it stands); true
// when the page came back into the document.
bool EditPictureInScannedEditor(TMainForm& form, int32_t popupobjnr);

// "Edit picture...": with Ctrl held (read when the command runs) the scanned-page editor's cycle,
// otherwise the raster image editor's.
void EditPicBtnClick(TMainForm& form, int32_t popupobjnr);

}  // namespace halvora
