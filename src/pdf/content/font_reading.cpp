// The reading pass over the font records: each unread record's font dictionary, then the
// descendant fonts, orderings, descriptors and the detail readers in their fixed order.
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_reading.h"
#include "pdf/content/font_record.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"

#include <string>

namespace halvora {

namespace {

void ReadSubtype(TPDFFont& f, const std::string& value) {
    f.type3 = value == "/Type3";
    f.truetype = value == "/TrueType";
    if (value == "/Type1C" || value == "/Type1" || value == "/MMType1") {
        f.fontsubtype = 1;
        if (!f.encodingknown) f.baseencoding = 1;
    } else if (value == "/Type3") {
        f.fontsubtype = 3;
    } else if (value == "/TrueType") {
        f.fontsubtype = 2;
    } else if (value == "/Type0") {
        f.fontsubtype = 4;
    }
}

void ReadFontMatrix(TPDFFont& f, const TDirEntry& e) {
    if (e.tokens.size() < 8 || e.tokens[1] != "[") return;
    std::array<float, 6> m{};
    for (size_t i = 0; i < 6; ++i) {
        if (!TokenToFloat(e.tokens[i + 2], m[i])) return;
    }
    f.fontmatrix = m;
    f.hasfontmatrix = true;
}

void ReadFontBBox(TPDFFont& f, const TDirEntry& e) {
    if (EntryToken(e, 1) != "[") return;
    float b[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!TokenToFloat(EntryToken(e, i + 2), b[i])) return;
    }
    f.bboxheight = b[3] - b[1];
    f.bboxwidth = b[2] - b[0];
}

// A dictionary entry whose value is a referenced object or a dictionary written in place:
// the position its parse starts at. Nothing when a referenced object is not found.
std::optional<int32_t> DictionaryPosition(DocumentState& doc, const TDirEntry& e) {
    if (IsReferenceEntry(e)) return ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    return e.valuepos;
}

void ReadFontDictionaryEntry(DocumentState& doc, TPDFFont& f, const TDirEntry& e) {
    const std::string& key = EntryToken(e, 0);
    if (key == "/Subtype") {
        ReadSubtype(f, EntryToken(e, 1));
    } else if (key == "/BaseFont") {
        ReadBaseFontName(doc, f, e);
    } else if (key == "/FirstChar") {
        TokenToInt(EntryToken(e, 1), f.firstchar);
    } else if (key == "/FontMatrix") {
        ReadFontMatrix(f, e);
    } else if (key == "/CharProcs") {
        if (const auto pos = DictionaryPosition(doc, e)) {
            f.charprocspos = *pos;
            f.hascharprocs = true;
        }
    } else if (key == "/Widths") {
        ReadFontWidthsEntry(doc, f, e);
    } else if (key == "/ToUnicode") {
        if (IsReferenceEntry(e) && TokenToInt(e.tokens[1], f.tounicodeobj) && TokenToInt(e.tokens[2], f.tounicodegen)) {
            f.hastounicode = true;
        }
    } else if (key == "/DescendantFonts") {
        ReadDescendantFontsRef(doc, f, e);
    } else if (key == "/FontDescriptor") {
        ReadFontDescriptorRef(doc, f, e);
    } else if (key == "/FontBBox") {
        ReadFontBBox(f, e);
    } else if (key == "/Encoding") {
        ReadFontEncodingEntry(doc, f, e);
    }
}

void ReadFontDictionary(DocumentState& doc, TPDFFont& f) {
    if (f.dictpos == 0) return;  // a font whose object was not found keeps its defaults
    doc.fb.SetLexPos(f.dictpos);
    VisitDictionaryEntries(doc.parse, doc.fb, [&](const TDirEntry& e) { ReadFontDictionaryEntry(doc, f, e); });
}

}  // namespace

void ReportFontProgress(DocumentState& doc, uint32_t index) {
    const uint32_t count = doc.fontrecords.fonts.count;
    if (count > 0) doc.services().progress.step(static_cast<int>((uint64_t(index) + 1) * 100 / count));
}

void ReadInFonts(DocumentState& doc) {
    FontState& fs = doc.fontrecords;
    Progress& progress = doc.services().progress;
    progress.status(doc.translation.LanguageMessage(9) + Latin1ToUtf16(std::to_string(fs.fonts.count)));
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        TPDFFont& f = *fs.fonts.GetObject(i);
        if (f.readdone) continue;
        ReportFontProgress(doc, i);
        ReadFontDictionary(doc, f);
    }
    progress.step(0);
    ReadToUnicodeMaps(doc);
    ReadDescendantFont(doc);
    ReadCIDSystemInfoOrderings(doc);
    ReadCIDToGIDMapStream(doc);
    ReadFontDescriptors(doc);
    LoadEmbeddedFontData(doc);
    progress.step(0);
    progress.status(doc.translation.LanguageMessage(15));
    ReadFontEncodingObjects(doc);
    ReadFontCodeTexts(doc);
    ApplyBase14Widths(doc);
    for (TPDFFont& f : fs.fonts) f.readdone = true;
}

}  // namespace halvora
