// DeInterPretPage: paths, texts, pictures and inline images written anew from their records.
#include "pdf/writer/page_regeneration.h"

#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "pdf/content/matrix_maths.h"
#include "pdf/content/code_page.h"
#include "foundation/number_text.h"
#include "foundation/string_routines.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/encoding_cmap.h"
#include "pdf/content/path_operators.h"
#include "pdf/content/source_colour_command.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "model/pattern_record.h"
#include "pdf/writer/plate_objects.h"
#include "pdf/content/inline_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace halvora {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char16_t kCodeZero = 0xFFFF;

std::string N(float v) { return FloatToStrPlain(v); }

std::string SixNumbers(const TMatrixx& m) {
    std::string s;
    for (size_t i = 0; i < 6; ++i) s += (i ? " " : "") + N(m[i]);
    return s;
}

// The page's content being written, and the colour operators its marks are written with.
class Writer {
public:
    Writer(DocumentState& doc, int32_t page, bool keepSourceColours) : colours(doc, page, keepSourceColours) {}
    void Line(std::string_view text) { out_.append(text), out_ += "\r\n"; }
    void Text(std::string_view text) { out_.append(text); }
    std::string& Bytes() { return out_; }

    SourceColourCommands colours;

private:
    std::string out_;
};

// The pattern record (index + 1 into the pattern list) a plate writes as the mark's colour: the
// save writes the pattern's own colours in the plate's grey, and the page gives an uncoloured
// tiling pattern its grey. Null outside a plate and for a pattern without a name.
const TPatternRec* PlatePattern(const DocumentState& doc, int32_t pattern) {
    if (PlateOfFlags(doc.objectedit) < 0 || pattern <= 0 || static_cast<uint32_t>(pattern) > doc.patterns.count) {
        return nullptr;
    }
    const TPatternRec& p = doc.patterns[static_cast<uint32_t>(pattern - 1)];
    const bool known = p.patterntype == kShadingPattern ||
                       (p.patterntype == kTilingPattern && (p.painttype == 1 || p.painttype == 2));
    return known && !p.name.empty() ? &p : nullptr;
}

// The fill or stroke colour line: the mark's pattern where a plate can carry it (an uncoloured
// one in the plate's grey of the colour it was given), else its colour.
std::string SideLine(DocumentState& doc, Writer& w, const ttext& t, bool gross) {
    const TPatternRec* p = PlatePattern(doc, gross ? t.gstate->pat1 : t.gstate->pat0);
    if (!p) return w.colours.Command(t, gross);
    const std::string name = WideToByteString(p->name);
    if (p->patterntype == kTilingPattern && p->painttype == 2) {
        const std::string grey = N(PlateGrey(doc, PlateOfFlags(doc.objectedit), gross ? t.gstate->pat1col : t.gstate->pat0col));
        return std::string(kPlatePatternSpaceName) + (gross ? " CS " : " cs ") + grey + " " + name + (gross ? " SCN" : " scn");
    }
    return gross ? "/Pattern CS " + name + " SCN" : "/Pattern cs " + name + " scn";
}

void ColourLines(DocumentState& doc, Writer& w, const ttext& t) {
    w.Line(SideLine(doc, w, t, false));
    w.Line(SideLine(doc, w, t, true));
}

void GStateLine(Writer& w, const ttext& t) {
    const std::u16string& name = t.gstate->gstatename;
    if (!name.empty()) w.Line(WideToByteString(name) + " gs");
}

void DashLines(Writer& w, const TPathPoint& p) {
    w.Line(std::to_string(p.style->cap) + " J");
    w.Line(std::to_string(p.style->join) + " j");
    std::string dash = "[";
    for (const float v : DashLengths(p)) dash += N(v) + " ";
    w.Line(dash + "]" + std::to_string(p.style->dashphase) + " d");
}

// A stroke's width on the page is one number only where the matrix it was drawn under scales
// both axes alike without turning: elsewhere (a squeezed or turned matrix) the width, and the
// dashes, depend on the direction of each segment.
bool WidthIsOneNumber(const TMatrixx& m) {
    const float scale = std::max(std::fabs(m[0]), std::fabs(m[3]));
    const float tolerance = scale * 1e-3f;
    return std::fabs(m[1]) <= tolerance && std::fabs(m[2]) <= tolerance &&
           std::fabs(std::fabs(m[0]) - std::fabs(m[3])) <= tolerance;
}

