// The canvas's drawing state and operations, and its page stream buffer.
#include "pdf/writer/pdf_canvas.h"

#include "foundation/ansi_code_page.h"
#include "foundation/surrogates.h"
#include "pdf/writer/pdf_canvas_fonts.h"
#include "platform/dib/dib_depth.h"

#include <cstdio>

namespace halvora {

namespace {

// A colour component in the shortest general form of up to 15 digits.
std::string Component(uint32_t byte) {
    // 255 gives 1 and 128 gives 0.501960784313725. The smallest non-zero value, 1/255, is about
    // 0.0039, still above the 0.0001 below which %g changes to exponent notation, which PDF does
    // not have.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(byte) / 255.0);
    return buf;
}

// Red sits in the lowest byte, so 0x0000FF gives "1 0 0"; the bits above the third byte are
// ignored.
std::string Rgb(uint32_t c) { return Component(c & 0xFF) + " " + Component(c >> 8 & 0xFF) + " " + Component(c >> 16 & 0xFF); }

// A position in points to a hundredth, without trailing zeros: whole points stay integers.
std::string Coordinate(double v) {
    char buf[32];
    // The fixed two decimals guarantee a point, and the stripping of zeros stops there: 100.00
    // becomes 100 and not 1, and 12.50 becomes 12.5.
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative value such as -0.001 is printed as -0.00 and would otherwise end up as "-0".
    return s == "-0" ? "0" : s;
}

// A size reduced by one towards zero, as a screen canvas leaves out its last pixel.
int32_t Inner(int32_t d) { return d > 0 ? d - 1 : (d < 0 ? d + 1 : 0); }

// Prepares bytes for a PDF string in parentheses, where a bare bracket or backslash would change
// how the string is read. Other control bytes become three octal digits, so that a digit following
// them is not taken into the escape: byte 7 gives \007. The cast to unsigned lets bytes from 128
// up pass unchanged instead of counting as below 32.
std::string EscapedLiteral(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<uint8_t>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '(': out += "\\("; break;
            case ')': out += "\\)"; break;
            case 10: out += "\\n"; break;
            case 13: out += "\\r"; break;
            case 9: out += "\\t"; break;
            case 8: out += "\\b"; break;
            case 12: out += "\\f"; break;
            default:
                if (c < 32) {
                    char octal[8];
                    std::snprintf(octal, sizeof octal, "\\%03o", c);
                    out += octal;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

// A result of '?' marks a character the code page lacks, so a real question mark needs its own
// test.
bool InCp1252(char16_t c) { return c == u'?' || ToCp1252(c) != '?'; }

// A stretch of text that the code page holds, or one of characters it lacks (as code points).
struct TextRun {
    bool unicode = false;
    std::u16string text;
    std::vector<char32_t> chars;
};

// Cuts the text where it changes between characters the code page holds and those it lacks: "AπB"
// gives three runs, and an empty text gives none. A surrogate pair always counts as lacking; it
// adds two units to text but one code point to chars.
std::vector<TextRun> SplitRuns(std::u16string_view text) {
    std::vector<TextRun> runs;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        const bool pair = StartsSurrogatePair(text, i);
        if (pair) c = CombineSurrogates(text[i], text[i + 1]);
        const bool unicode = pair || !InCp1252(text[i]);
        if (runs.empty() || runs.back().unicode != unicode) runs.push_back({unicode, {}, {}});
        runs.back().text += text[i];
        // Takes the second half of the pair and steps over it, so the loop does not meet it alone.
        if (pair) runs.back().text += text[++i];
        runs.back().chars.push_back(c);
    }
    return runs;
}

// Each glyph index becomes four digits, high byte first: 0x0041 and 0x03C0 give <004103C0>.
std::string HexGlyphs(const std::vector<uint16_t>& glyphs) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (const uint16_t g : glyphs)
        for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[g >> shift & 15];
    return out + ">";
}

}  // namespace

TPDFCanvas::TPDFCanvas(uint32_t seed) : random_(seed), metrics_(std::make_unique<CanvasFontMetrics>()) {}

TPDFCanvas::~TPDFCanvas() { EndDoc(); }

// The flag instream_ decides whether output belongs to the page's content or directly to the file.
// In the first case the capacity is kept above the stream's size: reaching 100,000 bytes raises it
// to 200,000.
void TPDFCanvas::write(std::string_view s) {
    if (!instream_) {
        file_.append(s);
        return;
    }
    stream_.append(s);
    // The buffer grows in blocks of 100,000 bytes.
    if (stream_.size() >= streamcapacity_) streamcapacity_ = (stream_.size() / 100000 + 1) * 100000;
}

void TPDFCanvas::writeln(std::string_view s) {
    write(s);
    write("\n");
}

// Writes pen operators only when the pen differs from the one last applied, which open_ remembers.
// A clear pen writes nothing and raises noline_, which the drawing methods check before stroking.
void TPDFCanvas::ApplyPen() {
    if (pensetted_ && pen == open_) return;
    noline_ = false;
    // The array gives lengths on and off in turn: [3 1 1 1] is a dash of 3, a gap of 1, a dot of 1
    // and a gap of 1, and [3] uses 3 for both. The empty array is a solid line and has to be
    // written to undo an earlier pattern.
    switch (pen.style) {
        case PenStyle::Solid:
        case PenStyle::InsideFrame: writeln("[ ] 0 d"); break;
        case PenStyle::Dash: writeln("[3] 0 d"); break;
        case PenStyle::Dot: writeln("[1] 0 d"); break;
        case PenStyle::DashDot: writeln("[3 1 1 1] 0 d"); break;
        case PenStyle::DashDotDot: writeln("[3 1 1 1 1 1] 0 d"); break;
        case PenStyle::Clear: noline_ = true; break;
    }
    if (!noline_) {
        writeln(std::to_string(pen.width) + " w");
        writeln(Rgb(pen.color) + " RG");
    }
    pensetted_ = true;
    open_ = pen;
}

// The fill colour set here is also the one text is painted with. ApplyFont therefore records its
// colour in obrush_, and a brush of another colour is stated again after a text.
void TPDFCanvas::ApplyBrush() {
    if (brushsetted_ && brush == obrush_) return;
    nofill_ = brush.style == BrushStyle::Clear;
    if (!nofill_) writeln(Rgb(brush.color) + " rg");
    brushsetted_ = true;
    obrush_ = brush;
}

// Numbers are positions in fonts_ counted from 1, so /F1 is fonts_[0] and entries must keep their
// places. The same face can have two entries, one for code page text and one for Unicode; the size
// plays no part.
int32_t TPDFCanvas::FontIndex(bool unicode) {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].name == font.name && fonts_[i].bold == font.bold && fonts_[i].italic == font.italic &&
            fonts_[i].unicode == unicode)
            return static_cast<int32_t>(i) + 1;
    }
    fonts_.push_back({font.name, font.bold, font.italic, unicode, {}});
    return static_cast<int32_t>(fonts_.size());
}

