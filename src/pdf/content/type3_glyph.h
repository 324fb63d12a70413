// Type3 glyph procedures: reading them from a font's /CharProcs while a document opens, and
// interpreting one into page objects with a guard against glyphs that draw themselves.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace halvora {

class DocumentState;
struct TPDFFont;
struct TType3Glyph;

// How deeply glyph procedures may nest (a glyph whose procedure shows text of Type3 fonts).
inline constexpr int32_t kMaxType3Depth = 8;

// Reads the glyph procedures of font's /CharProcs into font.type3glyphs: one record per entry
// that refers to an existing object, in dictionary order, each with its decoded procedure.
// fontnumber (1-based) goes into the status line of a filter that cannot be undone.
// The pictures, graphics states, colour spaces, patterns and shadings of the font's /Resources
// are merged into the document's lists under new names, as a form's are; true when any was, and
// the caller then loads the new pictures. The procedures keep their own names as read.
bool ReadType3GlyphProcs(DocumentState& doc, TPDFFont& font, int32_t fontnumber);

// Old name to new name of the merged resources of font number fontnr (0-based), for
// InterpretType3Glyph.
using Type3ResourceNames = std::unordered_map<std::string, std::string>;
Type3ResourceNames Type3GlyphResourceNames(const DocumentState& doc, int32_t fontnr);

// The glyph record that draws code: the one named "/" + glyphnames[code]; none without a name.
TType3Glyph* FindType3Glyph(TPDFFont& font, uint8_t code);

// Marks a glyph as being interpreted for as long as it lives; entered() is false when the glyph
// is already being interpreted further out or the nesting is as deep as allowed, and then the
// glyph must not be drawn.
class Type3GlyphScope {
public:
    Type3GlyphScope(DocumentState& doc, int32_t fontnr, const TType3Glyph& glyph);
    ~Type3GlyphScope();
    Type3GlyphScope(const Type3GlyphScope&) = delete;
    Type3GlyphScope& operator=(const Type3GlyphScope&) = delete;
    bool entered() const { return entered_; }

private:
    DocumentState& doc_;
    int32_t fontnr_;
    const TType3Glyph& glyph_;
    bool entered_ = false;
};

// Interprets the glyph's procedure into glyph.objects (its old objects dropped), starting with
// placement as the current matrix and the given stroke and fill colours. fontnr is the glyph's
// font number (0-based); names are its font's resource names (Type3GlyphResourceNames). False,
// with the objects left empty, when the glyph has no procedure or the guard refuses it. Records
// no undo state and leaves the interpreted pages alone.
bool InterpretType3Glyph(DocumentState& doc, int32_t fontnr, TType3Glyph& glyph, const TMatrixx& placement,
                         uint32_t strokecolor, uint32_t fillcolor, const Type3ResourceNames& names = {});

}  // namespace halvora
