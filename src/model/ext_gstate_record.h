// The document's extended graphics states: one record per ExtGState object with the values the
// painters use (blend mode, alphas, soft mask), registered by page and read once.
#pragma once

#include "foundation/dyna_array.h"
#include "model/resource_page_entry.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvora {

// One soft-mask dictionary. smask is the 1-based number of the picture record made for the
// transparency group, 0 when there is none.
struct TSMask {
    int32_t s = 0;  // 0 /Alpha, 1 /Luminosity
    int32_t bccount = 0;
    int32_t gpos = 0;
    int32_t bcpos = 0;
    bool gsetted = false;
    bool bcsetted = false;
    std::array<float, 4> bc{};
    int32_t gobj = 0;
    int32_t ggen = 0;
    int32_t smask = 0;
};

struct TGStateRec {
    TDynaArray<TPicPage> pages;
    int32_t pos = 0;
    int32_t blendmode = 0;
    bool allpages = false;  // met inside a form's or pattern's resources
    bool isnew = false;     // made by the editor for a new opacity
    bool interpreted = false;
    bool ais = false;
    bool tk = false;
    float salpha = 1.0f;
    float alpha = 1.0f;
    int32_t smaskpos = 0;
    bool smasksetted = false;
    // The entries the dictionary names: a gs operator changes only those (the others stay as
    // the states set before left them).
    bool alphasetted = false;
    bool salphasetted = false;
    bool blendsetted = false;
    bool smasknone = false;  // /SMask /None
    TSMask smask;
};

// The records of the document's list by object position, so that registering a page's entries
// does not scan the whole list. Records are only appended, or all cleared: the index takes in the
// records behind `indexed` when asked, and starts again when the list is shorter or disagrees.
struct TGStatePositions {
    std::unordered_map<int32_t, std::vector<uint32_t>> at;  // ascending record indices
    uint32_t indexed = 0;
};

// The blend-mode number of a /BM name (with its slash), or -1 for a name outside the table.
int32_t BlendModeNumber(std::string_view name);

}  // namespace halvora
