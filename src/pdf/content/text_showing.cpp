// ShowTextOperator: one text-showing operator becomes one text page object with its three
// renderings of the text, its position and matrices, and the advance of every glyph.
#include "pdf/content/text_showing.h"

#include "model/document_state.h"
#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "pdf/content/base14_metrics.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/text_operators.h"
#include "pdf/content/transparency_state.h"
#include "pdf/file/pdf_string.h"
#include "pdf/content/encoding_cmap.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

constexpr char16_t kCodeZero = kDecodedZero;

bool IsNextLineShow(const std::string& op) {
    return op == "'" || op == "''" || op == ">'" || op == ">''" || op == "\"" || op == ">\"";
}

bool IsDoubleQuote(const std::string& op) { return op == "\"" || op == ">\""; }

// Moves the line matrix down by the leading along its own y axis and restarts the line: with
// leading 14, [1 0 0 1 72 700] becomes [1 0 0 1 72 686]. This must come before decoding, which may
// already shift lineadvx.
void NextLineWithSpacing(TInterpState& st, const std::string& op) {
    TMatrixx& m = st.text.linematrix;
    m[4] -= st.text.leading * m[2];
    m[5] -= st.text.leading * m[3];
    st.text.lineadvx = 0;
    st.text.lineadvy = 0;
    try {
        st.text.charspacing = static_cast<float>(StrToFloatChecked(st.window.slot(4), 7));
    } catch (const StrToFloatError&) {
    }
    if (!IsDoubleQuote(op)) return;
    // The double quote takes word spacing, character spacing and string, found in slots 3, 4 and
    // 5. Text that is no number leaves the spacing as it was.
    try {
        st.text.wordspacing = static_cast<float>(StrToFloatChecked(st.window.slot(3), 7));
    } catch (const StrToFloatError&) {
    }
}

// Null means that the font's codes need no code page conversion; ShowTextOperator uses this as its
// test.
const char* IconvName(int32_t codepage) {
    switch (codepage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    default: return nullptr;
    }
}

// Applies l first, then c, with points as row vectors. The order matters: moving by 10 and then
// doubling puts the origin at 20, doubling first leaves it at 10.
TMatrixx Multiply(const TMatrixx& l, const TMatrixx& c) {
    return {l[0] * c[0] + l[1] * c[2],        l[0] * c[1] + l[1] * c[3],
            l[2] * c[0] + l[3] * c[2],        l[2] * c[1] + l[3] * c[3],
            l[4] * c[0] + l[5] * c[2] + c[4], l[4] * c[1] + l[5] * c[3] + c[5]};
}

// Creates textobj, which FillGeometry and AdvanceGlyphs write into, so it has to run first. It
// also has to follow the decoding, which sets st.text.smode; with several strings in one operand
// the last one decides.
void FillHeader(TInterpState& st, ttext& t, const TShowWork& w) {
    const std::string& op = st.window.op();
    t.objtyp = kObjText;
    t.textobj = std::make_unique<ttextobj>();
    t.textobj->disptext = w.display;
    t.textobj->codetext = w.codes;
    t.textobj->unitext = w.charset;
    t.textcommand = Latin1ToUtf16(st.window.slot(5) + " " + op);
    t.gstate = st.RecordState(true, true);
    RecordTransparency(st.doc, st.transparency, t);
    if (st.actualtext) {
        // Only the first record under an actual text carries it; later ones get an empty string,
        // so the text is not repeated.
        Rare(t).actualtext = st.actualtextgiven ? std::u16string() : *st.actualtext;
        st.actualtextgiven = true;
    }
    t.col1 = st.strokecolor;
    t.col2 = st.fillcolor;
    t.smode = st.text.smode;
    t.streampos = st.window.pos(5);
    t.streamend = st.window.pos(6);
    t.streamend2 = st.window.pos(6) + static_cast<int32_t>(op.size());
    t.page = st.thepage;
}

