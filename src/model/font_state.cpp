// The release of the font records.
#include "model/font_state.h"

namespace halvora {

void FontState::Clear() {
    fonts.Clear();
    aname = nullptr;
    afpage = nullptr;
    achar = nullptr;
    aunicode = nullptr;
    ftlib.reset();  // the faces went with the records; the next face starts a fresh instance
}

}  // namespace halvora
