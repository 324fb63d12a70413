// The window after a save: a document whose pages were deleted or moved is read again from the
// saved file, so that the page list and the view show what the file holds.
#pragma once

namespace halvora {

class TMainForm;

void ShowSavedState(TMainForm& form);

}  // namespace halvora