// The points written: all but the closing segment its painting operator adds itself.
size_t PointsToWrite(std::span<const TPathPoint> path, const std::string& painting) {
    const bool implicit = ClosesBeforePainting(painting) && !path.empty() && path.back().closes && path.back().draws;
    return path.size() - (implicit ? 1 : 0);
}

// Whether a mark paints with a pattern that its colour lines cannot carry: written again with one
// flat colour, the tiling or shading would become that colour over the whole shape.
bool PaintsWithPattern(const DocumentState& doc, const ttext& t) {
    const auto flat = [&](int32_t pattern) { return pattern != 0 && !PlatePattern(doc, pattern); };
    if (t.objtyp == kObjPath) {
        if (t.saveclippath || t.restoreclippath || t.issh) return false;
        return (t.fill != 0 && flat(t.gstate->pat0)) || (t.stroke && flat(t.gstate->pat1));
    }
    if (t.objtyp == kObjText && t.textobj) {
        const int mode = t.textobj->rendermode % 4;
        return ((mode == 0 || mode == 2) && flat(t.gstate->pat0)) || ((mode == 1 || mode == 2) && flat(t.gstate->pat1));
    }
    // A stencil mask paints in the fill colour.
    return t.objtyp == kObjPicture && t.imask && flat(t.gstate->pat0);
}

void WritePath(DocumentState& doc, Writer& w, const ttext& t) {
    if (t.saveclippath) {
        w.Line("q ");
        return;
    }
    if (t.restoreclippath) {
        w.Line("Q ");
        return;
    }
    const std::string op = WideToByteString(t.textcommand);
    if (t.issh) {
        // A shading fills the clip in force, in the space the operator met: it has no path.
        w.Line(" q");
        GStateLine(w, t);
        w.Line(SixNumbers(t.matrix0) + " cm");
        w.Line(op + " Q");
        w.Line("");
        return;
    }
    // Paths that neither paint nor clip are left out; a clip path stays, as the marks after it
    // up to its Q are cut by it.
    const size_t blank = op.rfind(' ');
    const std::string painting = op.substr(blank == std::string::npos ? 0 : blank + 1);
    const bool clips = op.rfind("W", 0) == 0;
    if (t.path.empty() || (painting == "n" && !clips)) return;
    if (painting != "n") {
        ColourLines(doc, w, t);
        GStateLine(w, t);
    }
    // A stroke under a matrix that squeezes or turns is drawn in its own space again, so that its
    // width and dashes follow each segment's direction as they did. A clip stays on the page: a
    // "Q" after it would end the clip.
    TMatrixx inverse = t.matrix0;
    const bool own = t.stroke && !clips && !WidthIsOneNumber(t.matrix0) && invertmatrix(inverse);
    const auto xy = [&](float x, float y) {
        if (!own) return N(x) + " " + N(y);
        return N(inverse[0] * x + inverse[2] * y + inverse[4]) + " " + N(inverse[1] * x + inverse[3] * y + inverse[5]);
    };
    if (own) {
        w.Line("q");
        w.Line(SixNumbers(t.matrix0) + " cm");
    }
    bool first = true;
    const size_t count = PointsToWrite(t.path, painting);
    for (size_t i = 0; i < count; ++i) {
        const TPathPoint& p = t.path[i];
        if (first || !p.draws) {
            if (first) DashLines(w, p);
            // A path that begins with a segment gets the move to its start it implies.
            const TPathXY s = SegmentStart(t.path, i);
            w.Line((p.draws ? xy(s.x, s.y) : xy(p.endx, p.endy)) + " m");
            first = false;
            if (!p.draws) continue;
        }
        if (p.closes) {
            w.Line("h");
            continue;
        }
        w.Line(N(std::fabs(own ? p.style->linewidth : p.style->pagewidth)) + " w");
        // A straight segment stays a line: viewers align thin lines to pixels, not curves.
        if (p.curve)
            w.Line(xy(p.c1x, p.c1y) + " " + xy(p.c2x, p.c2y) + " " + xy(p.endx, p.endy) + " c");
        else
            w.Line(xy(p.endx, p.endy) + " l");
    }
    w.Line(op);
    if (own) w.Line("Q");
}

