// Empty pages: a page is empty when, rendered at 0.72 pixels per point, at most one pixel in a
// hundred has a channel below 200 (thin borders and light grey scanned paper count as empty).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace halvora {

class DocumentState;

// A rendered page: 32-bit pixels (blue, green, red, unused) row after row.
struct RenderedPage {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Renders page p (1-based) at zoom per cent of 72 dpi; nothing when the page gives no picture.
using PageRenderer = std::function<std::optional<RenderedPage>(DocumentState&, int32_t p, double zoom)>;

// The rendering's zoom: 0.72 pixels per point.
inline constexpr double kEmptyPageZoom = 72;

// True when at most width x height / 100 pixels have a channel below 200.
bool LooksEmpty(const RenderedPage& page);

// "Mark all empty pages as deleted...": every page's mark is set to whether it is empty (pages
// that render no picture are not marked); with deletenow they are then deleted finally. Stops
// between pages when the progress is cancelled. The number of pages marked.
int32_t DelEmptyPagesBtnExecute(DocumentState& doc, const PageRenderer& render, bool deletenow);

}  // namespace halvora
