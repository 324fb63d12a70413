// The text object markers (BT ET), the text state and positioning operators, Tm, and the font
// selection that Tf and Q run. Showing itself lives in text_showing.cpp.
#include "pdf/content/text_operators.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter_errors.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/transparency_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvora {

namespace {

void FillMarker(TInterpState& st, ttext& t, uint8_t kind) {
    t.objtyp = kind;
    t.gstate = st.RecordState(true, false);
    RecordTransparency(st.doc, st.transparency, t);
    t.streampos = st.window.pos(6);
    t.streamend = t.streampos + 2;
    t.page = st.thepage;
}

float Operand(const TInterpState& st, int slot, int site) {
    return static_cast<float>(StrToFloatChecked(st.window.slot(slot), site));
}

// A single-operand setter: the value changes only when its operand converts.
void SetFromOperand(TInterpState& st, float& value, int site) {
    float v = 0;
    if (ConvertOperands(st, {}, [&] { v = Operand(st, 5, site); })) value = v;
}

void NewLine(TInterpState& st) {
    st.text.lineadvx = 0;
    st.text.lineadvy = 0;
}

void FontOperator(TInterpState& st) {
    st.text.fontresname = st.window.slot(4);
    float size = 0;
    if (ConvertOperands(st, {}, [&] { size = Operand(st, 5, 106); })) {
        st.text.fontsize = size;
        SelectFontOperator(st);
    } else {
        st.doc.fontrecords.afont = nullptr;
    }
}

void NextLineOperator(TInterpState& st) {
    TMatrixx& m = st.text.linematrix;
    m[4] -= st.text.leading * m[2];
    m[5] -= st.text.leading * m[3];
    NewLine(st);
}

void MoveLineOperator(TInterpState& st, bool setleading) {
    float tx = 0, ty = 0;
    if (ConvertOperands(st, {}, [&] {
            tx = Operand(st, 4, 108);
            ty = Operand(st, 5, 109);
        })) {
        TMatrixx& m = st.text.linematrix;
        m[4] = tx * m[0] + ty * m[2] + m[4];
        m[5] = tx * m[1] + ty * m[3] + m[5];
        if (setleading) st.text.leading = -ty;
    }
    NewLine(st);
}

float LineAngle(float a, float b) {
    if (a == 0 && b == 0) return 0;
    const double length = std::sqrt(double(a) * a + double(b) * b);
    double angle = std::acos(std::clamp(a / length, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    if (b < 0) angle = -angle;
    return static_cast<float>(angle);
}

void TextMatrixOperator(TInterpState& st) {
    TMatrixx& m = st.text.linematrix;
    for (int i = 0; i < 6; ++i) {
        m[static_cast<size_t>(i)] =
            static_cast<float>(RepairedNumber(st, st.window.slot(i), 31, 32, {}));
    }
    if (std::isfinite(m[0]) && std::isfinite(m[1])) st.text.textangle = LineAngle(m[0], m[1]);
    NewLine(st);
}

// Copies the widths of the selected record into the text state, so that a later change of the
// record during the run leaves the values taken at Tf.
void TakeFont(TInterpState& st, uint32_t index) {
    FontState& fs = st.doc.fontrecords;
    TPDFFont& f = *fs.fonts.GetObject(index);
    st.text.fontnumber = f.borrowed ? f.borrowedfrom : static_cast<int32_t>(index);
    st.text.firstchar = f.firstchar;
    st.text.widths = f.widths;
    st.text.widthdefined = f.widthdefined;
    st.text.missingwidth = f.missingwidth;
    st.text.hasmissingwidth = f.hasmissingwidth;
}

bool NameAccepts(const TPDFFont& f, const std::u16string& name, int32_t pageindex) {
    for (uint32_t j = 0; j < f.resnames.count; ++j) {
        // The page first: a font shared by every page of a long document has a use per page.
        if (!f.newfont && !(j < f.respages.count && f.respages[j] == pageindex)) continue;
        if (f.resnames[j] == name) return true;
    }
    return false;
}

bool PageTakes(const TPDFFont& f, int32_t pageindex) {
    for (const int32_t p : f.respages) {
        if (p == pageindex || f.newfont || (f.resnames.count == 0 && !f.fromappearance)) return true;
    }
    return false;
}

bool RecordSelected(const TPDFFont& f, const std::u16string& name, int32_t pageindex) {
    if (!NameAccepts(f, name, pageindex)) {
        if (f.resname != name) return false;
        if (!f.newfont && f.resnames.count != 0) return false;
    }
    return PageTakes(f, pageindex);
}

void WriteFontNotFoundLine(TInterpState& st) {
    if (!ErrorLinesShown(st) || st.text.fontresname == "/R1") return;
    WriteErrorLine(st, st.doc.translation.LanguageMessage(165) + Latin1ToUtf16(st.text.fontresname));
}

}  // namespace

void BeginTextOperator(TInterpState& st) {
    ttext& t = st.AppendRecord();
    FillMarker(st, t, kObjBeginText);
    const TMatrixx& c = st.ctm;
    t.matrix0 = c;
    t.xw = c[0] + c[2];
    t.yh = c[1] + c[3];
    st.text.linematrix = kIdentityMatrix;
    NewLine(st);
    st.text.textangle = 0;
    st.text.intextobject = 1;
}

void EndTextOperator(TInterpState& st) {
    ttext& t = st.AppendRecord();
    FillMarker(st, t, kObjEndText);
    st.text.intextobject = 0;
}

void TextStateOperator(TInterpState& st) {
    const std::string& op = st.window.op();
    TInterpTextState& ts = st.text;
    if (op == "Tc") {
        SetFromOperand(st, ts.charspacing, 101);
    } else if (op == "Tw") {
        SetFromOperand(st, ts.wordspacing, 102);
    } else if (op == "Tz") {
        SetFromOperand(st, ts.hscaling, 103);
    } else if (op == "Tr") {
        SetFromOperand(st, ts.rendermode, 104);
    } else if (op == "Ts") {
        SetFromOperand(st, ts.textrise, 105);
    } else if (op == "Tf") {
        FontOperator(st);
    } else if (op == "TL") {
        SetFromOperand(st, ts.leading, 107);
    } else if (op == "T*") {
        // Positioning and showing act outside BT ... ET too, as readers of the format take them.
        NextLineOperator(st);
    } else if (op == "Td" || op == "TD") {
        MoveLineOperator(st, op == "TD");
    } else if (op == "Tm") {
        TextMatrixOperator(st);
    } else if (op == "Tj" || op == "TJ") {
        ShowTextOperator(st);
    }
}

void SelectFontOperator(TInterpState& st) {
    FontState& fs = st.doc.fontrecords;
    const std::u16string name = Latin1ToUtf16(st.text.fontresname);
    const int32_t pageindex = st.thepage - 1;
    auto& known = st.lookups.fonts.For(fs.fonts.count ? &fs.fonts[0] : nullptr, fs.fonts.count);
    auto [it, added] = known.try_emplace(name, -1);
    if (added) {
        for (uint32_t i = 0; i < fs.fonts.count; ++i) {
            if (RecordSelected(fs.fonts[i], name, pageindex)) {
                it->second = static_cast<int32_t>(i);
                break;
            }
        }
    }
    if (it->second >= 0) {
        TakeFont(st, static_cast<uint32_t>(it->second));
        return;
    }
    fs.afont = nullptr;
    WriteFontNotFoundLine(st);
}

}  // namespace halvora

namespace halvora {

void SelectFontObject(TInterpState& st, int32_t obj, int32_t gen, float size) {
    FontState& fs = st.doc.fontrecords;
    const int32_t pageindex = st.thepage - 1;
    st.text.fontsize = size;
    // The page's own name for the font first, so that Q restores it through the same look-up as
    // Tf; then any record of the object, for a font the page's resources do not list.
    int32_t any = -1;
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        const TPDFFont& f = fs.fonts[i];
        if (f.fontobj != obj || f.fontgen != gen) continue;
        if (any < 0) any = static_cast<int32_t>(i);
        for (uint32_t j = 0; j < f.resnames.count && j < f.respages.count; ++j) {
            if (f.respages[j] != pageindex) continue;
            st.text.fontresname = Utf16ToLatin1(f.resnames[j]);
            SelectFontOperator(st);
            return;
        }
    }
    if (any >= 0) {
        TakeFont(st, static_cast<uint32_t>(any));
        return;
    }
    fs.afont = nullptr;
}

}  // namespace halvora
