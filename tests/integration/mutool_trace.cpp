// Reading `mutool trace` output: one element a line, attributes in double quotes.
#include "mutool_trace.h"

#include "corpus_files.h"
#include "subprocess.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace halvora::integration {

namespace {

using namespace std::chrono_literals;
using Matrix = std::array<double, 6>;

std::optional<std::string> Attribute(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    const size_t start = at + key.size();
    const size_t end = line.find('"', start);
    if (end == std::string::npos) return std::nullopt;
    return line.substr(start, end - start);
}

double Number(const std::string& line, const std::string& name) {
    const std::optional<std::string> v = Attribute(line, name);
    return v ? std::strtod(v->c_str(), nullptr) : 0;
}

Matrix Transform(const std::string& line) {
    Matrix m{1, 0, 0, 1, 0, 0};
    if (const std::optional<std::string> v = Attribute(line, "transform")) {
        std::istringstream in(*v);
        for (double& x : m) in >> x;
    }
    return m;
}

// The element's name: "fill_path" of "  <fill_path ...>", "/fill_path" of "</fill_path>".
std::string Element(const std::string& line) {
    const size_t lt = line.find('<');
    if (lt == std::string::npos) return {};
    size_t end = lt + 1;
    while (end < line.size() && line[end] != ' ' && line[end] != '>' && line[end] != '/') ++end;
    if (end == lt + 1 && end < line.size() && line[end] == '/') {
        ++end;
        while (end < line.size() && line[end] != ' ' && line[end] != '>') ++end;
    }
    return line.substr(lt + 1, end - lt - 1);
}

struct BoxBuilder {
    double x1 = std::numeric_limits<double>::infinity(), y1 = x1, x2 = -x1, y2 = -x1;
    void Take(const Matrix& m, double x, double y) {
        const double X = m[0] * x + m[2] * y + m[4], Y = m[1] * x + m[3] * y + m[5];
        x1 = std::min(x1, X), y1 = std::min(y1, Y), x2 = std::max(x2, X), y2 = std::max(y2, Y);
    }
    bool Empty() const { return x1 > x2; }
};

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::optional<std::vector<TraceMark>> TraceMarks(const std::filesystem::path& pdf, const std::string& pages,
                                                 const std::optional<std::string>& password) {
    const ProcessResult r = RunProcess(WithPassword({"mutool", "trace", pdf.string(), pages}, password, "-p"), 300s);
    if (!r.Exited(0)) return std::nullopt;
    std::vector<TraceMark> marks;
    std::istringstream lines(r.out);
    int page = 0, masks = 0;
    std::string path;  // the path element being read, empty outside one
    Matrix m{};
    BoxBuilder box;
    for (std::string line; std::getline(lines, line);) {
        const std::string e = Element(line);
        if (e == "clip_mask") ++masks;
        if (e == "/clip_mask" && masks > 0) --masks;
        if (masks > 0 || e.empty()) continue;
        if (e == "page") {
            page = static_cast<int>(Number(line, "number"));
        } else if (e == "fill_path" || e == "stroke_path" || e == "clip_path" || e == "clip_stroke_path") {
            path = e;
            m = Transform(line);
            box = BoxBuilder{};
            if (e == "fill_path" && Attribute(line, "winding").value_or("") == "evenodd") path = "eofill";
        } else if (!path.empty() && (e == "moveto" || e == "lineto")) {
            box.Take(m, Number(line, "x"), Number(line, "y"));
        } else if (!path.empty() && e == "curveto") {
            for (const char* i : {"1", "2", "3"}) box.Take(m, Number(line, std::string("x") + i), Number(line, std::string("y") + i));
        } else if (StartsWith(e, "/") && e.find("path") != std::string::npos) {
            if (!box.Empty() && (path == "fill_path" || path == "eofill" || path == "stroke_path")) {
                const std::string kind = path == "fill_path" ? "fill" : path == "stroke_path" ? "stroke" : path;
                marks.push_back({page, kind, {}, box.x1, box.y1, box.x2, box.y2});
            }
            path.clear();
        } else if (e.find("_text") != std::string::npos && !StartsWith(e, "/")) {
            m = Transform(line);
        } else if (e == "g") {
            const double x = Number(line, "x"), y = Number(line, "y");
            marks.push_back({page, "glyph", Attribute(line, "unicode").value_or(""), m[0] * x + m[2] * y + m[4],
                             m[1] * x + m[3] * y + m[5], 0, 0});
        } else if (e == "fill_image" || e == "fill_image_mask" || e == "clip_image_mask") {
            const Matrix t = Transform(line);
            BoxBuilder b;
            for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) b.Take(t, x, y);
            const std::string kind = e == "fill_image" ? "image" : e == "fill_image_mask" ? "imagemask" : "clipmask";
            marks.push_back({page, kind, {}, b.x1, b.y1, b.x2, b.y2});
        } else if (e == "fill_shade") {
            marks.push_back({page, "shade", {}, 0, 0, 0, 0});
        }
    }
    return marks;
}

bool SameMark(const TraceMark& a, const TraceMark& b, double tolerance) {
    return a.page == b.page && a.kind == b.kind && a.text == b.text && std::abs(a.x1 - b.x1) <= tolerance &&
           std::abs(a.y1 - b.y1) <= tolerance && std::abs(a.x2 - b.x2) <= tolerance && std::abs(a.y2 - b.y2) <= tolerance;
}

std::optional<size_t> FirstDifference(const std::vector<TraceMark>& a, const std::vector<TraceMark>& b,
                                      double tolerance) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (!SameMark(a[i], b[i], tolerance)) return i;
    }
    if (a.size() != b.size()) return n;
    return std::nullopt;
}

std::string Describe(const TraceMark& m) {
    std::ostringstream s;
    s << "page " << m.page << " " << m.kind;
    if (!m.text.empty()) s << " '" << m.text << "'";
    s << " [" << m.x1 << " " << m.y1 << " " << m.x2 << " " << m.y2 << "]";
    return s.str();
}

}  // namespace halvora::integration
