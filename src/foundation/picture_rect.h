// Where a picture goes on a page.
#pragma once

namespace halvora {

// The rectangle of a picture, page points from the page box corner (y up), ordered.
struct PictureRect {
    float left = 0, bottom = 0, right = 0, top = 0;
};

}  // namespace halvora