void FillGeometry(TInterpState& st, ttext& t) {
    const TInterpTextState& ts = st.text;
    // There may be no current font; the record then gets code page 0 and a descent of -100.
    const TPDFFont* f = st.doc.fontrecords.afont;
    t.alpha = ts.textangle + st.ctmangle;
    t.fontnr = ts.fontnumber;
    t.textobj->codepage = f ? f->fontcodepage : 0;
    t.textobj->fontvalue = f ? f->descent : -100;
    const TMatrixx& l = ts.linematrix;
    const TMatrixx& c = st.ctm;
    t.matrix0 = l;
    t.textobj->matrix1 = c;
    TMatrixx lf = l;
    // A negative size is kept as a flag, an absolute size and a flipped y part of the matrix.
    // matrix0 keeps the line matrix unflipped.
    if (ts.fontsize < 0) {
        lf[1] = -lf[1];
        lf[3] = -lf[3];
        t.fsizeisnegativ = true;
    }
    const TMatrixx m = Multiply(lf, c);
    t.textobj->matrix2 = m;
    // The start of the show on its line, so this has to be read before AdvanceGlyphs moves
    // lineadvx. A number leading a TJ array is already in it.
    t.textobj->xoffset = ts.lineadvx;
    t.xp = m[0] * ts.lineadvx + m[2] * ts.lineadvy + m[4];
    t.textobj->fsizeTf = std::fabs(ts.fontsize);
    t.fsize = std::fabs((lf[1] + lf[3]) * (c[1] + c[3]) * ts.fontsize);
    t.hoch = std::fabs((l[1] + l[3]) * (c[1] + c[3]) * ts.fontsize);
    // The baseline raised by the text rise and by hoch: with plain matrices, a line at 700, rise 3
    // and size 12 this gives 715.
    t.yp = (l[2] * ts.textrise + ts.lineadvx) * m[1] + (l[3] * ts.textrise + ts.lineadvy) * m[3] + m[5] + t.hoch;
    ttextobj& o = *t.textobj;
    // The line width scaled by half the sum of the four matrix terms: under [2 0 0 2 0 0] a width
    // of 1 becomes 2.
    o.textlinewidth = ((c[0] + c[2]) + (c[1] + c[3])) / 2 * st.linewidth;
    o.leading = ts.leading;
    o.textrise = ts.textrise;
    o.wordspacing = ts.wordspacing;
    o.hscaling = ts.hscaling;
    o.charspacing = ts.charspacing;
    o.rendermode = static_cast<uint8_t>(static_cast<int32_t>(std::nearbyint(ts.rendermode)) & 0xFF);
}

bool IsCourier(std::u16string_view name) {
    return name == u"Courier" || name == u"Courier-Bold" || name == u"Courier-BoldOblique" ||
           name == u"Courier-Oblique";
}

bool HasAnyWidth(const TPDFFont& f) {
    return f.hasmissingwidth || std::find(f.widthdefined.begin(), f.widthdefined.end(), true) != f.widthdefined.end();
}

