// A reader that looks records up while the interpreter runs (a record sink) must leave the
// interpreter's current font as it was: the font records' cursor is saved and put back.
#pragma once

#include "model/font_state.h"

#include <cstdint>

namespace halvora {

// The font records' cursor, which the interpreter reads while it runs and a record's text is
// looked up through, is put back as it was when the object goes.
class FontCursorKept {
public:
    explicit FontCursorKept(FontState& fonts)
        : fonts_(fonts), afont_(fonts.afont), aobj_(fonts.fonts.aobj), aobjnr_(fonts.fonts.aobjnr) {}
    FontCursorKept(const FontCursorKept&) = delete;
    FontCursorKept& operator=(const FontCursorKept&) = delete;
    ~FontCursorKept() {
        fonts_.fonts.aobj = aobj_;
        fonts_.fonts.aobjnr = aobjnr_;
        fonts_.afont = afont_;
    }

private:
    FontState& fonts_;
    TPDFFont* afont_;
    TPDFFont* aobj_;
    int32_t aobjnr_;
};

}  // namespace halvora
