// Font descriptors: where each record's descriptor is, and what it says about metrics, flags,
// the embedded font program and the character set.
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_reading.h"
#include "pdf/content/font_record.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"

#include <algorithm>

namespace halvora {

namespace {

void ReadFontFileEntry(TPDFFont& f, const TDirEntry& e, int32_t kind) {
    if (!IsReferenceEntry(e)) return;
    int32_t obj = 0, gen = 0;
    if (!TokenToInt(e.tokens[1], obj) || !TokenToInt(e.tokens[2], gen)) return;
    f.fontfilekind = kind;
    f.fontfileobj = obj;
    f.fontfilegen = gen;
    f.hasfontfile = true;
    f.embedded = true;
    f.fontfilekeypos = e.keypos;
    f.fontfilekeylen = e.endpos - e.keypos;
    f.hasfontfilekeypos = true;
}

void ReadCharSet(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    f.hascharset = true;
    std::string cleaned = EntryToken(e, 1);
    cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\\'), cleaned.end());
    f.charsetstr = Latin1ToUtf16(cleaned);
    for (size_t i = 0; i < f.charsetcodes.size(); ++i) {
        f.charsetcodes[i] = static_cast<uint16_t>(int64_t{f.firstchar} + static_cast<int64_t>(i));
    }
    ReadCharSetNames(doc, f);
}

void ReadDescriptorEntry(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    const std::string& key = EntryToken(e, 0);
    const bool hasvalue = e.tokens.size() >= 2;
    if (key == "/MissingWidth") {
        if (TokenToFloat(EntryToken(e, 1), f.missingwidth)) f.hasmissingwidth = true;
    } else if (key == "/Descent" && hasvalue) {
        TokenToFloat(e.tokens[1], f.descent);
    } else if (key == "/Flags" && hasvalue) {
        TokenToInt(e.tokens[1], f.fontflags);
    } else if (key == "/FontFile") {
        ReadFontFileEntry(f, e, 1);
    } else if (key == "/FontFile2") {
        ReadFontFileEntry(f, e, 2);
    } else if (key == "/FontFile3") {
        ReadFontFileEntry(f, e, 3);
    } else if (key == "/CIDSet") {
        if (IsReferenceEntry(e) && TokenToInt(e.tokens[1], f.cidsetobj) && TokenToInt(e.tokens[2], f.cidsetgen)) {
            f.hascidset = true;
        }
    } else if (key == "/CharSet") {
        ReadCharSet(doc, f, e);
    }
}

}  // namespace

void ReadFontDescriptorRef(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    if (!IsReferenceEntry(e)) {
        f.descpos = e.valuepos;
        f.hasdescriptor = true;
        return;
    }
    int32_t obj = 0, gen = 0;
    if (!TokenToInt(e.tokens[1], obj) || !TokenToInt(e.tokens[2], gen)) return;
    const auto pos = ObjectPosition(doc, obj, gen);
    if (!pos) return;
    f.descpos = *pos;
    f.hasdescriptor = true;
    f.descobj = obj;
    f.descgen = gen;
    f.descisref = true;
}

void ReadFontDescriptors(DocumentState& doc) {
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& ps = doc.parse;
    FontState& fs = doc.fontrecords;
    doc.services().progress.status(doc.translation.LanguageMessage(12));
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        TPDFFont& f = *fs.fonts.GetObject(i);
        if (f.readdone || !f.hasdescriptor) continue;
        ReportFontProgress(doc, i);
        fb.SetLexPos(f.descpos);
        ps.ParseDictionary(fb);
        f.descinsertpos = ps.dirs.empty() ? f.descpos + 2 : ps.dirs[0].keypos;
        f.descent = -100;
        for (const TDirEntry& e : ps.dirs) ReadDescriptorEntry(doc, f, e);
        ps.FreeParsedObject();
    }
}

}  // namespace halvora