// The code's bytes as an encoding CMap reads them back: the shortest length whose code-space
// range holds the code, else the shortest the reader takes for it outside every range. A byte
// follows the candidate, since the reader cut short at the string's end takes whatever is left.
std::string CMapCodeHex(const EncodingCMap& cmap, char16_t unit) {
    const uint32_t value = unit == kCodeZero ? 0 : unit;
    for (const bool inrange : {true, false}) {
        for (int length = 1; length <= 2; ++length) {
            if (length == 1 && value > 0xFF) continue;
            std::vector<uint8_t> bytes;
            if (length == 2) bytes.push_back(static_cast<uint8_t>(value >> 8));
            bytes.push_back(static_cast<uint8_t>(value));
            if (inrange && !cmap.Holds(bytes)) continue;
            bytes.push_back(0);
            if (cmap.NextCode(bytes).length != length) continue;
            bytes.pop_back();
            std::string hex;
            for (const uint8_t b : bytes) hex += kHex[b >> 4], hex += kHex[b & 15];
            return hex;
        }
    }
    return {kHex[value >> 12 & 15], kHex[value >> 8 & 15], kHex[value >> 4 & 15], kHex[value & 15]};
}

std::string LiteralCode(char16_t c) {
    switch (c) {
        case kCodeZero: return "\\000";
        case u'\\': return "\\\\";
        case u'(': return "\\(";
        case u')': return "\\)";
        case 10: return "\\n";
        case 13: return "\\r";
        case 9: return "\\t";
        case 8: return "\\b";
        case 12: return "\\f";
        default: break;
    }
    if (c >= 32) return std::string(1, static_cast<char>(c & 0xFF));
    const char octal[] = {'\\', static_cast<char>('0' + (c >> 6 & 7)), static_cast<char>('0' + (c >> 3 & 7)),
                          static_cast<char>('0' + (c & 7)), 0};
    return octal;
}

// The reading keeps the text of a font with a CJK code page (its codes turned into Unicode by
// the code page), not the codes: they are turned back into the code page's bytes here.
bool CodesReadAsText(const TPDFFont& f) {
    return f.fontcodepage == 932 || f.fontcodepage == 936 || f.fontcodepage == 949 || f.fontcodepage == 950;
}

// The TJ operand: codes in a hex or literal string, broken by the adjustments that followed them.
std::string StringOperand(const TPDFFont& f, const ttext& t) {
    const ttextobj& o = *t.textobj;
    const bool cmapcodes = f.encodingcmap && !f.unicodecmap && f.fontcodepage == 0;
    const bool codepage = CodesReadAsText(f);
    const bool hex = cmapcodes || codepage || t.smode == 3 || t.smode == 4;
    const std::string open = hex ? "<" : "(", close = hex ? ">" : ")";
    std::string s = open;
    bool inString = true;
    for (size_t i = 0; i < o.codetext.size(); ++i) {
        if (!inString) s += open, inString = true;
        const char16_t c = o.codetext[i];
        if (cmapcodes) {
            s += CMapCodeHex(*f.encodingcmap, c);
        } else if (codepage) {
            for (const char16_t b : UnicodeToCodePageBytes(std::u16string(1, c), f.fontcodepage))
                s += {kHex[b >> 4 & 15], kHex[b & 15]};
        } else if (hex) {
            const uint32_t v = c == kCodeZero ? 0 : c;
            s += {kHex[v >> 12 & 15], kHex[v >> 8 & 15], kHex[v >> 4 & 15], kHex[v & 15]};
        } else {
            s += LiteralCode(c);
        }
        const float adjust = i < o.gwids.size() ? o.gwids[i] : 0;
        if (adjust != 0) {
            s += close + N(adjust);
            inString = false;
        }
    }
    if (inString) s += close;
    return s;
}

// The font's resource name on page apag: the name it was met under there, else its first.
std::string FontResourceName(const TPDFFont& f, int32_t apag) {
    for (uint32_t i = 0; i < f.respages.count && i < f.resnames.count; ++i) {
        if (f.respages[i] == apag) return WideToByteString(f.resnames[i]);
    }
    return WideToByteString(f.resname);
}

// Render modes 4 to 7 add the glyphs to the clip, which takes effect at the end of the text
// object and lasts until the enclosing Q.
bool ClipsWithText(const ttext& t) { return t.textobj && t.textobj->rendermode >= 4; }

