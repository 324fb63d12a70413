// Restating one text run in a state of its own: the run's text object is ended, the graphics
// state saved and a new text object begun at the run's place with its spacing and scaling and a
// new colour, opacity or font; after the run the state is restored and the old text object goes
// on from where the run ended, so the text after it stays in place.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// The run's font under the name it has on page n: the name of its first (or last) use on that
// page, the resource name of a font the editor added, "/Arial" for a run without a valid font.
std::string RunFontName(const DocumentState& doc, const ttext& t, int32_t n, bool lastuse);

// Frames run t (a record of the current page) with stateline (a colour operator or "/ExtG1 gs")
// and font at size; returns the length of the text put in front of the run, -1 when nothing
// changed. Does not interpret.
int32_t RestateTextRun(DocumentState& doc, const ttext& t, const std::string& stateline, const std::string& font,
                       float size);

}  // namespace halvora
