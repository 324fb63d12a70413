// The "cm" pair that frames an object moved, turned or scaled in page space. The matrix in front
// of an object drawn under matrix0 is matrix0 x matrix0^-1; worked out from the single-precision
// matrices as they are, a plain move of a picture drawn 577.2 points wide comes out a millionth
// of a point short, and readers, which round a picture's corners to whole pixels, then put a
// corner that lies on a pixel edge on the pixel before it: pages of thin picture strips show
// seams. The matrices are taken to the digits they carry and the product is worked out and
// written in double, to its last digit.
#pragma once

#include "model/page_object.h"
#include "pdf/content/content_splice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

// The texts of the frame for one matrix0 and x, remembered for the next objects: the objects of a
// drawing mostly share their matrix.
class MoveFrameTexts {
public:
    // The frame's matrix before from and its inverse before end; empty when matrix0 or the
    // frame's matrix is singular or not finite (the object stays as it was).
    std::vector<ContentInsertion> Insertions(const TMatrixx& matrix0, const TMatrixx& x, int32_t from, int32_t end,
                                             int64_t order);

private:
    std::optional<std::pair<TMatrixx, TMatrixx>> key_;
    std::string before_, after_;  // both empty: the matrix frames nothing
};

// The number text of the frame: the shortest fixed notation that gives the double back exactly.
std::string FrameNumberText(double v);

}  // namespace halvora
