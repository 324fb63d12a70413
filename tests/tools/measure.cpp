// The measure window's figures from the command line:
//   measure --scale S1 U1 S2 U2 --digits D [--live X Y] X1 Y1 X2 Y2 ...
// prints the segment, perimeter and area labels, one a line. Without --live the chain is
// finished; with it the chain is still open and its last point is joined to (X, Y). Units are
// given by name (inch, ft, yd, mi, nm, mm, cm, m, km).
#include "annotations/measuring.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: measure --scale S1 U1 S2 U2 --digits D [--live X Y] X1 Y1 X2 Y2 ...\n", stderr);
    return 2;
}

std::optional<double> Number(const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0') return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace halvora;
    MeasureScale scale;
    std::optional<std::pair<float, float>> live;
    std::vector<double> coordinates;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--scale" && i + 4 < argc) {
            const auto s1 = Number(argv[i + 1]), s2 = Number(argv[i + 3]);
            const auto u1 = MeasureUnitIndex(argv[i + 2]), u2 = MeasureUnitIndex(argv[i + 4]);
            if (!s1 || !s2 || !u1 || !u2) return Usage();
            scale.s1 = *s1, scale.s2 = *s2, scale.u1 = *u1, scale.u2 = *u2;
            i += 4;
        } else if (a == "--digits" && i + 1 < argc) {
            const auto d = Number(argv[++i]);
            if (!d) return Usage();
            scale.digits = static_cast<int32_t>(*d);
        } else if (a == "--live" && i + 2 < argc) {
            const auto x = Number(argv[i + 1]), y = Number(argv[i + 2]);
            if (!x || !y) return Usage();
            live = std::pair{static_cast<float>(*x), static_cast<float>(*y)};
            i += 2;
        } else if (const auto v = Number(argv[i])) {
            coordinates.push_back(*v);
        } else {
            return Usage();
        }
    }
    if (coordinates.size() % 2 != 0) return Usage();
    std::vector<std::pair<float, float>> chain;
    for (size_t k = 0; k < coordinates.size(); k += 2)
        chain.emplace_back(static_cast<float>(coordinates[k]), static_cast<float>(coordinates[k + 1]));
    const MeasureLabels labels = CalcMeasure(chain, live, scale);
    std::printf("%s\n%s\n%s\n", labels.segment.c_str(), labels.perimeter.c_str(), labels.area.c_str());
    return 0;
}