// A text block kept open across records: text that clips is written inside one BT ... ET at the
// page's level, without q ... Q, so that its clip reaches the marks that follow it as in the page
// read. Text met while such a block is open joins it, as it did in the page read.
struct ClipTextBlock {
    bool open = false;
    void Close(Writer& w) {
        if (open) w.Line("ET");
        open = false;
    }
};

bool WriteText(DocumentState& doc, Writer& w, ttext& t, int32_t apag, ClipTextBlock& block, std::string& why) {
    if (!t.textobj || t.textobj->codetext.empty()) return true;  // nothing shown, nothing lost
    if (t.fontnr < 0 || static_cast<uint32_t>(t.fontnr) >= doc.fontrecords.fonts.count) {
        why = "no font";
        return false;
    }
    const TPDFFont& f = doc.fontrecords.fonts[static_cast<uint32_t>(t.fontnr)];
    const std::string name = FontResourceName(f, apag);
    if (name.empty()) {
        why = "no font name";
        return false;
    }
    ttextobj& o = *t.textobj;
    if (doc.objectedit.maketextvisible) o.rendermode = 0;
    const TMatrixx& m = t.matrix0;
    TMatrixx tm = m;
    tm[4] = static_cast<float>(m[4] + static_cast<double>(o.xoffset) * m[0]);
    tm[5] = static_cast<float>(m[5] + static_cast<double>(o.xoffset) * m[1]);
    const bool inblock = block.open || ClipsWithText(t);
    if (inblock) {
        // No cm inside a text object: the transformation goes into the text matrix.
        tm = multiplicateMatrix(tm, o.matrix1);
        if (!block.open) w.Line("BT");
        block.open = true;
        GStateLine(w, t);
    } else {
        w.Line("q");
        GStateLine(w, t);
        w.Line(SixNumbers(o.matrix1) + " cm");
        w.Line("BT");
    }
    w.Line(FloatToStrFixed18(tm[0]) + " " + FloatToStrFixed18(tm[1]) + " " + FloatToStrFixed18(tm[2]) + " " +
           FloatToStrFixed18(tm[3]) + " " + FloatToStrFixed18(tm[4]) + " " + FloatToStrFixed18(tm[5]) + " Tm");
    ColourLines(doc, w, t);
    w.Line(N(o.wordspacing) + " Tw");
    w.Line(N(o.hscaling) + " Tz");
    w.Line(N(o.charspacing) + " Tc");
    w.Line(std::to_string(o.rendermode) + " Tr");
    w.Line(N(o.textrise) + " Ts");
    // A negative size mirrors the glyphs: it is written as it was given.
    w.Line(name + " " + N(t.fsizeisnegativ ? -t.textobj->fsizeTf : t.textobj->fsizeTf) + " Tf");
    w.Line("[" + StringOperand(f, t) + "]TJ");
    if (!inblock) w.Line("ET Q");
    return true;
}

// An inline image mask stays a stencil in its fill colour; other inline pictures are written
// as true colour.
bool WriteInlinePicture(DocumentState& doc, Writer& w, const ttext& t, std::string& why) {
    const std::shared_ptr<const dib> source = InlinePictureOf(doc, t);
    if (!source) {
        why = "no picture";
        return false;
    }
    dib copy = MakeDIBCopy(*source);
    const bool mask = t.imask && DibBitCount(copy) == 1;
    if (!mask) DepthUpTo(copy, 24);
    if (copy.poi == nullptr || (!mask && DibBitCount(copy) != 24)) {
        why = "no picture";
        return false;
    }
    const int32_t width = DibWidth(copy), height = DibHeight(copy);
    w.Line(" q");
    if (mask) w.Line(SideLine(doc, w, t, false));
    w.Line(SixNumbers(t.matrix0) + " cm");
    std::string& out = w.Bytes();
    if (mask) {
        // The painted pixels are the 0 bits, or the 1 bits of an inverted mask.
        out += "BI /IM true /W " + std::to_string(width) + " /H " + std::to_string(height) + " /BPC 1" +
               (t.inverted ? " /D [1 0]" : "") + " ID ";
        const size_t rowbytes = (static_cast<size_t>(width) + 7) / 8;
        for (int32_t y = 0; y < height; ++y) out.append(reinterpret_cast<const char*>(copy.TopRow(y)), rowbytes);
    } else {
        out += "BI /CS /RGB /W " + std::to_string(width) + " /H " + std::to_string(height) + " /BPC 8 ID ";
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = copy.TopRow(y);
            for (int32_t x = 0; x < width; ++x) {
                out += static_cast<char>(row[3 * x + 2]);
                out += static_cast<char>(row[3 * x + 1]);
                out += static_cast<char>(row[3 * x]);
            }
        }
    }
    out += "\n\rEI\n\r";
    w.Line(" Q");
    return true;
}

