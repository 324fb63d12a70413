/*
 * Turns lines of text into PDF path operators, taken from an installed font's outlines, and adds
 * them to the current page. AddVektorText splits the text, asks VectorTextLinePath for each line's
 * path in thousandths of an em, and wraps it in a group whose matrix scales, turns and places it.
 * VectorTextLinePath has FreeType walk each glyph and call the small callbacks, which pass the
 * points on to an OutlineWriter. The writer flattens curves and appends to a string, and must be
 * closed before that string is used.
 */
#include "edit/text/vector_text.h"

#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "model/document_state.h"
#include "pdf/content/font_face.h"
#include "platform/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

namespace halvora {

namespace {

struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

struct Point {
    double x = 0, y = 0;
};

// Writes the outline of one glyph as path text, points shifted by (dx, dy) and cut to integers.
class OutlineWriter {
public:
    OutlineWriter(double scale, double dx, double dy, std::string& out) : scale_(scale), dx_(dx), dy_(dy), out_(out) {}

    // Closes the previous contour first, while start_ and current_ still belong to it. The move
    // itself is only noted in pending_ and written by Line, so a contour without lines leaves no
    // text.
    void MoveTo(Point p) {
        CloseContour();
        start_ = current_ = Map(p);
        pending_ = true;
        open_ = true;
    }
    void LineTo(Point p) { Line(Map(p)); }
    // current_ goes in by value: Line moves it on with every piece while the recursion still needs
    // the old start.
    void ConicTo(Point c, Point p) { Conic(current_, Map(c), Map(p), 0); }
    void CubicTo(Point c1, Point c2, Point p) { Cubic(current_, Map(c1), Map(c2), Map(p), 0); }
    // Back to the contour's start; the next contour begins with a move.
    void CloseContour() {
        // Compares the values as they are written: a start at 10.2 and an end at 10.9 both print
        // as 10, so no line of zero length is added.
        if (open_ && (Int(current_.x) != Int(start_.x) || Int(current_.y) != Int(start_.y))) Line(start_);
        open_ = false;
    }

private:
    Point Map(Point p) const { return {p.x * scale_ + dx_, p.y * scale_ + dy_}; }
    static Point Mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
    static std::string Int(double v) { return std::to_string(static_cast<int64_t>(std::trunc(v))); }

    void Line(Point to) {
        if (pending_) {
            out_ += Int(current_.x) + " " + Int(current_.y) + " m \r\n";
            pending_ = false;
        }
        out_ += Int(to.x) + " " + Int(to.y) + " l \r\n";
        current_ = to;
    }
    // Midpoint subdivision to depth 4: 16 lines per piece.
    void Conic(Point p0, Point p1, Point p2, int depth) {
        if (depth == 4) return Line(p2);
        const Point m01 = Mid(p0, p1), m12 = Mid(p1, p2), m = Mid(m01, m12);
        Conic(p0, m01, m, depth + 1);
        Conic(m, m12, p2, depth + 1);
    }
    void Cubic(Point p0, Point p1, Point p2, Point p3, int depth) {
        if (depth == 4) return Line(p3);
        const Point a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3), ab = Mid(a, b), bc = Mid(b, c), m = Mid(ab, bc);
        Cubic(p0, a, ab, m, depth + 1);
        Cubic(m, bc, c, p3, depth + 1);
    }

    double scale_, dx_, dy_;
    std::string& out_;
    Point start_, current_;
    bool pending_ = false, open_ = false;
};

Point P(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

int MoveCb(const FT_Vector* to, void* user) {
    static_cast<OutlineWriter*>(user)->MoveTo(P(to));
    return 0;
}
int LineCb(const FT_Vector* to, void* user) {
    static_cast<OutlineWriter*>(user)->LineTo(P(to));
    return 0;
}
int ConicCb(const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<OutlineWriter*>(user)->ConicTo(P(c), P(to));
    return 0;
}
int CubicCb(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<OutlineWriter*>(user)->CubicTo(P(c1), P(c2), P(to));
    return 0;
}

// Keeps empty lines: two line breaks in a row give an empty entry between them, and an empty text
// gives one entry, so an entry's index is also its line offset.
std::vector<std::u16string> Lines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find(u'\n', start);
        lines.push_back(text.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start));
        if (nl == std::u16string::npos) return lines;
        start = nl + 1;
    }
}

}  // namespace

