// The document's patterns: one record per pattern resource of a page and per pattern met in a
// form's or pattern's resources; a tiling pattern keeps its decoded content and the positions of
// its resource sub-dictionaries, a shading pattern its shading.
#pragma once

#include "model/page_object.h"
#include "model/shading_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

inline constexpr int32_t kTilingPattern = 1;
inline constexpr int32_t kShadingPattern = 2;

struct TPatternRec {
    std::u16string name;  // resource name with its slash
    int32_t page = 0;     // 0-based page that names the pattern; -1 every page
    int32_t pos = 0;
    bool interpreted = false;  // read, resources merged and names replaced
    TShadingRec shading;       // of a shading pattern; its pos is the /Shading value
    int32_t frespos = 0;
    int32_t patterntype = 0;
    int32_t painttype = 0;
    int32_t tilingtype = 0;
    int32_t len = 0;
    float xstep = 0;
    float ystep = 0;
    TMatrixx matrix = kIdentityMatrix;
    std::vector<std::string> filters;  // only while the content is read
    TBox bbox{};
    bool hasshading = false;
    bool filterssetted = false;
    bool fressetted = false;
    std::vector<uint8_t> formpoi;  // decoded content
    int32_t formlen = 0;
    // Positions of the sub-dictionaries of the pattern's resources, as for form XObjects.
    int32_t fontpos = 0;
    bool fontsetted = false;
    int32_t objpos = 0;
    bool objsetted = false;
    int32_t colorpos = 0;
    bool colorsetted = false;
    int32_t shadpos = 0;
    bool shadsetted = false;
    int32_t pattpos = 0;
    bool pattsetted = false;
    int32_t extgpos = 0;
    bool extgsetted = false;
};

// Whether the pattern's resource name is `name` (the operand's bytes, with the slash).
bool PatternNamed(const TPatternRec& pattern, std::string_view name);

}  // namespace halvora
