// The records that a font record keeps in its lists and tables: Type3 glyph procedures,
// ToUnicode ranges and the CID width table.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

// One Type3 glyph procedure. The page objects it produces when interpreted are added with the
// interpreter's object record.
struct TType3Glyph {
    std::u16string name;  // the /CharProcs key with its slash
    int32_t length = 0;
    int32_t datalen = 0;
    int32_t procpos = 0;
    bool hasfilters = false;
    bool lengthknown = false;
    std::vector<std::string> filters;
    std::vector<uint8_t> data;
    // The page objects of the procedure's last interpretation.
    TDynaArray<ttext> objects;
};

// The Type3 glyphs whose procedures are being interpreted (font number, glyph name), so that a
// procedure that shows its own glyph, directly or through other glyphs, is not entered again,
// and the nesting depth of such interpretations.
struct Type3GlyphGuard {
    std::set<std::pair<int32_t, std::u16string>> active;
    int32_t depth = 0;
};

// One range of a ToUnicode map. A target above 0xFFFF holds two UTF-16 units, the first in the
// high half. A target of more units (the ligature ffi) is kept whole in longtarget, its last two
// units also in target.
struct TToUnicodeRange {
    uint16_t fromcode = 0;
    uint16_t tocode = 0;
    uint32_t target = 0;
    std::u16string longtarget;
};

// The widths of a CIDFont by CID, in thousandths of text space.
struct TCIDWidths {
    int32_t defaultwidth = 0;
    std::array<int16_t, 65536> widths{};
    std::array<bool, 65536> present{};
};

}  // namespace halvora
