// Pictures dropped on the page view go onto the current page.
#pragma once

#include "gui/dropped_files.h"

#include <vector>

namespace halvora {

class TMainForm;

// Places each picture on the current page as a new picture record, cascaded from the page's
// top-left corner as shown, through the add-picture dialog's choices (aspect ratio, behind the
// content); the dialog's angle follows the page's rotation and "Add to all pages" is cleared.
// Nothing happens without a current page; a file that no longer reads is passed over.
void PlaceDroppedPictures(TMainForm& form, const std::vector<DroppedPicture>& pictures);

}  // namespace halvora
