/*
 * Runs mutool's trace on one page and scans its output line by line, without an XML parser, to
 * judge whether the page holds nothing but plain paths. An element may count a path, feed the
 * bounding box of the current clip or record a reason against the page. The first reason recorded
 * is the one kept, and a page without a reason is plain. The clip check compares with the page
 * size, so the page element has to come before the clips.
 */
#include "plain_paths.h"

#include "subprocess.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

namespace halvora::integration {

namespace {

using namespace std::chrono_literals;

// The blank before the name keeps a search for x from matching the tail of a longer attribute
// name, and the =" after it keeps it from matching x1. A missing attribute, an empty one and one
// without a closing quote all give an empty string.
std::string Attribute(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos) return {};
    const size_t start = at + key.size();
    const size_t end = line.find('"', start);
    return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

// Stops at the first thing that is no number, so callers check the count: "0 0 612 792" gives four
// values.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text);
    double d = 0;
    while (in >> d) v.push_back(d);
    return v;
}

}  // namespace

std::optional<TracedPage> TracePage(const std::filesystem::path& file, int page, const std::string* password) {
    std::vector<std::string> args = {"mutool", "trace"};
    if (password) args.insert(args.end(), {"-p", *password});
    args.insert(args.end(), {file.string(), std::to_string(page)});
    const ProcessResult r = RunProcess(args, 60s);
    if (!r.Exited(0)) return std::nullopt;
    TracedPage t;
    std::istringstream in(r.out);
    std::string line;
    bool pageSeen = false, inClip = false;
    std::array<double, 6> m{1, 0, 0, 1, 0, 0};
    double minx = std::numeric_limits<double>::max(), miny = minx, maxx = -minx, maxy = -minx;
    auto notPlain = [&t](const std::string& why) {
        if (t.why.empty()) t.why = why;
    };
    while (std::getline(in, line)) {
        const size_t open = line.find('<');
        if (open == std::string::npos) continue;
        // A closing tag keeps its slash in tag, so "</clip_path>" becomes "/clip_path" and can end
        // what "clip_path" began.
        const size_t start = line[open + 1] == '/' ? open + 2 : open + 1;
        const std::string name = line.substr(start, line.find_first_of(" />", start) - start);
        const std::string tag = start == open + 2 ? "/" + name : name;
        if (tag == "page") {
            const std::vector<double> box = Numbers(Attribute(line, "mediabox"));
            if (box.size() != 4) return std::nullopt;
            if (box[0] != 0 || box[1] != 0) notPlain("media box not at 0, 0");
            t.width = box[2] - box[0];
            t.height = box[3] - box[1];
            pageSeen = true;
        } else if (tag.find("text") != std::string::npos) {
            notPlain("text");
        } else if (tag.find("image") != std::string::npos) {
            notPlain("picture");
        } else if (tag == "fill_shade") {
            notPlain("shading");
        } else if (tag == "begin_tile") {
            notPlain("pattern");
        } else if (tag == "begin_group" || tag == "begin_mask" || tag == "begin_softmask") {
            notPlain("transparency group");
        } else if (tag == "fill_path" || tag == "stroke_path") {
            ++t.paths;
            const std::string alpha = Attribute(line, "alpha");
            // A path without an alpha attribute counts as opaque.
            if (!alpha.empty() && std::atof(alpha.c_str()) < 1) notPlain("transparency");
            const std::string cs = Attribute(line, "colorspace");
            if (cs.empty() && line.find("pattern") != std::string::npos) notPlain("pattern");
        } else if (tag == "clip_path" || tag == "clip_stroke_path") {
            inClip = true;
            const std::vector<double> tm = Numbers(Attribute(line, "transform"));
            if (tm.size() == 6) std::copy(tm.begin(), tm.end(), m.begin());
            // The box starts inside out so that the first point sets all four sides. A clip path
            // without points leaves it that way, fails the test at the closing tag and counts as
            // cutting.
            minx = miny = std::numeric_limits<double>::max();
            maxx = maxy = -minx;
        } else if (inClip && (tag == "moveto" || tag == "lineto" || tag == "curveto")) {
            for (const auto& [xs, ys] : {std::pair{"x", "y"}, std::pair{"x1", "y1"}, std::pair{"x2", "y2"},
                                         std::pair{"x3", "y3"}}) {
                // moveto and lineto carry x and y, curveto the numbered pairs; the pairs an
                // element lacks are skipped. Control points widen the box too.
                const std::string xv = Attribute(line, xs), yv = Attribute(line, ys);
                if (xv.empty() || yv.empty()) continue;
                const double x = std::atof(xv.c_str()), y = std::atof(yv.c_str());
                const double dx = m[0] * x + m[2] * y + m[4], dy = m[1] * x + m[3] * y + m[5];
                minx = std::min(minx, dx), maxx = std::max(maxx, dx);
                miny = std::min(miny, dy), maxy = std::max(maxy, dy);
            }
        } else if (tag == "/clip_path" || tag == "/clip_stroke_path") {
            // The test allows one unit at each side: on a 612 by 792 page a clip from 0.5 to 611.5
            // across passes, one starting at 2 does not.
            inClip = false;
            // A clip that leaves the whole page visible cuts nothing.
            if (!(minx <= 1 && miny <= 1 && maxx >= t.width - 1 && maxy >= t.height - 1)) notPlain("cutting clip");
        }
    }
    if (!pageSeen) return std::nullopt;
    if (t.paths == 0) notPlain("no paths");
    t.plain = t.why.empty();
    return t;
}

}  // namespace halvora::integration