void TPDFCanvas::ApplyFont() {
    // Until a brush is applied, every text states its colour.
    if (!brushsetted_ || obrush_.color != font.color) {
        writeln(Rgb(font.color) + " rg");
        obrush_.color = font.color;
    }
    const int32_t n = FontIndex();
    // Tf sets font and size together, so a change in either one writes both.
    if (fontsetted_ && n == ofontnr_ && font.size == ofontsize_) return;
    writeln("/F" + std::to_string(n) + " " + std::to_string(font.size) + " Tf");
    ofontnr_ = n;
    ofontsize_ = font.size;
    fontsetted_ = true;
}

// Only remembers the position; no path is begun, because LineTo writes its own starting point.
void TPDFCanvas::MoveTo(int32_t xp, int32_t yp) {
    if (!isincreation_) return;
    penx_ = xp, peny_ = yp;
}

void TPDFCanvas::LineTo(int32_t xp, int32_t yp) {
    if (isincreation_) {
        ApplyPen();
        if (!noline_) {
            // Canvas rows count down from the top and PDF's y grows upwards: with a PageHeight of
            // 842, row 0 lands at 841. Every segment is a path of its own, stroked at once.
            writeln(std::to_string(penx_) + " " + std::to_string(PageHeight - peny_ - 1) + " m");
            writeln(std::to_string(xp) + " " + std::to_string(PageHeight - yp - 1) + " l");
            writeln("S");
        }
    }
    penx_ = xp, peny_ = yp;
}

void TPDFCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!isincreation_ || x1 == x2 || y1 == y2) return;
    ApplyBrush();
    if (nofill_) return;
    // The lower edge y2 gives the rectangle's origin. With a PageHeight of 800, the corners 10,20
    // and 110,70 give "10 730 99 49 re". Swapped corners give negative sizes, which Inner also
    // shrinks towards zero.
    writeln(std::to_string(x1) + " " + std::to_string(PageHeight - y2) + " " + std::to_string(Inner(x2 - x1)) + " " +
            std::to_string(Inner(y2 - y1)) + " re");
    writeln("f");
}

void TPDFCanvas::FillBox(double x, double y, double w, double h) {
    // Written as a negated comparison so that a NaN size is refused too, which w <= 0 would let
    // through.
    if (!isincreation_ || !(w > 0) || !(h > 0)) return;
    ApplyBrush();
    if (nofill_) return;
    writeln(Coordinate(x) + " " + Coordinate(PageHeight - y - h) + " " + Coordinate(w) + " " + Coordinate(h) + " re");
    writeln("f");
}

void TPDFCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Without an outline only the fill remains, and the pen state is left untouched.
    if (pen.style == PenStyle::Clear) {
        FillRect(x1, y1, x2, y2);
        return;
    }
    if (!isincreation_ || x1 == x2 || y1 == y2) return;
    ApplyPen();
    ApplyBrush();
    if (!nofill_) {
        writeln(std::to_string(x1) + " " + std::to_string(PageHeight - y2) + " " + std::to_string(Inner(x2 - x1)) + " " +
                std::to_string(Inner(y2 - y1)) + " re");
        writeln("B");
    } else if (!noline_) {
        // With a clear brush the frame is four lines along the last pixels inside: corners 10,20
        // and 110,70 reach 109 and 69. This moves the pen position to x1, y1, while the filled
        // case leaves it alone.
        MoveTo(x1, y1);
        LineTo(x2 - 1, y1);
        LineTo(x2 - 1, y2 - 1);
        LineTo(x1, y2 - 1);
        LineTo(x1, y1);
    }
}

// Measures with the same split into runs that TextOutAt uses for writing, so the two must change
// together. It asks only the metrics and adds no font entry.
int32_t TPDFCanvas::TextWidth(std::u16string_view text) {
    int32_t width = 0;
    for (const TextRun& run : SplitRuns(text)) {
        if (!run.unicode) {
            width += metrics_->Width(font.name, font.bold, font.italic, font.size, UnicodeToAnsi(run.text));
            continue;
        }
        std::vector<uint16_t> glyphs;
        for (const char32_t c : run.chars) glyphs.push_back(metrics_->GlyphIndex(font.name, font.bold, font.italic, c));
        width += metrics_->GlyphsWidth(font.name, font.bold, font.italic, font.size, glyphs);
    }
    return width;
}

int32_t TPDFCanvas::TextDescent() { return metrics_->Descent(font.name, font.bold, font.italic, font.size); }

int32_t TPDFCanvas::TextHeight(std::u16string_view) { return metrics_->Height(font.name, font.bold, font.italic, font.size); }

void TPDFCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text) { TextOutAt(x, y, text); }

