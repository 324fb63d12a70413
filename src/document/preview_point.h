// The arithmetic of page previews on which a target point is picked: a click's pixel as points
// from the preview's corner, and the pixel a marker for a point is centred on.
#pragma once

#include <cmath>
#include <cstdint>

namespace halvora {

struct PreviewPoint {
    int32_t x = 0, y = 0;
    friend bool operator==(const PreviewPoint&, const PreviewPoint&) = default;
};

struct PagePointPt {
    float x = 0, y = 0;
};

// Pixel (x, y) of a preview at `zoom` percent on a screen of `dpi` pixels per inch, in points.
inline PagePointPt PointFromPreviewClick(int32_t x, int32_t y, double dpi, double zoom) {
    if (!(dpi > 0) || !(zoom > 0)) return {};
    return {static_cast<float>(x * 72 / dpi * 100 / zoom), static_cast<float>(y * 72 / dpi * 100 / zoom)};
}

// The preview pixel of a point (halves to even).
inline PreviewPoint PreviewPixelOf(float x, float y, double dpi, double zoom) {
    return {static_cast<int32_t>(std::nearbyint(zoom * (dpi * x / 72) / 100)),
            static_cast<int32_t>(std::nearbyint(zoom * (dpi * y / 72) / 100))};
}

}  // namespace halvora
