// "Edit picture...": a page picture edited in the raster image editor. The editor is made once for
// the main window and kept; it gets a copy of the picture named "NONAME", is shown modally, and
// afterwards is reset for its next use. Only "use changes" puts the edited picture back into the
// document, which is then modified.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halvora {

class TDIBMainForm;
class TMainForm;

// The main window's raster image editor.
TDIBMainForm& ImageEditor(TMainForm& form);

// The cycle for picture object popupobjnr of the page view (inline pictures too); false when the
// object is no picture that may be edited, or the user left without the changes. A picture that
// may be edited but cannot be decoded gets the message above instead of the editor.
bool EditPictureInEditor(TMainForm& form, int32_t popupobjnr);
// The same for picture record `picture` of the picture list (the picture compression dialog).
bool EditPictureRecordInEditor(TMainForm& form, size_t picture);

// "Set compression method for pictures..." with its "Edit picture..." button at work.
void ShowPictureCompression(TMainForm& form);

}  // namespace halvora