// The advance of glyph i (0-based) of the show.
float ShowGlyphWidth(TInterpState& st, const ttext& t, const TShowWork& work, size_t i) {
    // The sources are tried in order: CID widths, the font's width table, its missing width,
    // standard font metrics, and last the screen font. Widths come in thousandths of the size, so
    // 500 at size 12 gives 6; with a negative font size the result is negative.
    const std::u16string& display = work.display;
    TInterpTextState& ts = st.text;
    TPDFFont* f = st.doc.fontrecords.afont;
    const char16_t code = t.textobj->codetext[i];
    if (f && f->hascidwidths && f->cidwidths) {
        // The CID an encoding CMap gives, else the code less the font's offset.
        const int64_t k = i < work.cids.size() ? int64_t{work.cids[i]}
                                               : int64_t{code == kCodeZero ? 0 : code} - f->cidcodeoffset;
        const TCIDWidths& w = *f->cidwidths;
        // The bounds test protects the table, since taking off the font's offset can make k
        // negative. A CID without an entry gets the default width.
        if (k >= 0 && k <= 65535 && w.present[static_cast<size_t>(k)]) {
            return w.widths[static_cast<size_t>(k)] / 1000.0f * ts.fontsize;
        }
        return w.defaultwidth / 1000.0f * ts.fontsize;
    }
    const int64_t k = int64_t{code == kCodeZero && ts.firstchar == 0 ? 0 : code} - ts.firstchar;
    // To be called only with a font present. Type3 widths are in glyph space and go through the
    // font matrix, whose first element is set to 0.001 in the record when the font gave none.
    const auto scaled = [&](float width) {
        if (f->type3) {
            if (!f->hasfontmatrix) f->fontmatrix[0] = 0.001f;
            return width * f->fontmatrix[0] * ts.fontsize;
        }
        return width / 1000.0f * ts.fontsize;
    };
    if (f && k >= 0 && k <= 255 && ts.widthdefined[static_cast<size_t>(k)]) return scaled(ts.widths[static_cast<size_t>(k)]);
    if (f && ts.hasmissingwidth) return scaled(ts.missingwidth);
    // A Type3 glyph has no outline elsewhere to measure: a code without a width advances nothing.
    if (f && f->type3) return 0;
    // A font without widths and without a program of its own is laid out as readers lay it out:
    // in the metrics of the standard font that stands in for it, not the screen font's.
    if (f && !f->embedded && !f->cidfont && !HasAnyWidth(*f)) {
        if (const auto w = StandInMetricWidth(*f, code == kCodeZero ? 0 : int32_t{code})) return *w / 1000.0f * ts.fontsize;
    }
    // The screen font is asked by Unicode character, not by code; the code stands in where the
    // display text is shorter.
    const char16_t ch = i < display.size() ? display[i] : code;
    const std::u16string family = f ? f->fontname : std::u16string();
    // Measured at size 1000, so that the result divided by 1000 scales to any font size.
    const float px = st.doc.screenfont.CharWidth(family, f && f->bold, f && f->italic, 1000, ch);
    if (f && IsCourier(f->fontname)) return ts.fontsize * 0.6f;
    return px * ts.fontsize / 1000.0f;
}

void AdvanceGlyphs(TInterpState& st, ttext& t, const TShowWork& w) {
    TInterpTextState& ts = st.text;
    const std::u16string& codes = t.textobj->codetext;
    // The display text and the codes can differ in length. All three lists get the longer one, and
    // entries without a code stay 0.
    const size_t n = std::max(w.display.size(), codes.size());
    std::vector<float>& wids = t.textobj->wids;
    std::vector<float>& adds = t.textobj->adds;
    std::vector<float>& gwids = t.textobj->gwids;
    wids.assign(n, 0);
    adds.assign(n, 0);
    gwids.assign(n, 0);
    const float before = ts.lineadvx;
    for (size_t i = 0; i < codes.size(); ++i) {
        wids[i] = ShowGlyphWidth(st, t, w, i);
        if (i < w.spacing.size()) {
            // The spacing entry holds word spacing less TJ numbers; character spacing is added for
            // each code, also for those without an entry.
            adds[i] = w.spacing[i] + ts.charspacing;
            gwids[i] = i < w.adjustment.size() ? w.adjustment[i] : 0;
        } else {
            adds[i] = ts.charspacing;
        }
        // Horizontal scaling acts on width and spacing together: a width of 6 with 0.5 added, at
        // 80 percent, advances 5.2.
        ts.lineadvx += (wids[i] + adds[i]) * ts.hscaling / 100.0f;
    }
    t.textobj->wid = ts.lineadvx - before;
}

