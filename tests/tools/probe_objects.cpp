// The probe's "objects" section: the records the interpreter makes of a page, in list order, with
// the byte range of their operators, how paths are painted, colours, and page-space boxes.
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"
#include "probe_sections.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace probe {

namespace {

using halvora::ttext;

// Shortest text that reads back as the same float.
std::string Number(float v) {
    if (!std::isfinite(v)) return "0";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Array(std::initializer_list<double> values) {
    std::string s = "[";
    bool first = true;
    for (const double v : values) {
        if (!first) s += ", ";
        first = false;
        s += Number(static_cast<float>(v));
    }
    return s + "]";
}

std::string Rgb(uint32_t colour) {
    return Array({static_cast<double>(colour & 0xFF), static_cast<double>((colour >> 8) & 0xFF),
                  static_cast<double>((colour >> 16) & 0xFF)});
}

const char* Kind(const ttext& t) {
    switch (t.objtyp) {
        case halvora::kObjText: return "text";
        case halvora::kObjPicture: return t.bildnr == -1 ? "inline-image" : "xobject";
        case halvora::kObjBeginText: return "text-begin";
        case halvora::kObjEndText: return "text-end";
        default: break;
    }
    if (t.saveclippath) return "q";
    if (t.restoreclippath) return "Q";
    return "path";
}

const char* Paint(const ttext& t) {
    const char* fills[] = {"", "fill", "eofill"};
    if (t.fill > 2) return "none";
    if (t.fill != 0) return t.stroke ? (t.fill == 1 ? "fill-stroke" : "eofill-stroke") : fills[t.fill];
    if (t.stroke) return "stroke";
    return t.setclip != 0 ? "clip" : "none";
}

// Length of the operator token that starts at `at` (regular characters up to a delimiter).
int32_t OperatorLength(const std::vector<uint8_t>& content, int32_t at) {
    int32_t n = 0;
    while (at + n < static_cast<int32_t>(content.size())) {
        const uint8_t c = content[static_cast<size_t>(at + n)];
        if (c <= ' ' || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
            c == '}' || c == '/' || c == '%')
            break;
        ++n;
    }
    return n;
}

// First and last byte of the record's operators; nothing for q and Q markers, whose positions
// are not recorded.
std::string Range(const ttext& t, const std::vector<uint8_t>& content) {
    switch (t.objtyp) {
        case halvora::kObjText:
            return Array({static_cast<double>(t.streampos),
                          static_cast<double>(t.streamend + std::max(OperatorLength(content, t.streamend), 1) - 1)});
        case halvora::kObjPicture:
            // A Do covers its name through "Do"; an inline image BI through EI.
            return t.bildnr == -1 ? Array({static_cast<double>(t.streampos), static_cast<double>(t.streamend - 1)})
                                  : Array({static_cast<double>(t.streampos), static_cast<double>(t.streamend)});
        case halvora::kObjBeginText:
        case halvora::kObjEndText:
            return Array({static_cast<double>(t.streampos), static_cast<double>(t.streamend - 1)});
        default: break;
    }
    if (halvora::IsStateMarker(t)) return "null";
    return Array({static_cast<double>(t.streamend2), static_cast<double>(t.streamend - 1)});
}

// The box of a path's points on the page: drawn segments by both ends and both control points,
// moves by their end point unless another move or the end of the path follows (such a move
// starts nothing that is painted). A path of moves only is boxed by them all.
std::string PathBox(const ttext& t) {
    if (t.path.empty()) return "null";
    float x1 = std::numeric_limits<float>::max(), y1 = x1;
    float x2 = -x1, y2 = -x1;
    auto take = [&](float x, float y) {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    };
    const bool draws = std::any_of(t.path.begin(), t.path.end(), [](const halvora::TPathPoint& p) { return p.draws != 0; });
    for (size_t i = 0; i < t.path.size(); ++i) {
        const halvora::TPathPoint& p = t.path[i];
        if (p.draws == 0) {
            const bool starts = i + 1 < t.path.size() && t.path[i + 1].draws != 0;
            if (starts || !draws) take(p.endx, p.endy);
            continue;
        }
        take(p.endx, p.endy);
        const halvora::TPathXY s = halvora::SegmentStart(t.path, i);
        take(s.x, s.y);
        take(p.c1x, p.c1y);
        take(p.c2x, p.c2y);
    }
    return Array({x1, y1, x2, y2});
}

std::string Record(const ttext& t, const std::vector<uint8_t>& content) {
    std::string s = "{\"kind\": \"" + std::string(Kind(t)) + "\", \"range\": " + Range(t, content);
    if (t.objtyp == halvora::kObjPath && !halvora::IsStateMarker(t)) {
        s += ", \"paint\": \"" + std::string(Paint(t)) + "\"";
        if (t.setclip != 0) s += std::string(", \"clip\": ") + (t.setclip == 2 ? "\"evenodd\"" : "\"nonzero\"");
        if (t.gstate->pat0 > 0) s += ", \"fill_pattern\": true";
        s += ", \"line_width\": " + Number(t.path.empty() ? 0 : t.path.front().style->pagewidth);
        s += ", \"segments\": " + std::to_string(t.path.size());
        s += ", \"bbox\": " + PathBox(t);
    } else if (t.objtyp == halvora::kObjPicture) {
        s += ", \"bbox\": " + Array({t.xp, t.yp, t.xp + t.xw, t.yp + t.yh});
    }
    if (t.objtyp <= halvora::kObjPath && !halvora::IsStateMarker(t)) {
        s += ", \"stroke_rgb\": " + Rgb(t.col1) + ", \"fill_rgb\": " + Rgb(t.col2);
    }
    return s + "}";
}

}  // namespace

std::string PageObjectsJson(halvora::DocumentState& doc, int32_t pageIndex, bool split_forms) {
    if (pageIndex < 0 || static_cast<uint32_t>(pageIndex) >= doc.pages.count) return {};
    halvora::TPageRec& page = doc.pages[static_cast<uint32_t>(pageIndex)];
    const int32_t thepage = pageIndex + 1;
    doc.interp.donotsaveundointerpret = true;
    doc.interp.DivideFormsCheck = split_forms;
    doc.interp.SplitGroupedXObjects = split_forms;
    halvora::LoadPageContent(doc, page);
    halvora::InterPretPage(doc, page.content, page.contentlen, thepage, false, false, nullptr, doc.texte, doc.Ltexte,
                           false, false, 0, 0);
    std::string s = "[";
    bool first = true;
    for (const ttext& t : doc.texte) {
        if (t.page != thepage) continue;
        if (!first) s += ", ";
        first = false;
        s += Record(t, page.content);
    }
    // Only one page's records are kept at a time: large documents stay small in memory.
    halvora::ClearTextList(doc.texte);
    return s + "]";
}

}  // namespace probe
