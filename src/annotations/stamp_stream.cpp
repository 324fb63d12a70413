// Standard stamp appearance streams from FreeType glyph outlines: every quadratic piece becomes
// eight straight segments, each stroked on its own.
#include "annotations/stamp_stream.h"

#include "model/comment_record.h"
#include "pdf/content/colour_command.h"
#include "model/document_state.h"
#include "model/font_face_handle.h"
#include "model/installed_face.h"
#include "platform/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

namespace halvora {

namespace {

struct Point {
    double x = 0, y = 0;  // outline units (pixels of a 1000-pixel em)
};

// Receives one glyph's outline from the FreeType callbacks and appends it to the shared path as
// separate strokes. current is where the next piece begins and start is where the contour closes;
// path and width belong to the caller and gather all glyphs.
struct StampOutline {
    std::string* path = nullptr;
    int32_t* width = nullptr;
    double xoff = 0, yoff = 10, originx = 0;
    Point current, start;
    bool open = false;

    // Takes off the glyph's left bearing and adds the pen position, so x 12.7 with originx 5 and
    // xoff 10 gives 17. Segment adds another 100 across and 300 up to place the caption inside the
    // frame.
    int32_t X(double x) const { return static_cast<int32_t>(std::trunc(std::floor(x) - originx + xoff)); }
    int32_t Y(double y) const { return static_cast<int32_t>(std::trunc(std::floor(y) + yoff)); }

    void Segment(const Point& a, const Point& b) {
        const int32_t x0 = X(a.x), y0 = Y(a.y), x1 = X(b.x), y1 = Y(b.y);
        *path += " " + std::to_string(x0 + 100) + " " + std::to_string(y0 + 300) + " m " + std::to_string(x1 + 100) + " " +
                 std::to_string(y1 + 300) + " l S ";
        // Follows the end points without the added 100, so the width is that of the caption alone.
        if (x1 > *width) *width = x1;
    }
    // Halves the curve at its middle point three times, which gives 2 x 2 x 2 = 8 pieces. The left
    // half goes first, so current ends on the curve's last point.
    void Subdivide(const Point& p0, const Point& p1, const Point& p2, int depth) {
        if (depth == 3) {
            Segment(p0, p2);
            current = p2;
            return;
        }
        const Point a{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
        const Point b{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
        const Point c{(a.x + b.x) / 2, (a.y + b.y) / 2};
        Subdivide(p0, a, c, depth + 1);
        Subdivide(c, b, p2, depth + 1);
    }
    void Close() {
        // Clearing open makes a second call add nothing, which lets both MoveTo and the end of a
        // glyph call it.
        if (open) Segment(current, start);
        open = false;
    }
};

// FreeType gives coordinates in 64ths of a pixel.
Point Of(const FT_Vector* v) { return {static_cast<double>(v->x) / 64.0, static_cast<double>(v->y) / 64.0}; }

int MoveTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<StampOutline*>(user);
    // A new contour first closes the one before it. The callbacks return 0 because any other value
    // would stop FreeType's walk over the outline.
    s->Close();
    s->start = s->current = Of(to);
    s->open = true;
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<StampOutline*>(user);
    const Point p = Of(to);
    s->Segment(s->current, p);
    s->current = p;
    return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* s = static_cast<StampOutline*>(user);
    s->Subdivide(s->current, Of(control), Of(to), 0);
    return 0;
}
int CubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user) { return LineTo(to, user); }

}  // namespace

// Returns the strokes and raises width to the furthest x reached, so the caller must start it at
// 0. Without a matching font, or when FreeType fails to start or open it, the path is empty and
// width unchanged.
std::string TextToOutlinePath(std::u16string_view text, std::string_view fontname, int32_t& width) {
    std::string path;
    const MatchedFont match = MatchFontFile(fontname, false, false);
    if (match.file.empty()) return path;
    const std::shared_ptr<FtLibrary> lib = FtLibrary::Create();
    if (!lib) return path;
    FT_Face raw = OpenInstalledFace(lib->get(), match.file, match.index);
    if (raw == nullptr) return path;
    const FtFaceHandle face(lib, raw);
    if (FT_Set_Pixel_Sizes(raw, 0, 1000) != 0) return path;
    const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    double pen = 0;
    for (const char16_t ch : text) {
        // A character that cannot be loaded is left out and takes no room.
        if (FT_Load_Char(raw, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        const FT_GlyphSlot g = raw->glyph;
        if (g->format == FT_GLYPH_FORMAT_OUTLINE && g->outline.n_contours > 0) {
            StampOutline s;
            s.path = &path;
            s.width = &width;
            s.xoff = pen + 10;
            s.originx = std::floor(static_cast<double>(g->metrics.horiBearingX) / 64.0);
            FT_Outline_Decompose(&g->outline, &funcs, &s);
            s.Close();
        }
        // Outside the outline test, so a blank moves the pen although it draws nothing.
        pen += std::round(static_cast<double>(g->advance.x) / 64.0);
    }
    return path;
}

// Four separately stroked sides, slightly askew. With W 3000 they run from (100, 50) to (50,
// 1100), (3100, 1150), (3150, 100) and back. The width of 50 and the round caps set here stay in
// force for what follows in the stream.
std::string StampFrame(int32_t W) {
    const std::string a = std::to_string(W + 100), b = std::to_string(W + 150);
    return " 50 w 1 J 100 50 m 50 1100 l S 50 1100 m " + a + " 1150 l S " + a + " 1150 m " + b + " 100 l S " + b +
           " 100 m 100 50 l S";
}

std::u16string StampCaption(DocumentState& doc, int32_t name) {
    const std::u16string text = doc.translation.LanguageMessage(name + 24);
    const size_t colon = text.find(u':');
    // Keeps what follows the first colon of the message, or all of it when there is none.
    return colon == std::u16string::npos ? text : text.substr(colon + 1);
}

std::string StandardStampStream(DocumentState& doc, const TComment& c, int32_t& W) {
    const std::u16string caption = StampCaption(doc, c.name);
    // The first run only measures, because the frame needs the caption's width before the caption
    // is written. A caption reaching 2700 gives W 3000.
    int32_t tracker = 0;
    (void)TextToOutlinePath(caption, "Arial Black", tracker);
    W = tracker + 300;
    // Colour and frame come first, so the caption strokes take over the frame's colour, line width
    // and caps.
    std::string path = getColorCommand(doc, c.color, true) + StampFrame(W) + "\r";
    int32_t again = 0;
    path += TextToOutlinePath(caption, "Arial Black", again);
    return path;
}

}  // namespace halvora
