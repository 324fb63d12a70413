// q and Q with their markers, cm, and the line style operators w J j d.
#include "pdf/content/interpreter_graphics_state.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter_errors.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/text_operators.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace halvora {

namespace {

TSavedGState SavedGraphicsState(const TInterpState& st) {
    TSavedGState g;
    g.fillispattern = st.fillispattern;
    g.strokeispattern = st.strokeispattern;
    g.pat0comp = st.pat0comp;
    g.pat1comp = st.pat1comp;
    g.gsmatrix = st.gsmatrix;
    g.ctm = st.ctm;
    g.strokecolor = st.strokecolor;
    g.fillcolor = st.fillcolor;
    g.gstatenrcur = st.gstatenrcur;
    g.transparency = st.transparency;
    g.charspacing = st.text.charspacing;
    g.wordspacing = st.text.wordspacing;
    g.hscaling = st.text.hscaling;
    g.rendermode = st.text.rendermode;
    g.textrise = st.text.textrise;
    g.leading = st.text.leading;
    g.fontsize = st.text.fontsize;
    g.gstatenamecur = st.gstatenamecur;
    g.fontresname = st.text.fontresname;
    g.fillcsindex = st.fillcsindex;
    g.strokecsindex = st.strokecsindex;
    g.pat0col = st.pat0col;
    g.pat1col = st.pat1col;
    g.pat0 = st.pat0;
    g.pat1 = st.pat1;
    g.sourcecolours = st.sourcecolours;
    return g;
}

void PutBack(TInterpState& st, TSavedGState& g) {
    st.fillispattern = g.fillispattern;
    st.strokeispattern = g.strokeispattern;
    st.pat0comp = g.pat0comp;
    st.pat1comp = g.pat1comp;
    st.gsmatrix = g.gsmatrix;
    st.ctm = g.ctm;
    st.strokecolor = g.strokecolor;
    st.fillcolor = g.fillcolor;
    st.gstatenrcur = g.gstatenrcur;
    st.transparency = g.transparency;
    st.text.charspacing = g.charspacing;
    st.text.wordspacing = g.wordspacing;
    st.text.hscaling = g.hscaling;
    st.text.rendermode = g.rendermode;
    st.text.textrise = g.textrise;
    st.text.leading = g.leading;
    st.text.fontsize = g.fontsize;
    st.gstatenamecur = std::move(g.gstatenamecur);
    st.text.fontresname = std::move(g.fontresname);
    st.fillcsindex = g.fillcsindex;
    st.strokecsindex = g.strokecsindex;
    st.pat0col = g.pat0col;
    st.pat1col = g.pat1col;
    st.pat0 = g.pat0;
    st.pat1 = g.pat1;
    st.sourcecolours = std::move(g.sourcecolours);
}

void PutBack(TInterpState& st, TSavedPath& p) {
    st.linewidth = p.linewidth;
    st.linecap = p.linecap;
    st.linejoin = p.linejoin;
    st.dashphase = p.dashphase;
    st.dasharray = std::move(p.dasharray);
    st.curpath.Restore(std::move(p.curpath));
}

// The q and Q markers: kind 2 with an empty path, made whatever the visibility.
void AppendStateMarker(TInterpState& st, bool save) {
    ttext& t = st.AppendRecord();
    t.objtyp = kObjPath;
    t.saveclippath = save;
    t.restoreclippath = !save;
    t.gstate = st.RecordState(false, false);
    t.page = st.thepage;
}

void WriteUnexpectedQLine(TInterpState& st) {
    if (!ErrorLinesShown(st)) return;
    std::u16string line = st.doc.translation.LanguageMessage(166);
    line += u" (";
    for (int i = 0; i < TokenWindow::kSlots; ++i) {
        if (i > 0) line += u';';
        line += Latin1ToUtf16(st.window.slot(i));
    }
    line += u')';
    WriteErrorLine(st, line);
}

float ToSingle(double v) {
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

}  // namespace

float CtmAngle(float a, float b) {
    if (a == 0 && b == 0) return 0;
    const double length = std::sqrt(double(a) * a + double(b) * b);
    double angle = std::acos(std::clamp(a / length, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    if (!std::isfinite(angle)) return 0;
    if (b < 0) angle = -angle;
    return static_cast<float>(angle);
}

void SaveStateOperator(TInterpState& st) {
    st.statestack.push_back(SavedGraphicsState(st));
    st.pathstack.push_back(TSavedPath{st.curpath.Save(), st.linewidth, st.linecap, st.linejoin, st.dashphase,
                                      st.dasharray});
    AppendStateMarker(st, true);
}

void RestoreStateOperator(TInterpState& st) {
    if (!st.statestack.empty()) {
        PutBack(st, st.statestack.back());
        st.statestack.pop_back();
        SelectFontOperator(st);
    } else {
        WriteUnexpectedQLine(st);
    }
    AppendStateMarker(st, false);
    if (!st.pathstack.empty()) {
        PutBack(st, st.pathstack.back());
        st.pathstack.pop_back();
    }
    st.ctmangle = CtmAngle(st.ctm[0], st.ctm[1]);
}

void ConcatMatrixOperator(TInterpState& st) {
    double m[6];
    for (int i = 0; i < 6; ++i) m[i] = RepairedNumber(st, st.window.slot(i), 40, 41, {0, 1, 2, 3, 4, 5});
    const double a = st.ctm[0], b = st.ctm[1], c = st.ctm[2], d = st.ctm[3], e = st.ctm[4], f = st.ctm[5];
    st.ctm = {ToSingle(m[0] * a + m[1] * c),     ToSingle(m[0] * b + m[1] * d),
              ToSingle(m[2] * a + m[3] * c),     ToSingle(m[2] * b + m[3] * d),
              ToSingle(m[4] * a + m[5] * c + e), ToSingle(m[4] * b + m[5] * d + f)};
    st.ctmangle = CtmAngle(st.ctm[0], st.ctm[1]);
}

void LineWidthOperator(TInterpState& st) {
    double width = 0;
    if (ConvertOperands(st, {5}, [&] { width = StrToFloatChecked(st.window.slot(5), 110); })) {
        st.linewidth = ToSingle(width);
    }
}

void LineCapOperator(TInterpState& st) {
    if (const std::optional<int32_t> cap = IntegerOperand(st, 5)) st.linecap = static_cast<uint8_t>(*cap & 0xFF);
}

void LineJoinOperator(TInterpState& st) {
    if (const std::optional<int32_t> join = IntegerOperand(st, 5)) st.linejoin = static_cast<uint8_t>(*join & 0xFF);
}

void DashOperator(TInterpState& st) {
    if (const std::optional<int32_t> phase = IntegerOperand(st, 5)) st.dashphase = *phase;

    // Digits and points only: a sign or an exponent letter just ends the number being read.
    std::vector<float> lengths;
    double value = 0;
    double decimal = 0;  // weight of the next decimal digit; 0 before the point
    bool reading = false;
    for (const char ch : st.window.slot(4)) {
        if (ch >= '0' && ch <= '9') {
            if (decimal == 0) {
                value = value * 10 + (ch - '0');
            } else {
                value += (ch - '0') * decimal;
                decimal /= 10;
            }
            reading = true;
        } else if (ch == '.') {
            decimal = 0.1;
            reading = true;
        } else if (reading) {
            lengths.push_back(ToSingle(value));
            value = 0;
            decimal = 0;
            reading = false;
        }
    }
    st.dasharray = lengths.empty() ? TDashArray() : TDashArray(std::move(lengths));
}

}  // namespace halvora
