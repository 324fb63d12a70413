// The document's shadings: one record per shading resource of a page, per shading met in a
// form's or pattern's resources, and one inside each shading pattern, with what the shading
// painter reads of the dictionary (and, for the mesh types 4 to 7, the decoded stream).
#pragma once

#include "model/page_object.h"
#include "model/colour_space_state.h"
#include "model/pdf_function_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

struct TShadingRec {
    std::u16string name;  // resource name with its slash
    int32_t funcpos = 0;  // the /Function value; 0 when none
    int32_t page = 0;     // 0-based page that names the shading; -1 every page
    int32_t pos = 0;
    bool bboxsetted = false;
    bool interpreted = false;
    PFunc func;           // null when none was read
    TBox bbox{};
    std::array<float, 6> coords{};  // x0 y0 x1 y1 (axial); x0 y0 r0 x1 y1 r1 (radial)
    TTColor color;        // its pos is the /ColorSpace value
    int32_t shadingtype = 0;
    std::array<bool, 2> extend{};
    std::array<float, 2> domain{0, 1};
    // Function-based shadings (type 1): /Domain x0 x1 y0 y1 and /Matrix to shading space.
    std::array<float, 4> area{0, 1, 0, 1};
    TMatrixx matrix = kIdentityMatrix;
    // Mesh shadings (types 4 to 7): the stream's layout and its decoded bytes.
    int32_t bitspercoordinate = 0;
    int32_t bitspercomponent = 0;
    int32_t bitsperflag = 0;
    int32_t verticesperrow = 0;
    std::vector<float> decode;
    std::vector<uint8_t> meshdata;
};

// Whether the shading's type is one of the mesh types.
inline bool IsMeshShading(const TShadingRec& sh) { return sh.shadingtype >= 4 && sh.shadingtype <= 7; }

}  // namespace halvora
