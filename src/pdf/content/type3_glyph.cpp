// Reading the glyph procedures of Type3 fonts and running them through the content interpreter.
#include "pdf/content/type3_glyph.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/font_program.h"
#include "pdf/content/font_record.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/object_lookup.h"

namespace halvora {

namespace {

void CollectGlyphs(DocumentState& doc, TPDFFont& font) {
    FileBuffer& fb = doc.fb;
    fb.SetLexPos(font.charprocspos);
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) {
        if (!IsReferenceEntry(e)) return;
        const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
        if (!pos) return;
        TType3Glyph* g = font.type3glyphs.Add();
        g->name = Latin1ToUtf16(e.tokens[0]);
        g->procpos = *pos;
    });
}

void DecodeGlyph(DocumentState& doc, TType3Glyph& g, int32_t fontnumber) {
    doc.fb.SetLexPos(g.procpos);
    TEmbeddedStreamInfo info;
    TEmbeddedStream s = ReadEmbeddedStream(doc, info, fontnumber);
    g.hasfilters = info.hasfilters;
    g.lengthknown = info.lengthknown;
    g.length = info.length;
    if (s.status != EmbeddedStreamStatus::Read || s.bytes.empty()) return;
    g.datalen = static_cast<int32_t>(s.bytes.size());
    g.data = std::move(s.bytes);
}

// Keeps the caller's interpreter switches and current font across a glyph's run.
class GlyphRunSettings {
public:
    explicit GlyphRunSettings(DocumentState& doc)
        : doc_(doc),
          afont_(doc.fontrecords.afont),
          undo_(doc.interp.donotsaveundointerpret),
          free_(doc.interp.donotfreeobjects),
          selection_(doc.interp.maintainselection) {
        doc.interp.donotsaveundointerpret = true;
        doc.interp.donotfreeobjects = true;
        doc.interp.maintainselection = false;
    }
    ~GlyphRunSettings() {
        doc_.interp.donotsaveundointerpret = undo_;
        doc_.interp.donotfreeobjects = free_;
        doc_.interp.maintainselection = selection_;
        doc_.fontrecords.afont = afont_;
    }
    GlyphRunSettings(const GlyphRunSettings&) = delete;
    GlyphRunSettings& operator=(const GlyphRunSettings&) = delete;

private:
    DocumentState& doc_;
    TPDFFont* afont_;
    bool undo_, free_, selection_;
};

}  // namespace

void ReadType3GlyphProcs(DocumentState& doc, TPDFFont& font, int32_t fontnumber) {
    CollectGlyphs(doc, font);
    for (TType3Glyph& g : font.type3glyphs) DecodeGlyph(doc, g, fontnumber);
}

TType3Glyph* FindType3Glyph(TPDFFont& font, uint8_t code) {
    if (!font.glyphnamedefined[code]) return nullptr;
    const std::u16string name = u"/" + Latin1ToUtf16(font.glyphnames[code]);
    for (TType3Glyph& g : font.type3glyphs) {
        if (g.name == name) return &g;
    }
    return nullptr;
}

Type3GlyphScope::Type3GlyphScope(DocumentState& doc, int32_t fontnr, const TType3Glyph& glyph)
    : doc_(doc), fontnr_(fontnr), glyph_(glyph) {
    Type3GlyphGuard& guard = doc.fontrecords.type3guard;
    if (guard.depth >= kMaxType3Depth) return;
    if (!guard.active.emplace(fontnr, glyph.name).second) return;
    ++guard.depth;
    entered_ = true;
}

Type3GlyphScope::~Type3GlyphScope() {
    if (!entered_) return;
    Type3GlyphGuard& guard = doc_.fontrecords.type3guard;
    guard.active.erase({fontnr_, glyph_.name});
    --guard.depth;
}

bool InterpretType3Glyph(DocumentState& doc, int32_t fontnr, TType3Glyph& glyph, const TMatrixx& placement,
                         uint32_t strokecolor, uint32_t fillcolor) {
    Type3GlyphScope scope(doc, fontnr, glyph);
    if (!scope.entered()) return false;
    glyph.objects.Clear();
    if (glyph.data.empty()) return false;
    // The interpreter may rewrite its buffer (forms split into it); the procedure stays as read.
    std::vector<uint8_t> content = glyph.data;
    auto length = static_cast<int32_t>(content.size());
    TDynaArray<ttext> working;
    GlyphRunSettings settings(doc);
    InterPretPage(doc, content, length, 0, false, true, &placement, glyph.objects, working, false, true, strokecolor,
                  fillcolor);
    return true;
}

}  // namespace halvora