std::string VectorTextLinePath(DocumentState& doc, const std::u16string& line, const std::u16string& face, bool bold,
                               bool italic) {
    const MatchedFont match = MatchFontFile(std::string(face.begin(), face.end()), bold, italic);
    // The face reads from this buffer for as long as it lives. Declared before owner, the buffer
    // is destroyed after the face.
    const std::vector<uint8_t> data = match.file.empty() ? std::vector<uint8_t>() : ReadFontFileBytes(match.file);
    const std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    FT_Face raw = nullptr;
    if (data.empty() || !lib ||
        FT_New_Memory_Face(lib->get(), data.data(), static_cast<FT_Long>(data.size()), match.index, &raw) != 0) {
        return {};
    }
    const std::unique_ptr<FT_FaceRec_, FaceCloser> owner(raw);
    FT_Select_Charmap(raw, FT_ENCODING_UNICODE);
    // Glyphs are loaded unscaled, in font units. With 2048 units per em the factor is about 0.488,
    // and an advance of 1024 becomes 500.
    const double scale = raw->units_per_EM ? 1000.0 / raw->units_per_EM : 1.0;
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveCb;
    funcs.line_to = LineCb;
    funcs.conic_to = ConicCb;
    funcs.cubic_to = CubicCb;
    std::string out;
    double advance = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        uint32_t u = line[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < line.size()) u = 0x10000 + ((u - 0xD800) << 10) + (line[++i] - 0xDC00);
        // A character the font lacks maps to glyph 0, so the font's own missing-glyph shape is
        // drawn and its width counts.
        const FT_UInt glyph = FT_Get_Char_Index(raw, u);
        if (FT_Load_Glyph(raw, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_GlyphSlot slot = raw->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0) {
            std::string glyphpath;
            OutlineWriter writer(scale, advance + 10, 10, glyphpath);
            FT_Outline_Decompose(&slot->outline, &funcs, &writer);
            writer.CloseContour();
            out += glyphpath + " f \r\n";
        }
        advance += static_cast<double>(slot->advance.x) * scale;  // A + B + C
    }
    return out;
}

bool AddVektorText(DocumentState& doc, const VectorTextValues& v) {
    const int32_t n = CurrentPageNumber(doc);
    if (!PageToEdit(doc, n)) return false;
    const double r = v.rotation * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    // The shortest text that reads back to the same single value ("0.02"), never "-0".
    const auto num = [](double x) {
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(x) + 0.0f);
        return std::string(buffer, written.ptr);
    };
    std::string text;
    const std::vector<std::u16string> lines = Lines(v.text);
    for (size_t k = 0; k < lines.size(); ++k) {
        // Each line has its own q and Q, so its matrix starts afresh from the page's, and its
        // offset counts from the first line, not from the line before.
        text += "q\r\n" + getColorCommand(doc, v.colour, false) + "\r\n" + getColorCommand(doc, v.colour, true) + "\r\n";
        // With size 12 and no rotation the matrix is 0.012 0 0 0.012 and line k starts 12 * k
        // points lower; at 90 degrees the lines step to the right instead.
        text += num(c * v.size / 1000) + " " + num(s * v.size / 1000) + " " + num(-s * v.size / 1000) + " " +
                num(c * v.size / 1000) + " " + num(v.x + k * v.size * s) + " " + num(v.y - k * v.size * c) + " cm\r\n";
        text += VectorTextLinePath(doc, lines[k], v.face, v.bold, v.italic) + "\r\n";
        text += "Q\r\n";
    }
    return v.inback ? AddToPageSourceCode(doc, text, "") : AddToPageSourceCode(doc, "", text);
}

}  // namespace halvora
