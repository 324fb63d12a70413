// The font list: new records with their defaults, and the collection of a page's /Font
// resources, which gives each font object one record however many pages and names use it.
#include "pdf/content/font_record.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/dictionary_memo.h"
#include "pdf/file/object_lookup.h"
#include "model/page_record.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/page_resource_indexes.h"

namespace halvora {

uint32_t AddFontRecord(DocumentState& doc, std::u16string_view resname) {
    FontState& fs = doc.fontrecords;
    TPDFFont* f = fs.fonts.Add();
    f->resnames.SetOwnerCursor(&fs.aname);
    f->respages.SetOwnerCursor(&fs.afpage);
    f->type3glyphs.SetOwnerCursor(&fs.achar);
    f->unicoderanges.SetOwnerCursor(&fs.aunicode);
    f->baseencoding = 3;
    f->bboxwidth = 1;
    f->bboxheight = 1;
    f->resname = resname;
    return fs.fonts.count - 1;
}

namespace {

// One more use of font f: on page pageindex under the name key. A font is mostly met under one
// name on page after page, so a name the use before had is shared with it, not copied.
void AddFontUse(TPDFFont& f, int32_t pageindex, const std::u16string& key) {
    *f.respages.Add() = pageindex;
    SharedText16& name = *f.resnames.Add();
    if (f.resnames.count >= 2 && f.resnames[f.resnames.count - 2] == key) {
        name = f.resnames[f.resnames.count - 2];
    } else {
        name = key;
    }
}

// Gives every record of the font object obj gen one more use; false when there is none.
bool AddUseToKnownFont(FontState& fs, int32_t obj, int32_t gen, const std::u16string& key, int32_t pageindex,
                       RecordKeyIndex<int64_t>& known) {
    const auto* same = known.Find(fs.fonts, FontObjectKey(obj, gen),
                                  [](const TPDFFont& f) { return FontObjectKey(f.fontobj, f.fontgen); });
    if (!same) return false;
    for (const uint32_t i : *same) {
        AddFontUse(fs.fonts[i], pageindex, key);
    }
    return true;
}

void CollectFontEntry(DocumentState& doc, const TDirEntry& e, int32_t pageindex, RecordKeyIndex<int64_t>& known) {
    FontState& fs = doc.fontrecords;
    const std::u16string key = Latin1ToUtf16(EntryToken(e, 0));
    const bool reference = IsReferenceEntry(e);
    int32_t obj = 0, gen = 0;
    const bool numbers = reference && TokenToInt(e.tokens[1], obj) && TokenToInt(e.tokens[2], gen);
    // Object 0 is no object: it must not match the records of inline or missing fonts.
    if (numbers && obj > 0 && AddUseToKnownFont(fs, obj, gen, key, pageindex, known)) return;

    TPDFFont& f = fs.fonts[AddFontRecord(doc, key)];
    AddFontUse(f, pageindex, key);
    if (!reference) {
        f.dictpos = e.valuepos;
    } else if (numbers) {
        if (const auto pos = ObjectPosition(doc, obj, gen)) {
            f.dictpos = *pos;
            f.fontobj = obj;
            f.fontgen = gen;
        }
    }
}

}  // namespace

void CollectPageFonts(DocumentState& doc, TPageRec& page, int32_t pageindex) {
    RecordKeyIndex<int64_t> fresh;
    CollectPageFonts(doc, page, pageindex, fresh);
}

void CollectPageFonts(DocumentState& doc, TPageRec& page, int32_t pageindex, RecordKeyIndex<int64_t>& fonts,
                      DictionaryMemo* memo) {
    DictionaryMemo fresh;
    const std::vector<TDirEntry>& dirs = (memo ? *memo : fresh).At(doc.parse, doc.fb, page.fontpos);
    page.fontinsertpos = dirs.empty() ? page.fontpos + 2 : dirs.back().endpos;
    for (const TDirEntry& e : dirs) CollectFontEntry(doc, e, pageindex, fonts);
}

}  // namespace halvora
