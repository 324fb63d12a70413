// The encoding readers of the font reading pass: the font dictionary's /Encoding entry, the
// encoding objects it points to (/BaseEncoding, /Differences, embedded CMaps) and the glyph list
// of a descriptor's /CharSet.
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/glyph_table.h"
#include "pdf/content/cmap_stream.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_encoding.h"
#include "pdf/content/font_reading.h"
#include "pdf/content/font_record.h"
#include "pdf/file/object_lookup.h"

#include <string>

namespace halvora {

namespace {

void ApplyNamedEncoding(TPDFFont& font, const std::string& name, bool withHV) {
    font.encodingname = name;
    ApplyEncodingName(font, name, withHV);
    font.fontcodepage = CMapNameToCodePage(name);
}

void KeepCMapStreamInfo(TPDFFont& font, const TCMapStreamInfo& info) {
    font.cmapfilters = info.filters;
    font.cmaphasfilters = info.hasfilters;
    if (info.lengthknown) {
        font.cmaplength = info.length;
        font.cmaplengthknown = true;
    }
}

void ReadEmbeddedCMap(DocumentState& doc, TPDFFont& font, TCMapStreamInfo& info, uint32_t index) {
    auto data = ReadCMapStreamBytes(doc, info);
    font.cmapfilters.clear();
    if (!data) return;
    if (!data->unsupported.empty()) {
        std::u16string line = doc.translation.LanguageMessage(10) + Latin1ToUtf16(data->unsupported) + u" " +
                              doc.translation.LanguageMessage(14) + Latin1ToUtf16(std::to_string(index + 1));
        doc.services().progress.status(line);
        return;
    }
    font.cmaplength = static_cast<int32_t>(data->bytes.size());
    font.cmapread = true;
    font.cmaponebyte = CMapDeclaresOneByteCodes(data->bytes);
    font.encodingcmap = EncodingCMap::Parse(data->bytes);
}

// /Differences given as a reference to its array: the entry's key followed by the array's tokens,
// the form ApplyDifferences reads. Empty when the object is missing or holds no array.
std::vector<std::string> ReferencedDifferences(DocumentState& doc, const TDirEntry& e) {
    const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!pos) return {};
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*pos);
    std::vector<std::string> tokens{e.tokens[0]};
    if (fb.ReadToken() == "[") {
        tokens.emplace_back("[");
        while (fb.GetLexPos() < fb.flen) {
            std::string t = fb.ReadToken();
            if (t == "endobj" || t.empty()) break;
            const bool last = t == "]";
            tokens.push_back(std::move(t));
            if (last) break;
        }
    }
    fb.SetLexPos(saved);
    return tokens.size() > 1 ? tokens : std::vector<std::string>{};
}

// One record whose /Encoding names an object or is a dictionary written in place.
void ReadEncodingObject(DocumentState& doc, TPDFFont& font, uint32_t index) {
    FileBuffer& fb = doc.fb;
    fb.SetLexPos(font.encodingpos);
    const std::string first = fb.ReadToken();
    if (first != "<<") {
        font.hasencoding = true;
        ApplyNamedEncoding(font, first, false);
        return;
    }
    fb.SetLexPos(font.encodingpos);
    bool iscmap = false;
    TCMapStreamInfo info;
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) {
        const std::string& key = EntryToken(e, 0);
        if (key == "/Type") {
            if (EntryToken(e, 1) == "/CMap") iscmap = true;
        } else if (key == "/Filter" || key == "/Length") {
            ReadCMapStreamEntry(doc, e, info);
        } else if (key == "/BaseEncoding") {
            font.hasencoding = true;
            ApplyEncodingName(font, EntryToken(e, 1), false);
        } else if (key == "/Differences") {
            // Some producers write the array as an object of its own.
            if (IsReferenceEntry(e)) {
                ApplyDifferences(font, ReferencedDifferences(doc, e));
            } else {
                ApplyDifferences(font, e.tokens);
            }
        }
    });
    KeepCMapStreamInfo(font, info);
    if (iscmap && font.cmaplengthknown) ReadEmbeddedCMap(doc, font, info, index);
}

}  // namespace

void ReadFontEncodingEntry(DocumentState& doc, TPDFFont& font, const TDirEntry& e) {
    font.hasencoding = true;
    if (IsReferenceEntry(e)) {
        if (const auto pos = ObjectPosition(doc, e.tokens[1], e.tokens[2])) {
            font.encodingpos = *pos;
            font.hasencodingdict = true;
        }
        return;
    }
    const std::string& value = EntryToken(e, 1);
    if (value == "<<") {
        font.encodingpos = e.valuepos;
        font.hasencodingdict = true;
        return;
    }
    ApplyNamedEncoding(font, value, true);
}

void ReadFontEncodingObjects(DocumentState& doc) {
    FontState& fs = doc.fontrecords;
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        TPDFFont& font = *fs.fonts.GetObject(i);
        if (font.readdone || !font.hasencodingdict) continue;
        ReportFontProgress(doc, i);
        ReadEncodingObject(doc, font, i);
    }
}

void ReadCharSetNames(DocumentState&, TPDFFont& font) {
    std::u16string s = font.charsetstr;
    if (!s.empty() && s.front() == u'(') s.erase(0, 1);
    if (!s.empty() && s.back() == u')') s.pop_back();
    size_t k = 0;
    size_t start = 0;
    while (k < font.charsetcodes.size()) {
        const size_t slash = s.find(u'/', start);
        const std::u16string piece = s.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
        const uint16_t code = GlyphNameToCharCode(ToUtf8(piece), 2);
        font.charsetcodes[k] = code == 0 ? 32 : code;
        ++k;
        if (slash == std::u16string::npos) break;
        start = slash + 1;
    }
}

}  // namespace halvora
