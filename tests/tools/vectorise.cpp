// Test-support program: runs the vectoriser on a picture file the way the window's buttons do
// (open, recognise outlines or mid lines, save as DXF) and prints one JSON object. Not part of
// the product.
//
//   vectorise PICTURE OUT.dxf [--midlines] [--deviation D] [--threshold T] [--scale-out P] [--arcs]
//             [--arc-deviation E] [--arc-points M] [--line-points N]
//   {"width": w, "height": h, "polylines": n, "vertices": m, "seconds": s}
//
// Both deviations are in pixels of the picture.
// Exit status: 0 written, 1 not written (message on stderr), 2 usage or unreadable picture.
#include "export/vectoriser.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

template <class T>
bool Parse(std::string_view text, T& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: vectorise PICTURE OUT.dxf [--midlines] [--deviation D] [--threshold T] [--scale-out P] "
                 "[--arcs] [--arc-deviation E] [--arc-points M] [--line-points N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace halvora;
    Vectoriser v;
    bool midlines = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (a == "--midlines") {
            midlines = true;
        } else if (a == "--arcs") {
            v.settings.arcs = true;
        } else if (a == "--deviation" && hasValue) {
            ok = Parse(argv[++i], v.settings.deviation);
        } else if (a == "--threshold" && hasValue) {
            ok = Parse(argv[++i], v.settings.threshold) && v.settings.threshold >= 1 && v.settings.threshold <= 99;
        } else if (a == "--scale-out" && hasValue) {
            ok = Parse(argv[++i], v.settings.scaleOut) && v.settings.scaleOut >= 10 && v.settings.scaleOut <= 1000;
        } else if (a == "--arc-deviation" && hasValue) {
            ok = Parse(argv[++i], v.settings.arcDeviation) && v.settings.arcDeviation >= 0;
        } else if (a == "--arc-points" && hasValue) {
            ok = Parse(argv[++i], v.settings.arcPoints) && v.settings.arcPoints >= 1 && v.settings.arcPoints <= 1000;
        } else if (a == "--line-points" && hasValue) {
            ok = Parse(argv[++i], v.settings.linePoints) && v.settings.linePoints >= 1 && v.settings.linePoints <= 1000;
        } else if (a.starts_with("--")) {
            ok = false;
        } else {
            positional.emplace_back(a);
        }
        if (!ok) return Usage();
    }
    if (positional.size() != 2) return Usage();
    const auto start = std::chrono::steady_clock::now();
    if (!v.OpenPic(positional[0])) {
        std::fprintf(stderr, "Error opening file %s!\n", positional[0].c_str());
        return 2;
    }
    RecognitionSink sink;
    const VectorSaveReport report = v.SaveDxf(midlines, positional[1], sink);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (report.result == VectorSaveResult::NothingRecognised) {
        std::fprintf(stderr, "Nothing recognised: %s not written\n", positional[1].c_str());
        return 1;
    }
    if (report.result == VectorSaveResult::OutOfMemory) {
        std::fprintf(stderr, "Error: Not enough memory for this operation! %s not written\n", positional[1].c_str());
        return 1;
    }
    if (report.result == VectorSaveResult::CannotWrite) {
        std::fprintf(stderr, "Error saving file %s\n", positional[1].c_str());
        return 1;
    }
    std::printf("{\"width\": %d, \"height\": %d, \"polylines\": %zu, \"vertices\": %zu, \"seconds\": %.3f}\n",
                v.width(), v.height(), report.polylines, report.vertices, seconds);
    return 0;
}
