// Paint the SVG export writes beyond plain colours: paths filled or stroked with a pattern, text
// filled with one, and the shadings of "sh". Axial and radial shadings become SVG gradients; other
// shadings and tiling patterns become pictures that the page painter paints for the area they
// cover. Each is cut to its shape (a path's, or the glyphs of a text element) and to the clip the
// page set for it, as the page painter cuts it.
#pragma once

#include "export/fill_areas.h"
#include "model/page_object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvora {

class DocumentState;
class SvgFillPainter;
struct TPageBox;
struct TPatternRec;
struct TShadingRec;

class SvgPaintedFills {
public:
    SvgPaintedFills(DocumentState& doc, SvgFillPainter& painter, int32_t page, float top, const TPageBox& media);

    // Whether t is painted with a pattern or a shading, so that Append writes it instead of the
    // plain path element.
    bool Writes(const ttext& t) const;
    // t's elements, one a line, without the last line end; false when nothing was appended.
    bool Append(std::string& out, const ttext& t);
    // Whether the text record t fills its glyphs with a pattern, so that AppendTextRun writes it.
    bool WritesText(const ttext& t) const;
    // A text record with the characters and font name it is written with.
    struct TextShow {
        const ttext* t = nullptr;
        std::u16string fontname, text;
    };
    // Text records written one after another, and the glyph boxes they cover: the common box and
    // the sum of their areas.
    struct TextRun {
        std::vector<TextShow> shows;
        SvgBox box{};
        double covered = 0;
    };
    void AddShow(TextRun& run, TextShow show) const;
    // Whether text record next, written right after the run, can share its picture: all fill
    // their glyphs with the same pattern painted as a picture (a tiling pattern, a mesh, a shading
    // with a background) under the same graphics state and matrix, and the glyph boxes lie close
    // (their common box not over twice their sum), as the glyphs of a word shown one at a time do.
    bool JoinsPicture(const TextRun& run, const ttext& next) const;
    // The elements of the text records of run (one, or shows that each joined the run), as Append
    // writes a path's: for a pattern painted as a picture one picture under all of them cut to
    // their glyphs, then their text elements; false, with nothing appended, where the pattern
    // leaves the text its own colour.
    bool AppendTextRun(std::string& out, const TextRun& run);
    // Follows the clip of the page's records: q, Q and clipping paths (after t was written, since
    // a path's own clip applies to what comes after it).
    void Follow(const ttext& t);

private:
    struct ClipPath {
        int32_t id = 0;
    };
    // How one side (fill or stroke) of a path with a pattern is painted: by paint for its path
    // element (a gradient; empty for its own colour), or as a picture.
    struct Side {
        std::string paint;
        bool picture = false;
    };
    // The gradient of an axial or radial shading placed on the page by m, its element appended to
    // defs; none where SVG's gradients cannot say it. unturn goes before its transform: that of
    // the text element it fills (SvgTextUnturn).
    std::optional<std::string> Gradient(std::string& defs, const TShadingRec& sh, const TMatrixx& m,
                                        std::string_view unturn = {});
    // Whether the pattern fills as a picture: a tiling pattern, or a shading with a background or
    // one that no gradient says.
    bool PaintedAsPicture(int32_t patnr) const;
    // The image element of what t paints over the area (cut to the page); empty when none was made.
    std::string Picture(const ttext& t, SvgBox area, std::string_view attributes);
    const TShadingRec* NamedShading(const ttext& t);
    const TPatternRec* PatternOf(int32_t patnr) const;
    Side PaintOf(std::string& defs, int32_t patnr, std::string_view unturn = {});
    const ClipPath& ClipOf(std::string& defs, const ttext& t, uint8_t rule);
    SvgBox ClipBox() const;
    void AppendShading(std::string& defs, std::string& body, const ttext& t, const SvgBox& clip);
    void AppendPatternPath(std::string& defs, std::string& body, const ttext& t, const SvgBox& clip);
    // defs and body within the clips in force, onto out.
    void AppendClipped(std::string& out, std::string& defs, const std::string& body);
    std::string NewId(const char* kind);

    DocumentState& doc_;
    SvgFillPainter& painter_;
    int32_t page_ = 0;
    float top_ = 0;
    SvgBox media_;
    int32_t ids_ = 0;
    PageClips clips_;
    std::unordered_map<const ttext*, ClipPath> clipids_;
    std::optional<std::unordered_map<std::u16string, const TShadingRec*>> shadings_;
};

}  // namespace halvora
