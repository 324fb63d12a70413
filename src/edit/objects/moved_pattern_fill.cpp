#include "edit/objects/moved_pattern_fill.h"

#include "edit/objects/move_frame.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/pattern_record.h"
#include "pdf/content/matrix_maths.h"
#include "pdf/resources/shading_reader.h"
#include "pdf/writer/moved_patterns.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace halvora {

namespace {

// Everything of the record but its shading, which a copy reads again from the file.
TPatternRec MovedPatternCopy(const TPatternRec& s) {
    TPatternRec d;
    d.page = s.page;
    d.pos = s.pos;
    d.interpreted = s.interpreted;
    d.frespos = s.frespos;
    d.patterntype = s.patterntype;
    d.painttype = s.painttype;
    d.tilingtype = s.tilingtype;
    d.len = s.len;
    d.xstep = s.xstep;
    d.ystep = s.ystep;
    d.matrix = s.matrix;
    d.bbox = s.bbox;
    d.hasshading = s.hasshading;
    d.filterssetted = s.filterssetted;
    d.fressetted = s.fressetted;
    d.formpoi = s.formpoi;
    d.formlen = s.formlen;
    d.fontpos = s.fontpos;
    d.fontsetted = s.fontsetted;
    d.objpos = s.objpos;
    d.objsetted = s.objsetted;
    d.colorpos = s.colorpos;
    d.colorsetted = s.colorsetted;
    d.shadpos = s.shadpos;
    d.shadsetted = s.shadsetted;
    d.pattpos = s.pattpos;
    d.pattsetted = s.pattsetted;
    d.extgpos = s.extgpos;
    d.extgsetted = s.extgsetted;
    d.shading.name = s.shading.name;
    d.shading.page = s.shading.page;
    d.shading.pos = s.shading.pos;
    return d;
}

// A resource name that no pattern and no merged resource of the document has.
std::u16string FreeMovedPatternName(const DocumentState& doc) {
    for (uint32_t n = 1;; ++n) {
        const std::u16string name = Latin1ToUtf16(std::string(kMovedPatternPrefix) + std::to_string(n));
        const bool taken =
            std::any_of(doc.patterns.begin(), doc.patterns.end(), [&](const TPatternRec& p) { return p.name == name; }) ||
            std::any_of(doc.merging.ress.begin(), doc.merging.ress.end(),
                        [&](const TRessEntry& r) { return r.newname == name || r.oldname == name; });
        if (!taken) return name;
    }
}

// The name of pattern number `pattern` (1-based) with x joined to its matrix: a copy made on
// first use, shared by every shape that moves with it.
std::optional<std::string> MovedPatternName(DocumentState& doc, int32_t pattern, const TMatrixx& x) {
    if (pattern <= 0 || static_cast<uint32_t>(pattern) > doc.patterns.count) return std::nullopt;
    const TPatternRec& source = doc.patterns[static_cast<uint32_t>(pattern - 1)];
    const bool tiling = source.patterntype == kTilingPattern && (source.painttype == 1 || source.painttype == 2);
    if ((source.patterntype != kShadingPattern && !tiling) || source.pos <= 0) return std::nullopt;
    const TMatrixx matrix = multiplicateMatrix(source.matrix, x);
    if (!IsFiniteMatrix(matrix)) return std::nullopt;
    for (const TPatternRec& p : doc.patterns) {
        if (IsMovedPattern(p) && p.pos == source.pos && p.page == source.page && p.matrix == matrix) return Utf16ToLatin1(p.name);
    }
    TPatternRec copy = MovedPatternCopy(source);
    copy.matrix = matrix;
    copy.name = FreeMovedPatternName(doc);
    if (!MovedPatternBody(doc, copy)) return std::nullopt;
    if (copy.hasshading && copy.shading.pos > 0) ReadInAShading(doc, copy.shading);
    const std::string name = Utf16ToLatin1(copy.name);
    *doc.patterns.Add() = std::move(copy);
    return name;
}

// The colour operators that select pattern `name` in place of pattern number `pattern` on the
// side of cs and scn: a coloured pattern with its colour space, an uncoloured one with the
// components of its colour in the pattern space the side already has (grey or RGB; the CMYK
// components are not kept, and such a pattern is not copied).
std::optional<std::string> PatternSelection(const DocumentState& doc, int32_t pattern, int32_t comp, uint32_t colour,
                                            std::string_view cs, std::string_view scn, const std::string& name) {
    const TPatternRec& p = doc.patterns[static_cast<uint32_t>(pattern - 1)];
    if (!(p.patterntype == kTilingPattern && p.painttype == 2)) {
        return " /Pattern " + std::string(cs) + " " + name + " " + std::string(scn);
    }
    const auto level = [&](int shift) { return FrameNumberText(((colour >> shift) & 0xFFu) / 255.0); };
    std::string components;
    if (comp == 1) {
        components = level(0);
    } else if (comp == 3) {
        components = level(0) + " " + level(8) + " " + level(16);
    } else {
        return std::nullopt;
    }
    return " " + components + " " + name + " " + std::string(scn);
}

// The moved copy of the side's pattern selected, or nothing.
std::optional<std::string> MovedSelection(DocumentState& doc, int32_t pattern, int32_t comp, uint32_t colour,
                                          std::string_view cs, std::string_view scn, const TMatrixx& x) {
    if (pattern <= 0 || static_cast<uint32_t>(pattern) > doc.patterns.count) return std::nullopt;
    // Checked before a copy is made: an uncoloured pattern whose colour cannot be given again stays.
    if (!PatternSelection(doc, pattern, comp, colour, cs, scn, "/X")) return std::nullopt;
    const auto name = MovedPatternName(doc, pattern, x);
    if (!name) return std::nullopt;
    return PatternSelection(doc, pattern, comp, colour, cs, scn, *name);
}

}  // namespace

