// The dashes of a dashed stroke as pieces of the path: for writers whose readers cannot be trusted
// with a dash style of their own (some draw every user-styled pen solid), each dash is written as
// an open polyline drawn with a solid pen, so that every reader shows the same dashes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace halvora {

struct TPathPoint;

struct DashPoint {
    double x = 0, y = 0;
};

// The dash pattern of a segment's line style on the page: dash and gap lengths in page units (an
// odd count repeated, as the page repeats it) and the phase. Empty lengths for a solid line.
struct PageDashPattern {
    std::vector<double> lengths;
    double phase = 0;
};
PageDashPattern DashPatternOnPage(const TPathPoint& segment);

// The dashes along the path, in page space, each an open polyline of at least two points (a dash
// of length 0 has two equal points: round and square caps draw it as a dot). Curves are
// flattened to within `flatness` page units. The pattern starts afresh, at its phase, at every
// subpath, and runs on through the closing segment. Nothing when the pattern has no positive
// length or the path would need more than maxDashes dashes.
std::optional<std::vector<std::vector<DashPoint>>> DashesAlongPath(std::span<const TPathPoint> path,
                                                                   const PageDashPattern& pattern, double flatness,
                                                                   size_t maxDashes);

}  // namespace halvora
