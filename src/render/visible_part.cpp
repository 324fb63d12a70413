#include "render/visible_part.h"

#include <cmath>

namespace halvora {

namespace {

int32_t RoundEven(double v) { return std::isfinite(v) ? static_cast<int32_t>(std::nearbyint(v)) : 0; }

// One edge of the page box as seen from a side of the view: the box value and the direction
// towards the box's other edge on that axis.
struct Edge {
    float* value;
    float inward;
};

// Narrows one axis of the view: near is the edge of the view's left (top) side, far that of its
// right (bottom) side; start is the visible start, length the visible length, both in pixels.
void NarrowAxis(Edge near, Edge far, int32_t start, int32_t length, double scale) {
    auto extent = [&] { return std::abs(*far.value - *near.value) * scale; };
    if (start > 0) {
        *near.value += near.inward * static_cast<float>(start / scale);
        if (length < extent()) *far.value = *near.value + near.inward * static_cast<float>(length / scale);
    } else if (length + start < extent()) {
        *far.value = *near.value + near.inward * static_cast<float>((length + start) / scale);
    }
}

}  // namespace

VisiblePart ClipPageBoxToVisiblePart(const TPageBox& box, int32_t state, const QRect& visible, double scale) {
    VisiblePart r;
    r.box = box;
    TPageBox& b = r.box;
    // Left, top, right and bottom of the view in page box edges for the rotation code.
    Edge x1{&b.x1, 1}, x2{&b.x2, -1}, y1{&b.y1, 1}, y2{&b.y2, -1};
    Edge left = x1, top = y2, right = x2, bottom = y1;
    switch (state) {
        case 2: left = y1; top = x1; right = y2; bottom = x2; break;
        case 1: left = y2; top = x2; right = y1; bottom = x1; break;
        case 3: left = x2; top = y1; right = x1; bottom = y2; break;
        default: break;
    }
    if (scale > 0) {
        NarrowAxis(left, right, visible.left(), visible.width(), scale);
        NarrowAxis(top, bottom, visible.top(), visible.height(), scale);
    }
    r.pixfx = RoundEven((b.x1 - box.x1) * scale);
    r.pixfy = RoundEven((b.y1 - box.y1) * scale);
    r.width = RoundEven((b.x2 - b.x1) * scale);
    r.height = RoundEven((b.y2 - b.y1) * scale);
    r.divx = RoundEven((box.x1 - b.x1) * scale);
    r.divy = RoundEven((b.y2 - box.y2) * scale);
    return r;
}

QRect UprightWindowOf(const VisiblePart& part) { return QRect(-part.divx, -part.divy, part.width, part.height); }

}  // namespace halvora
