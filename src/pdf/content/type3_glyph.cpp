// Reading the glyph procedures of Type3 fonts and running them through the content interpreter.
#include "pdf/content/type3_glyph.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/font_program.h"
#include "pdf/content/font_record.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/object_lookup.h"
#include "pdf/resources/content_renaming.h"
#include "pdf/resources/resource_merging.h"

#include <optional>

namespace halvora {

namespace {

// Only names and positions are noted here. The streams are read after the walk, because
// DecodeGlyph moves the lexing position of the same buffer. Entries that are no reference, or
// whose object has no position, get no record. Names keep their leading slash, which
// FindType3Glyph relies on.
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

// The filter flag and length are recorded even when the stream cannot be read; data then stays
// empty, and InterpretType3Glyph refuses the glyph.
void DecodeGlyph(DocumentState& doc, TType3Glyph& g, int32_t fontnumber) {
    doc.fb.SetLexPos(g.procpos);
    TEmbeddedStreamInfo info;
    TEmbeddedStream s = ReadEmbeddedStream(doc, info, fontnumber);
    g.hasfilters = info.hasfilters;
    g.lengthknown = info.lengthknown;
    g.length = info.length;
    if (s.status != EmbeddedStreamStatus::Read || s.bytes.empty()) return;
    // The size must be taken before the bytes are moved away.
    g.datalen = static_cast<int32_t>(s.bytes.size());
    g.data = std::move(s.bytes);
}

// The merged resources of a Type 3 font belong to an owner number below every picture index, one
// per font, so that the fonts' names (often the same few) stay apart.
int32_t ResourceOwner(int32_t fontnr) { return -2 - fontnr; }

std::optional<int32_t> FontResourcesPosition(DocumentState& doc, const TPDFFont& font) {
    if (font.dictpos <= 0) return std::nullopt;
    std::optional<int32_t> pos;
    doc.fb.SetLexPos(font.dictpos);
    VisitDictionaryEntries(doc.parse, doc.fb, [&](const TDirEntry& e) {
        // The first /Resources entry that yields a position wins; later ones are ignored.
        if (!pos && EntryToken(e, 0) == "/Resources") pos = EntryValuePosition(doc, e);
    });
    return pos;
}

// Fonts are left out: a font met here would come after the font records were read.
bool MergeFontResources(DocumentState& doc, const TPDFFont& font, int32_t fontnr) {
    const std::optional<int32_t> at = FontResourcesPosition(doc, font);
    if (!at) return false;
    const TResourceDictPositions p = ReadResourceDictPositions(doc, *at);
    const int32_t owner = ResourceOwner(fontnr);
    // Growth of the shared list is the sign that this font added something. If nothing was added,
    // duplicates need no marking and the caller has no new pictures to load.
    const uint32_t before = doc.merging.ress.count;
    if (p.colorsetted) ParseKind(doc, kRessColorSpace, p.colorpos, owner, false);
    if (p.objsetted) ParseKind(doc, kRessXObject, p.objpos, owner, false);
    if (p.extgsetted) ParseKind(doc, kRessExtGState, p.extgpos, owner, false);
    if (p.pattsetted) ParseKind(doc, kRessPattern, p.pattpos, owner, false);
    if (p.shadsetted) ParseKind(doc, kRessShading, p.shadpos, owner, false);
    if (doc.merging.ress.count == before) return false;
    MarkDuplicateRess(doc);
    return true;
}

// Keeps the caller's interpreter switches and current font across a glyph's run.
class GlyphRunSettings {
public:
    // The initialisers save the old values before the body overwrites the switches, so the order
    // matters.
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
    // Runs on every way out of the glyph's run, an exception included. The current font is put
    // back too, as the procedure may select another.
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

bool ReadType3GlyphProcs(DocumentState& doc, TPDFFont& font, int32_t fontnumber) {
    CollectGlyphs(doc, font);
    for (TType3Glyph& g : font.type3glyphs) DecodeGlyph(doc, g, fontnumber);
    // The owner number is built from the 0-based font number, the one Type3GlyphResourceNames is
    // given; fontnumber counts from 1. Font number 1 thus becomes index 0 and owner -2.
    return MergeFontResources(doc, font, fontnumber - 1);
}

Type3ResourceNames Type3GlyphResourceNames(const DocumentState& doc, int32_t fontnr) {
    Type3ResourceNames names;
    const int32_t owner = ResourceOwner(fontnr);
    for (const TRessEntry& r : doc.merging.ress) {
        // Pattern entries and names with nothing behind the first character are left out. When an
        // old name occurs twice, emplace keeps the first new name.
        if (r.nrtoset != owner || r.setispattern || r.oldname.size() < 2) continue;
        names.emplace(Utf16ToLatin1(r.oldname), Utf16ToLatin1(r.newname));
    }
    return names;
}

TType3Glyph* FindType3Glyph(TPDFFont& font, uint8_t code) {
    if (!font.glyphnamedefined[code]) return nullptr;
    const std::u16string name = u"/" + Latin1ToUtf16(font.glyphnames[code]);
    // The first record of that name is taken if /CharProcs lists it twice.
    for (TType3Glyph& g : font.type3glyphs) {
        if (g.name == name) return &g;
    }
    return nullptr;
}

Type3GlyphScope::Type3GlyphScope(DocumentState& doc, int32_t fontnr, const TType3Glyph& glyph)
    : doc_(doc), fontnr_(fontnr), glyph_(glyph) {
    Type3GlyphGuard& guard = doc.fontrecords.type3guard;
    // Checked before anything is marked, so a refused scope leaves the guard untouched. With a
    // limit of 8, eight glyphs can be nested and the ninth is refused.
    if (guard.depth >= kMaxType3Depth) return;
    // The key is font and name together, so glyphs of the same name in two fonts may nest. A glyph
    // that shows itself fails here at its second entry.
    if (!guard.active.emplace(fontnr, glyph.name).second) return;
    ++guard.depth;
    entered_ = true;
}

Type3GlyphScope::~Type3GlyphScope() {
    // A refused scope must not erase the mark, which belongs to the run further out.
    if (!entered_) return;
    Type3GlyphGuard& guard = doc_.fontrecords.type3guard;
    // The name is read through the reference again, so the glyph must outlive the scope and keep
    // its name.
    guard.active.erase({fontnr_, glyph_.name});
    --guard.depth;
}

bool InterpretType3Glyph(DocumentState& doc, int32_t fontnr, TType3Glyph& glyph, const TMatrixx& placement,
                         uint32_t strokecolor, uint32_t fillcolor, const Type3ResourceNames& names) {
    Type3GlyphScope scope(doc, fontnr, glyph);
    // The guard comes before Clear: a nested call for the same glyph must not drop the objects the
    // outer run is still filling.
    if (!scope.entered()) return false;
    glyph.objects.Clear();
    if (glyph.data.empty()) return false;
    // The interpreter may rewrite its buffer (forms split into it); the procedure stays as read.
    std::vector<uint8_t> content = glyph.data;
    RenameContentNames(content, content.size(), names);
    // Taken after the renaming, which can change the size of the content.
    auto length = static_cast<int32_t>(content.size());
    TDynaArray<ttext> working;
    GlyphRunSettings settings(doc);
    InterPretPage(doc, content, length, 0, false, true, &placement, glyph.objects, working, false, true, strokecolor,
                  fillcolor);
    // True means that the procedure was run, even if it drew no object.
    return true;
}

}  // namespace halvora