// The CIDs of a code-page CMap's bytes, for the widths, where the CMap reads as many codes as the
// code page gave characters; none otherwise.
std::vector<uint32_t> CodePageCids(const TPDFFont& f, std::u16string_view codes, size_t characters) {
    std::vector<uint32_t> cids;
    if (!f.encodingcmap) return cids;
    std::vector<uint8_t> bytes;
    bytes.reserve(codes.size());
    for (const char16_t c : codes) bytes.push_back(c == kCodeZero ? 0 : static_cast<uint8_t>(c & 0xFF));
    for (size_t pos = 0; pos < bytes.size();) {
        const EncodingCMap::Code code = f.encodingcmap->NextCode(std::span(bytes).subspan(pos));
        pos += static_cast<size_t>(code.length);
        cids.push_back(f.encodingcmap->Cid(code));
    }
    // The widths are looked up by character index, so a list of another length would give
    // characters the CIDs of their neighbours. Without CIDs ShowGlyphWidth goes by the code.
    if (cids.size() != characters) cids.clear();
    return cids;
}

// Makes the record of the font number current: a borrowed record's number names the record it
// copies, which stays current until the next font selection.
void SelectShownFont(TInterpState& st) {
    FontState& fs = st.doc.fontrecords;
    const int32_t nr = st.text.fontnumber;
    // GetObject is called for its effect on the current record; its result is not used. A number
    // out of range leaves the current font alone.
    if (nr >= 0 && static_cast<uint32_t>(nr) < fs.fonts.count) fs.fonts.GetObject(static_cast<uint32_t>(nr));
}

}  // namespace

std::u16string ConvertCodePageText(std::u16string_view codes, int32_t codepage) {
    const char* name = IconvName(codepage);
    if (!name) return {};
    // Naming the byte order keeps iconv from writing a byte order mark, and the loop below joins
    // the bytes low one first.
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in;
    in.reserve(codes.size());
    for (const char16_t c : codes) in += static_cast<char>(c & 0xFF);
    std::string out(in.size() * 4 + 8, '\0');
    std::u16string result;
    char* src = in.data();
    size_t srcleft = in.size();
    while (srcleft > 0) {
        // Each round refills the buffer from its start; dstleft tells how much of it was written.
        char* dst = out.data();
        size_t dstleft = out.size();
        const size_t r = iconv(cd, &src, &srcleft, &dst, &dstleft);
        for (size_t i = 0; i + 1 < out.size() - dstleft; i += 2) {
            result += static_cast<char16_t>(static_cast<uint8_t>(out[i]) | (static_cast<uint8_t>(out[i + 1]) << 8));
        }
        if (r == static_cast<size_t>(-1)) {
            // A byte the code page does not map stands for itself, and reading goes on after it.
            result += static_cast<char16_t>(static_cast<uint8_t>(*src));
            // Stepping over one byte on each failure lets the loop end, also when a lead byte
            // stands alone at the end of the text.
            ++src;
            --srcleft;
            // A call without input returns the converter to its initial state, so that the failure
            // does not affect the bytes that follow.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return result;
}

void ShowTextOperator(TInterpState& st) {
    const std::string op = st.window.op();
    if (IsNextLineShow(op)) NextLineWithSpacing(st, op);
    TShowWork w;
    w.isarray = op == "TJ" || op == ">TJ";
    // Taken after the move to the next line, so a hidden show still keeps that move and gives back
    // only what its own operand changed.
    const float startadvx = st.text.lineadvx;
    DecodeShowOperand(st, w, st.window.slot(5));

    const TPDFFont* f = st.doc.fontrecords.afont;
    if (f && IconvName(f->fontcodepage)) {
        const std::u16string text = ConvertCodePageText(w.codes, f->fontcodepage);
        // The CIDs are read from the original byte codes, so this has to come before w.codes is
        // replaced by the converted text.
        w.cids = CodePageCids(*f, w.codes, text.size());
        w.display = text;
        w.codes = text;
    }
    if (!st.visible) {
        st.text.lineadvx = startadvx;  // a hidden show leaves the line where it found it
        return;
    }
    ttext& t = st.AppendRecord();
    FillHeader(st, t, w);
    FillGeometry(st, t);
    // Comes before AdvanceGlyphs, which reads the current font again for the widths.
    SelectShownFont(st);
    AdvanceGlyphs(st, t, w);
}

}  // namespace halvora