void TPDFCanvas::TextOutAt(double x, double y, std::u16string_view text) {
    if (!isincreation_) return;
    const int32_t h = TextHeight(text);
    writeln("BT");
    // Has to come before the runs are written, since it leaves the font number and size in force
    // in ofontnr_ and ofontsize_, which the loop below compares against.
    ApplyFont();
    // y is the top of the line, and the text origin lies one text height and a unit lower: y = 100
    // and a height of 12 on a page of 842 give 729.
    const std::string at = Coordinate(x) + " " + Coordinate(PageHeight - y - h - 1) + " Td";
    const std::vector<TextRun> runs = SplitRuns(text);
    // Text held entirely by the code page goes out as one string; an empty text takes this way too
    // and writes ().
    if (runs.size() <= 1 && (runs.empty() || !runs[0].unicode)) {
        writeln(at + " (" + EscapedLiteral(UnicodeToAnsi(text)) + ") Tj");
        writeln("ET");
        return;
    }
    // Characters outside the code page are shown by glyph through the face's Unicode entry.
    writeln(at);
    for (const TextRun& run : runs) {
        const int32_t n = FontIndex(run.unicode);
        if (n != ofontnr_ || font.size != ofontsize_) {
            writeln("/F" + std::to_string(n) + " " + std::to_string(font.size) + " Tf");
            ofontnr_ = n;
            ofontsize_ = font.size;
        }
        if (!run.unicode) {
            writeln("(" + EscapedLiteral(UnicodeToAnsi(run.text)) + ") Tj");
            continue;
        }
        std::vector<uint16_t> glyphs;
        for (const char32_t c : run.chars) {
            const uint16_t g = metrics_->GlyphIndex(font.name, font.bold, font.italic, c);
            glyphs.push_back(g);
            // Records which character each shown glyph stands for, in the entry of the font
            // number, which counts from 1. If two characters share a glyph, emplace keeps the
            // first. Glyph 0, the missing-glyph shape, is shown but not recorded.
            if (g != 0) fonts_[static_cast<size_t>(n) - 1].glyphs.emplace(g, c);
        }
        writeln(HexGlyphs(glyphs) + " Tj");
    }
    writeln("ET");
}

// PDF paints an image into a unit square, so the matrix scales it to w by h and moves its lower
// left corner; q and Q confine that matrix to this picture. x2w and y2w are sizes, not corners: at
// 10,20 with 101 by 51 and a PageHeight of 800 the line is "100 0 0 50 10 730 cm".
void TPDFCanvas::PlaceImage(int32_t x1, int32_t y1, int32_t x2w, int32_t y2w, int32_t k) {
    const int32_t w = Inner(x2w), h = Inner(y2w);
    writeln("q");
    writeln(std::to_string(w) + " 0 0 " + std::to_string(h) + " " + std::to_string(x1) + " " +
            std::to_string(PageHeight - y1 - h) + " cm");
    writeln("/Im" + std::to_string(k) + " Do");
    writeln("Q");
}

void TPDFCanvas::DrawDIB(int32_t x1, int32_t y1, int32_t x2w, int32_t y2w, const dib& di, int32_t, int32_t, int32_t xx2w,
                         int32_t yy2w) {
    if (!isincreation_ || di.poi == nullptr) return;
    // The copy is what DepthUpTo changes and what images_ keeps in the end.
    dib picture = MakeDIBCopy(di);
    const int32_t bits = DibBitCount(picture);
    // Palette pictures are drawn in true colour; other depths below 24 are not drawn.
    if (bits == 4 || bits == 8) DepthUpTo(picture, 24);
    // Read again because the conversion may have changed it. Depth 1 and depths from 24 pass,
    // while 16 is turned away. The source size is only tested for zero; the picture is placed
    // whole.
    const int32_t now = DibBitCount(picture);
    if ((now != 1 && now < 24) || x2w == 0 || y2w == 0 || xx2w == 0 || yy2w == 0) return;
    // The size of images_ is the index the picture receives in the next statement, so the two
    // belong together; the first picture is /Im0.
    PlaceImage(x1, y1, x2w, y2w, static_cast<int32_t>(images_.size()));
    images_.push_back(std::make_unique<dib>(std::move(picture)));
}

// Places a picture that DrawDIB has already stored, by its index in images_, so a repeated picture
// is kept only once.
void TPDFCanvas::DrawDIBOfImageNr(int32_t x1, int32_t y1, int32_t x2w, int32_t y2w, int32_t imageNr, int32_t, int32_t,
                                  int32_t xx2w, int32_t yy2w) {
    if (!isincreation_ || imageNr < 0 || static_cast<size_t>(imageNr) >= images_.size()) return;
    if (x2w == 0 || y2w == 0 || xx2w == 0 || yy2w == 0) return;
    PlaceImage(x1, y1, x2w, y2w, imageNr);
}

}  // namespace halvora
