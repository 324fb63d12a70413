// Path construction, clip requests and painting. Every construction operator reads all its
// operands before it changes anything; one that cannot be read drops the operator.
#include "pdf/content/path_operators.h"

#include "foundation/utf.h"
#include "pdf/content/interpreter_errors.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/transparency_state.h"

#include <cmath>
#include <string>

namespace halvora {

namespace {

constexpr uint32_t kShadingGrey = 128 + 256 * 128 + 65536 * 128;
// The painting operators with and without a clip are 33 texts; sh adds one a shading name.
constexpr size_t kSharedPaintingTexts = 64;

// A zeroed point at the end of the path with the line style in force; (userx, usery) is its end
// before the CTM.
TPathPoint& NewPoint(TInterpState& st, float userx, float usery) {
    TPathPoint& p = st.curpath.Append({userx, usery});
    p.style = st.LineStyle();
    return p;
}

void MapByCtm(const TMatrixx& m, float& x, float& y) {
    const double ux = x, uy = y;
    x = static_cast<float>(m[0] * ux + m[2] * uy + m[4]);
    y = static_cast<float>(m[1] * ux + m[3] * uy + m[5]);
}

// The first byte of the path's operators: the first construction or clip operator since the
// last painting.
void RecordPathStart(TInterpState& st, int32_t position) {
    if (st.pathstarted) return;
    st.pathstart = position;
    st.pathstarted = true;
}

void AddSegment(TInterpState& st, float x1, float y1, float x2, float y2, float x3, float y3, uint8_t curve,
                uint8_t draws) {
    // A segment starts where the one before it ends: a path that begins with a segment gets the
    // move to the current point it implies.
    if (draws && st.curpath.empty()) {
        AddSegment(st, st.curx, st.cury, st.curx, st.cury, st.curx, st.cury, 0, 0);
        st.subpathstart = 0;
    }
    TPathPoint& p = NewPoint(st, x3, y3);
    p.c1x = x1;
    p.c1y = y1;
    p.c2x = x2;
    p.c2y = y2;
    p.endx = x3;
    p.endy = y3;
    p.curve = curve;
    p.draws = draws;
    st.curx = x3;
    st.cury = y3;
    MapByCtm(st.ctm, p.c1x, p.c1y);
    MapByCtm(st.ctm, p.endx, p.endy);
    MapByCtm(st.ctm, p.c2x, p.c2y);
}

void AddLine(TInterpState& st, float x, float y, uint8_t closes) {
    const float fromx = st.curx, fromy = st.cury;
    AddSegment(st, fromx, fromy, x, y, x, y, 0, 1);
    st.curpath.back().closes = closes;
}

float Operand(TInterpState& st, int slot, int site) {
    return static_cast<float>(StrToFloatChecked(st.window.slot(slot), site));
}

int32_t SlotPosition(const TInterpState& st, int slot) { return st.window.pos(slot); }

// Appends the segment that closes the current subpath; its end is the subpath's first point.
void CloseSubpath(TInterpState& st) {
    if (st.curpath.empty()) return;
    // A Q may have put back a shorter path than the one the subpath start was taken from.
    const int32_t first = st.subpathstart >= 0 && st.subpathstart < st.curpath.count() ? st.subpathstart : 0;
    // A subpath that begins with a segment begins where that segment starts.
    const int32_t at = st.curpath[first].draws == 1 && first > 0 ? first - 1 : first;
    const float pagex = st.curpath[at].endx;
    const float pagey = st.curpath[at].endy;
    const TPathXY user = st.curpath.UserEnd(at);

    float fromx = st.curx, fromy = st.cury;
    MapByCtm(st.ctm, fromx, fromy);
    TPathPoint& p = NewPoint(st, user.x, user.y);
    p.draws = 1;
    p.closes = 1;
    p.c1x = fromx;
    p.c1y = fromy;
    p.endx = p.c2x = pagex;
    p.endy = p.c2y = pagey;
    st.curx = user.x;
    st.cury = user.y;
}

// The operator text of a path painted now, shared with the earlier paths painted with the same.
TCommandText PaintingText(TInterpState& st, const std::string& op) {
    const std::u16string text = Latin1ToUtf16(st.pendingtext.empty() ? op : st.pendingtext + " " + op);
    for (const TCommandText& known : st.paintingtexts) {
        if (known == text) return known;
    }
    // Shading names make the list as long as the page's distinct sh operands; keep it short.
    if (st.paintingtexts.size() >= kSharedPaintingTexts) return TCommandText(text);
    return st.paintingtexts.emplace_back(text);
}

void FillPaintedRecord(TInterpState& st, ttext& t, const std::string& op) {
    const TMatrixx& m = st.ctm;
    t.objtyp = kObjPath;
    t.textcommand = PaintingText(st, op);
    t.stroke = op == "S" || op == "s" || op == "B" || op == "b" || op == "B*" || op == "b*";
    t.fill = (op == "f*" || op == "B*" || op == "b*") ? 2
             : (op == "f" || op == "F" || op == "B" || op == "b" || op == "sh") ? 1
                                                                                 : 0;
    t.setclip = st.clipmode;
    t.issh = op == "sh";
    t.candeleteasvector = op != "n";
    t.col1 = st.strokecolor;
    t.col2 = t.issh ? kShadingGrey : st.fillcolor;
    t.gstate = st.RecordState(true, true);
    RecordTransparency(st.doc, st.transparency, t);
    t.streampos = SlotPosition(st, 6);
    t.streamend = t.streampos + st.window.lastlen();
    t.streamend2 = st.pathstart == -1 ? t.streampos : st.pathstart;
    t.xp = m[4];
    t.yp = m[5];
    t.xw = m[0] + m[2];
    t.yh = m[1] + m[3];
    t.matrix0 = m;
    t.fsize = 12.0f;
    t.hoch = 12.0f;
    t.page = st.thepage;
}

}  // namespace

bool ClosesBeforePainting(std::string_view op) {
    return op == "s" || op == "f" || op == "f*" || op == "b" || op == "b*" || op == "sh";
}

void MoveLineToOperator(TInterpState& st) {
    float x = 0, y = 0;
    if (!ConvertOperands(st, {4, 5}, [&] {
            x = Operand(st, 4, 27);
            y = Operand(st, 5, 28);
        })) {
        return;
    }
    const bool line = st.window.op() == "l";
    AddSegment(st, st.curx, st.cury, x, y, x, y, 0, line ? 1 : 0);
    if (!line) st.subpathstart = st.curpath.count() - 1;
    RecordPathStart(st, SlotPosition(st, 4));
}

void CurveToOperator(TInterpState& st) {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    if (!ConvertOperands(st, {0, 1, 2, 3, 4, 5}, [&] {
            x1 = Operand(st, 0, 13);
            y1 = Operand(st, 1, 14);
            x3 = Operand(st, 4, 15);
            y3 = Operand(st, 5, 16);
            x2 = Operand(st, 2, 17);
            y2 = Operand(st, 3, 18);
        })) {
        return;
    }
    AddSegment(st, x1, y1, x2, y2, x3, y3, 1, 1);
    RecordPathStart(st, SlotPosition(st, 0));
}

void CurveToVOperator(TInterpState& st) {
    float x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    if (!ConvertOperands(st, {2, 3, 4, 5}, [&] {
            x3 = Operand(st, 4, 19);
            y3 = Operand(st, 5, 20);
            x2 = Operand(st, 2, 21);
            y2 = Operand(st, 3, 22);
        })) {
        return;
    }
    AddSegment(st, st.curx, st.cury, x2, y2, x3, y3, 1, 1);
    RecordPathStart(st, SlotPosition(st, 2));
}

void CurveToYOperator(TInterpState& st) {
    float x1 = 0, y1 = 0, x3 = 0, y3 = 0;
    if (!ConvertOperands(st, {2, 3, 4, 5}, [&] {
            x1 = Operand(st, 2, 23);
            y1 = Operand(st, 3, 24);
            x3 = Operand(st, 4, 25);
            y3 = Operand(st, 5, 26);
        })) {
        return;
    }
    AddSegment(st, x1, y1, x3, y3, x3, y3, 1, 1);
    RecordPathStart(st, SlotPosition(st, 2));
}

void ClosePathOperator(TInterpState& st) {
    if (st.curpath.empty()) return;
    CloseSubpath(st);
    RecordPathStart(st, SlotPosition(st, 6));
}

void RectangleOperator(TInterpState& st) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!ConvertOperands(st, {2, 3, 4, 5}, [&] {
            x = Operand(st, 2, 36);
            y = Operand(st, 3, 37);
            w = Operand(st, 4, 38);
            h = Operand(st, 5, 39);
        })) {
        return;
    }
    st.curx = x;
    st.cury = y;
    AddSegment(st, x, y, x, y, x, y, 0, 0);
    st.subpathstart = st.curpath.count() - 1;
    AddLine(st, x + w, y, 0);
    AddLine(st, x + w, y + h, 0);
    AddLine(st, x, y + h, 0);
    AddLine(st, x, y, 1);
    RecordPathStart(st, SlotPosition(st, 2));
}

void ClipOperator(TInterpState& st) {
    st.clipmode = 1;
    st.pendingtext = "W";
    RecordPathStart(st, SlotPosition(st, 6));
}

void ClipEvenOddOperator(TInterpState& st) {
    st.clipmode = 2;
    st.pendingtext = "W*";
    RecordPathStart(st, SlotPosition(st, 6));
}

void PaintPathOperator(TInterpState& st) {
    const std::string op = st.window.op();
    st.pathstarted = false;
    if (ClosesBeforePainting(op) && !st.curpath.empty()) CloseSubpath(st);
    st.subpathstart = 0;
    if (st.visible) {
        ttext& t = st.AppendRecord();
        FillPaintedRecord(st, t, op);
        const int64_t points = st.curpath.count();
        if (st.recordedpoints + points <= kMaxRecordedPathPoints) {
            st.recordedpoints += points;
            t.path = st.curpath.Take();
        }
    }
    st.pathstart = -1;
    st.curpath.Release();
    st.pendingtext.clear();
    st.clipmode = 0;
}

}  // namespace halvora
