/*
 * Parses the words that follow a step's verb, checks them and calls the matching editing function
 * on the document. RunObjectStep offers the verb to redaction, shapes, paths and property changes
 * in turn, then handles ungrouping and splitting itself. The editing functions are not passed the
 * page number, so doc.view.pageed is set before they are called and keeps that page afterwards. A
 * result has three cases: nullopt for a verb that is not handled here, an empty string for
 * success, and otherwise the reason for the failure.
 */
#include "object_steps.h"

#include "edit/objects/new_shapes.h"
#include "edit/objects/path_editing.h"
#include "edit/objects/property_changes.h"
#include "edit/objects/redaction.h"
#include "edit/objects/selection.h"
#include "model/document_state.h"

#include <array>
#include <map>
#include <string_view>
#include <vector>

namespace editsteps {
namespace {

using namespace halvora;

// The drawing tools by the words of their buttons.
const std::map<std::string_view, ShapeTool>& ShapeNames() {
    // "dimension" maps to None because it has no ShapeTool value here; ShapeStep tells it apart by
    // its name and sets NewShape::dimension.
    static const std::map<std::string_view, ShapeTool> names{
        {"brush", ShapeTool::Brush},
        {"circle", ShapeTool::Circle},
        {"ellipse", ShapeTool::Ellipse},
        {"square", ShapeTool::Square},
        {"rectangle", ShapeTool::Rectangle},
        {"table", ShapeTool::Table},
        {"polyline", ShapeTool::Polyline},
        {"polygon", ShapeTool::Polygon},
        {"bezier-curve", ShapeTool::BezierCurve},
        {"arrow", ShapeTool::Arrow},
        {"line-horizontal", ShapeTool::LineHorizontal},
        {"line-vertical", ShapeTool::LineVertical},
        {"line", ShapeTool::Line},
        {"double-line", ShapeTool::DoubleLine},
        {"dimension", ShapeTool::None},
    };
    return names;
}

// Reads words to its end, even after a bad number, and reports that only through ok. No words at
// all give an empty vector with ok true, so callers must check the size as well.
std::vector<float> Floats(std::istringstream& words, bool& ok) {
    std::vector<float> v;
    ok = true;
    for (std::string w; words >> w;) {
        try {
            size_t used = 0;
            v.push_back(std::stof(w, &used));
            // stof stops at the first character it cannot use: "3x" yields 3 with used 1 against a
            // size of 2, so it is refused.
            if (used != w.size()) ok = false;
        } catch (const std::exception&) {
            ok = false;
        }
    }
    return v;
}

// shape NAME X1 Y1 X2 Y2 [X3 Y3 [X4 Y4]]: page points. The third point is the ellipse's axis end,
// the dimension's line or the curve's first control; the fourth the curve's mirrored handle.
// Strokes, polylines and polygons run through all points given.
std::string ShapeStep(DocumentState& doc, int32_t page, std::istringstream& words) {
    std::string name;
    words >> name;
    const auto it = ShapeNames().find(name);
    if (it == ShapeNames().end()) return "unknown shape \"" + name + "\"";
    bool ok = false;
    const std::vector<float> v = Floats(words, ok);
    // The values are X Y pairs, so only 4, 6 or 8 of them pass.
    if (!ok || v.size() < 4 || v.size() % 2 != 0 || v.size() > 8) return "shape needs two to four points";
    doc.view.pageed = page;
    NewShape s;
    s.tool = it->second;
    s.dimension = name == "dimension";
    s.picleft = v[0];
    s.pictop = v[1];
    s.picright = v[2];
    s.picbottom = v[3];
    // A third point fills both pairs of fields, and a fourth then replaces only pictempx and
    // pictempy. With 10 10 90 10 30 50 70 50, picstart ends as 30 50 and pictemp as 70 50.
    if (v.size() >= 6) {
        s.pictempx = s.picstartx = v[4];
        s.pictempy = s.picstarty = v[5];
    }
    if (v.size() == 8) {
        s.pictempx = v[6];
        s.pictempy = v[7];
    }
    // page counts from 1 and the array from 0; page is not checked here, so the caller must pass
    // one that exists.
    const TPageBox& box = doc.pages[static_cast<size_t>(page - 1)].pagebox;
    // brushcords holds every point relative to the page box's x1, y1 corner, cut to whole units: x
    // 72.9 with x1 at 10 gives 62. The pic fields keep the coordinates as given.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        s.brushcords.push_back({static_cast<int32_t>(v[i] - box.x1), static_cast<int32_t>(v[i + 1] - box.y1)});
    }
    // Only these two have their corners sorted, to left <= right and bottom <= top: 90 20 10 80
    // becomes left 10, top 80, right 90, bottom 20. The other tools keep the order of their
    // points, and brushcords is already filled in the given order.
    if (s.tool == ShapeTool::Rectangle || s.tool == ShapeTool::Table) {
        if (s.picleft > s.picright) std::swap(s.picleft, s.picright);
        if (s.picbottom > s.pictop) std::swap(s.picbottom, s.pictop);
    }
    return AddNewGrafik(doc, s) ? std::string() : std::string("the shape was not added");
}

// The index in texte of path n (from 1) of the page, q and Q markers not counted; -1 when none.
int32_t PathOfPage(const DocumentState& doc, int32_t page, int32_t n) {
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        // The countdown comes last in the condition, so only matching paths lower n. An n of 0 or
        // less never reaches zero here and ends in -1.
        if (t.page == page && t.objtyp == kObjPath && !IsStateMarker(t) && --n == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

// path INDEX POINT ACTION: one point command on path INDEX (from 1) of the page at point POINT
// (from 0, as the vertex menu counts them).
std::string PathStep(DocumentState& doc, int32_t page, std::istringstream& words) {
    int32_t index = 0, point = 0;
    std::string action;
    if (!(words >> index >> point >> action)) return "path needs INDEX POINT ACTION";
    doc.view.pageed = page;
    const int32_t i = PathOfPage(doc, page, index);
    if (i < 0) return "no path " + std::to_string(index) + " on the page";
    // The calls below receive only the document and the path's index, so the point has to be
    // stored in the path's record first.
    Rare(doc.texte[static_cast<size_t>(i)]).linenr = point;
    bool done = false;
    if (action == "line") done = StraightLineActionExecute(doc, i);
    else if (action == "spline") done = InKurveActionExecute(doc, i);
    else if (action == "break") done = BreakPathActionExecute(doc, i);
    else if (action == "delete") done = DeletePointActionExecute(doc, i);
    else if (action == "insert") done = InsertpointActionExecute(doc, i);
    else if (action == "close") done = ChangePaintOperator(doc, i, PaintChange::Close);
    else if (action == "open") done = ChangePaintOperator(doc, i, PaintChange::Open);
    else if (action == "oddeven") done = ChangePaintOperator(doc, i, PaintChange::OddEven);
    else if (action == "nonzero") done = ChangePaintOperator(doc, i, PaintChange::NonZero);
    else if (action == "ungroup") done = UngroupOneVektorObjectExecute(doc, i);
    else return "unknown path action \"" + action + "\"";
    return done ? std::string() : std::string("the path could not be edited");
}

// RRGGBB as a colour with red in the low byte; nullopt for "-" or a malformed value.
std::optional<int64_t> Rgb(const std::string& w, bool& ok) {
    // Both "-" and a bad value return nullopt; only the bad one clears ok. ok is never set to true
    // here, so one flag can serve several calls.
    if (w == "-") return std::nullopt;
    if (w.size() != 6 || w.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        ok = false;
        return std::nullopt;
    }
    const auto v = std::stoul(w, nullptr, 16);
    // Swaps the outer bytes and leaves green in place: FF8000 becomes 0x0080FF.
    return static_cast<int64_t>(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
}

// The property steps on the selection of the page: color LINE|- FILL|-, width W, fill 0|1|2,
// opacity S F (percent).
std::optional<std::string> PropertyStep(DocumentState& doc, int32_t page, const std::string& verb,
                                        std::istringstream& words) {
    doc.view.pageed = page;
    const auto done = [](bool ok) { return ok ? std::string() : std::string("nothing was changed"); };
    if (verb == "color") {
        std::string line, fill;
        if (!(words >> line >> fill)) return "color needs LINE and FILL (RRGGBB or -)";
        bool ok = true;
        const auto l = Rgb(line, ok);
        const auto f = Rgb(fill, ok);
        if (!ok) return "color needs LINE and FILL (RRGGBB or -)";
        // The two flags tell "-" apart from black, as both arrive as the value 0.
        return done(SetColor1(doc, l.value_or(0), f.value_or(0), l.has_value(), f.has_value()));
    }
    bool ok = false;
    // This drains words before the verb is matched, so a new step that reads its own words must be
    // tested ahead of PropertyStep in RunObjectStep.
    const std::vector<float> v = Floats(words, ok);
    if (verb == "width") {
        // Written as a negated >= so that "nan", which stof accepts, is refused too.
        if (!ok || v.size() != 1 || !(v[0] >= 0)) return "width needs one width";
        return done(SetObjectsLineWidth(doc, v[0]));
    }
    if (verb == "fill") {
        if (!ok || v.size() != 1 || (v[0] != 0 && v[0] != 1 && v[0] != 2)) return "fill needs 0, 1 or 2";
        return done(SetObjectsFillMode(doc, static_cast<int32_t>(v[0])));
    }
    if (verb == "opacity") {
        if (!ok || v.size() != 2 || v[0] < 1 || v[0] > 100 || v[1] < 1 || v[1] > 100) return "opacity needs S and F from 1 to 100";
        // SetOpaCity takes no values of its own, so the percentages are passed through
        // doc.objectedit, with fractions cut off.
        doc.objectedit.SOpa = static_cast<int32_t>(v[0]);
        doc.objectedit.FOpa = static_cast<int32_t>(v[1]);
        return done(SetOpaCity(doc));
    }
    return std::nullopt;
}

// redact X1 Y1 X2 Y2: page points from the page box's lower-left corner.
std::string RedactStep(DocumentState& doc, int32_t page, std::istringstream& words,
                       std::vector<std::string>& unredacted) {
    bool ok = false;
    const std::vector<float> v = Floats(words, ok);
    if (!ok || v.size() != 4) return "redact needs X1 Y1 X2 Y2";
    doc.view.pageed = page;
    const RedactionResult r = RedactContent(doc, {v[0], v[1], v[2], v[3]});
    // Added to what the caller already holds, and also when the redaction as a whole failed.
    unredacted.insert(unredacted.end(), r.unredacted.begin(), r.unredacted.end());
    return r.done ? std::string() : std::string("the page could not be redacted");
}

}  // namespace

std::optional<std::string> RunObjectStep(DocumentState& doc, int32_t page, const std::string& verb,
                                         std::istringstream& words, std::vector<std::string>& unredacted) {
    if (verb == "redact") return RedactStep(doc, page, words, unredacted);
    if (verb == "shape") return ShapeStep(doc, page, words);
    if (verb == "path") return PathStep(doc, page, words);
    // This tests whether there is a result, not whether it is empty: the empty string of a
    // successful property step returns here as well.
    if (auto property = PropertyStep(doc, page, verb, words)) return property;
    if (verb == "ungroup" || verb == "split") {
        doc.view.pageed = page;
        // Checked first so that an empty selection gets its own message instead of the general
        // failure.
        if (CountSelected(doc, page) == 0) return std::string("nothing is selected");
        const bool done = verb == "ungroup" ? UngroupActionExecute(doc) : SplitIntoLinesActionExecute(doc);
        return done ? std::string() : std::string("the page could not be edited");
    }
    return std::nullopt;
}

}  // namespace editsteps