bool WritePicture(DocumentState& doc, Writer& w, const ttext& t, std::string& why) {
    if (t.bildnr == -1) return WriteInlinePicture(doc, w, t, why);
    const std::string name = WideToByteString(t.textcommand);
    if (name.empty()) {
        why = "no picture name";
        return false;
    }
    w.Line(" q");
    GStateLine(w, t);
    // A stencil paints in the fill colour: written in the colour model of the rest of the page.
    w.Line(t.imask ? SideLine(doc, w, t, false) : getColorCommand(doc, t.col2, false));
    w.Line(SixNumbers(t.matrix0) + " cm");
    w.Line(name + " Do Q");
    return true;
}

}  // namespace

std::vector<TNotWritten> DeInterPretPage(DocumentState& doc, int32_t apag, bool keepSourceColours) {
    std::vector<TNotWritten> missing;
    if (apag < 0 || static_cast<uint32_t>(apag) >= doc.pages.count) return missing;
    Writer w(doc, apag + 1, keepSourceColours);
    w.Bytes().reserve(10000);
    if (doc.objectedit.tocalrgb) w.Line("/calrgb45643 CS /calrgb45643 cs");
    ClipTextBlock block;
    for (uint32_t i = 0; i < doc.texte.count; ++i) {
        ttext& t = doc.texte[i];
        if (t.page != apag + 1) continue;
        // The text object of clipping text ends where the page read ended it, or before any
        // other mark.
        if (t.objtyp == kObjEndText || (t.objtyp != kObjText && t.objtyp != kObjBeginText)) block.Close(w);
        std::string why;
        bool written = true;
        if (PaintsWithPattern(doc, t)) {
            written = false;
            why = "painted with a pattern";
        } else if (t.objtyp == kObjPath) {
            WritePath(doc, w, t);
        } else if (t.objtyp == kObjText) {
            written = WriteText(doc, w, t, apag, block, why);
        } else if (t.objtyp == kObjPicture) {
            written = WritePicture(doc, w, t, why);
        }
        if (written) continue;
        missing.push_back({apag + 1, static_cast<int32_t>(i), why});
        doc.services().log.append(u"Page " + FromUtf8(std::to_string(apag + 1)) + u": object " +
                                  FromUtf8(std::to_string(i)) + u" could not be written again (" + FromUtf8(why) + u")");
    }
    block.Close(w);
    // A page rebuilt without some of its marks would lose them on save: it keeps its content.
    if (!missing.empty()) {
        doc.services().log.append(u"Page " + FromUtf8(std::to_string(apag + 1)) + u" keeps its content as it was");
        return missing;
    }
    const std::string& bytes = w.Bytes();
    StoreContent(doc.pages[static_cast<uint32_t>(apag)], std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return missing;
}

std::vector<TNotWritten> RepaitFileActionExecute(DocumentState& doc, bool keepSourceColours) {
    std::vector<TNotWritten> missing;
    doc.flags.escapepressed = false;
    for (uint32_t n = 1; n <= doc.pages.count; ++n) {
        if (doc.flags.escapepressed || doc.services().progress.cancelled()) break;
        doc.view.pageed = static_cast<int32_t>(n);
        TPageRec* page = PageToEdit(doc, static_cast<int32_t>(n), false);
        if (page == nullptr) continue;
        if (!page->interpreted) InterpretPageAgain(doc, static_cast<int32_t>(n) - 1);
        std::vector<TNotWritten> m = DeInterPretPage(doc, static_cast<int32_t>(n) - 1, keepSourceColours);
        missing.insert(missing.end(), m.begin(), m.end());
        InterpretPageAgain(doc, static_cast<int32_t>(n) - 1);
        SetStateToModified(doc);
        if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
        doc.services().progress.step(static_cast<int>(n * 100 / doc.pages.count));
    }
    return missing;
}

}  // namespace halvora
