// The table of blend-mode names.
#include "model/ext_gstate_record.h"

namespace halvora {

int32_t BlendModeNumber(std::string_view name) {
    // A name's place in this table is the number returned, so reordering entries renumbers blend
    // modes: "/Multiply" gives 2. Matching is exact, slash and case included; anything else falls
    // through to -1.
    static constexpr std::array<std::string_view, 17> kNames{
        "/Normal",    "/Compatible", "/Multiply",  "/Screen",     "/Overlay",    "/Darken",
        "/Lighten",   "/ColorDodge", "/ColorBurn", "/HardLight",  "/SoftLight",  "/Difference",
        "/Exclusion", "/Hue",        "/Saturation", "/Color",     "/Luminosity"};
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace halvora
