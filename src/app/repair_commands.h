// Commands that set a text or colour option, regenerate every page through the repair command
// and reset the option.
#pragma once

#include "pdf/writer/page_regeneration.h"

#include <functional>
#include <vector>

namespace halvora {

class DocumentState;

// "Make unvisible text visible...": every page regenerated with invisible text (render modes 3
// and 7) drawn filled. Returns the records the repair could not write.
std::vector<TNotWritten> MakeTextVisibleExecute(DocumentState& doc);

// Converts the pixels of the document's pictures by the colour options set on the document.
using PictureConversion = std::function<void(DocumentState&)>;

// "Convert text and graphic objects to grayscale colors": the pictures through convertPictures
// (skipped when empty), then every page regenerated with grey colours. Returns the records the
// repair could not write.
std::vector<TNotWritten> ConvertToGrayscaleExecute(DocumentState& doc, const PictureConversion& convertPictures);

}  // namespace halvora