std::optional<MovedPatternFrame> MovedPatternFrameFor(DocumentState& doc, const ttext& t, const TMatrixx& x) {
    // A stencil mask paints its pixels with the fill colour as a shape does.
    const bool stencil = t.objtyp == kObjPicture && t.imask;
    if (x == kIdentityMatrix || (!stencil && (t.objtyp != kObjPath || t.issh || t.setclip != 0))) return std::nullopt;
    if (stencil) {
        const auto lines = MovedSelection(doc, t.gstate->pat0, t.gstate->pat0comp, t.gstate->pat0col, "cs", "scn", x);
        if (!lines) return std::nullopt;
        return MovedPatternFrame{" q" + *lines + "\r\n", " Q\r\n", *lines + "\r\n"};
    }
    std::string lines;
    if (t.fill != 0 && t.gstate->pat0 > 0) {
        if (const auto fill = MovedSelection(doc, t.gstate->pat0, t.gstate->pat0comp, t.gstate->pat0col, "cs", "scn", x)) lines += *fill;
    }
    if (t.stroke && t.gstate->pat1 > 0) {
        if (const auto stroke = MovedSelection(doc, t.gstate->pat1, t.gstate->pat1comp, t.gstate->pat1col, "CS", "SCN", x)) lines += *stroke;
    }
    if (lines.empty()) return std::nullopt;
    return MovedPatternFrame{" q" + lines + "\r\n", " Q\r\n", lines + "\r\n"};
}

std::optional<MovedPatternFrame> MovedPatternTextFrameFor(DocumentState& doc, const ttext& t, const TMatrixx& x) {
    if (t.objtyp != kObjText || !t.textobj || x == kIdentityMatrix) return std::nullopt;
    // Render modes 0, 2, 4 and 6 fill the glyphs, 1, 2, 5 and 6 stroke them.
    const uint8_t mode = t.textobj->rendermode;
    const bool fills = mode == 0 || mode == 2 || mode == 4 || mode == 6;
    const bool strokes = mode == 1 || mode == 2 || mode == 5 || mode == 6;
    std::string opening, closing;
    const auto side = [&](int32_t pattern, int32_t comp, uint32_t colour, std::string_view cs, std::string_view scn) {
        const auto moved = MovedSelection(doc, pattern, comp, colour, cs, scn, x);
        if (!moved) return;
        const std::u16string& own = doc.patterns[static_cast<uint32_t>(pattern - 1)].name;
        opening += *moved;
        closing += *PatternSelection(doc, pattern, comp, colour, cs, scn, Utf16ToLatin1(own));
    };
    if (fills && t.gstate->pat0 > 0) side(t.gstate->pat0, t.gstate->pat0comp, t.gstate->pat0col, "cs", "scn");
    if (strokes && t.gstate->pat1 > 0) side(t.gstate->pat1, t.gstate->pat1comp, t.gstate->pat1col, "CS", "SCN");
    if (opening.empty()) return std::nullopt;
    return MovedPatternFrame{opening + "\r\n", closing + "\r\n", opening + "\r\n"};
}

std::optional<int32_t> PatternReselectedBeforePaint(std::span<const uint8_t> content, int32_t from, int32_t end) {
    if (from < 0 || end > static_cast<int32_t>(content.size()) || from >= end) return std::nullopt;
    const auto space = [&](int32_t i) {
        const uint8_t c = content[static_cast<size_t>(i)];
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
    };
    int32_t stop = end;
    while (stop > from && space(stop - 1)) --stop;
    int32_t start = stop;
    while (start > from && !space(start - 1)) --start;
    const std::string_view op(reinterpret_cast<const char*>(content.data()) + start, static_cast<size_t>(stop - start));
    static constexpr std::string_view kPaints[] = {"f", "F", "f*", "S", "s", "B", "B*", "b", "b*", "n"};
    if (std::find(std::begin(kPaints), std::end(kPaints), op) == std::end(kPaints)) return std::nullopt;
    // A colour operator among the path's own bytes, as a word of its own.
    const std::string_view body(reinterpret_cast<const char*>(content.data()) + from, static_cast<size_t>(start - from));
    for (const std::string_view colour : {std::string_view("scn"), std::string_view("SCN")}) {
        for (size_t at = body.find(colour); at != std::string_view::npos; at = body.find(colour, at + 1)) {
            const bool before = at == 0 || std::string_view(" \n\r\t\f").find(body[at - 1]) != std::string_view::npos;
            const size_t after = at + colour.size();
            if (before && (after == body.size() || std::string_view(" \n\r\t\f").find(body[after]) != std::string_view::npos)) {
                return start;
            }
        }
    }
    return std::nullopt;
}

}  // namespace halvora
