// Appending the merged resources of forms and patterns to the document lists, each valid on
// every page under its new name.
#include "model/document_state.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/resource_merging.h"
#include "pdf/resources/resource_record_seam.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/content/font_record.h"
#include "pdf/resources/colour_space_record.h"

#include <optional>
#include <vector>

namespace halvora {

namespace {

// The position of the entry's object (after its header), or of its value written in place.
std::optional<int32_t> EntryObjectPosition(DocumentState& doc, const TRessEntry& r) {
    if (r.obj != kRessDirectValue && r.obj < 1) return std::nullopt;
    if (r.obj == kRessDirectValue && (r.gen < 0 || r.gen >= doc.fb.flen)) return std::nullopt;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    std::optional<int32_t> pos;
    if (findobjstart(doc, r.obj, r.gen)) pos = fb.GetLexPos();
    fb.SetLexPos(saved);
    return pos;
}

void AppendXObject(DocumentState& doc, const TRessEntry& r, int32_t pos) {
    TBild& b = doc.pictures.bilder[AddPictureRecord(doc)];
    b.isrenamedfromXObject = true;
    for (uint32_t p = 0; p < doc.pages.count; ++p) *b.picpages.Add() = TPicPage{static_cast<int32_t>(p), r.newname};
    b.toincludename = r.newname;
    b.pos = pos;
    b.obj = r.obj;
    b.gen = r.gen;
    b.invertccitt = false;
    ReadInPicInfoDir(doc, b);
}

// A font met in a form or pattern: one record valid on every page.
void AppendFont(DocumentState& doc, const TRessEntry& r, int32_t pos) {
    FontState& fs = doc.fontrecords;
    const auto pagecount = static_cast<int32_t>(doc.pages.count);
    for (TPDFFont& f : fs.fonts) {
        if (f.resname != r.newname || f.fontobj != r.obj || f.fontgen != r.gen) continue;
        std::vector<bool> present(static_cast<size_t>(pagecount), false);
        for (const int32_t q : f.respages) {
            if (q >= 0 && q < pagecount) present[static_cast<size_t>(q)] = true;
        }
        for (int32_t p = 0; p < pagecount; ++p) {
            if (!present[static_cast<size_t>(p)]) *f.respages.Add() = p;
        }
        return;
    }
    TPDFFont& f = fs.fonts[AddFontRecord(doc, r.newname)];
    f.dictpos = pos;
    f.fontobj = r.obj;
    f.fontgen = r.gen;
    f.fromform = true;
    f.notpagefont = true;
    for (int32_t p = 0; p < pagecount; ++p) *f.respages.Add() = p;
}

}  // namespace

bool ReLoadNewRessPics(DocumentState& doc) {
    const ResourceRecordSeam& seam = ResourceRecords();
    TDynaArray<TRessEntry>& ress = doc.merging.ress;
    bool newxobject = false;
    // Appending an XObject reads its dictionary, which may not add entries; index, not iterators.
    for (uint32_t i = 0; i < ress.count; ++i) {
        if (ress[i].processed || ress[i].duplicate) continue;
        ress[i].processed = true;
        const TRessEntry r = ress[i];
        const std::optional<int32_t> pos = EntryObjectPosition(doc, r);
        if (!pos) continue;
        switch (r.kind) {
        case kRessColorSpace:
            if (seam.AppendMergedColorSpace) seam.AppendMergedColorSpace(doc, r.newname, *pos);
            break;
        case kRessXObject:
            AppendXObject(doc, r, *pos);
            newxobject = true;
            break;
        case kRessExtGState:
            if (seam.AppendMergedExtGState) seam.AppendMergedExtGState(doc, r.newname, *pos);
            break;
        case kRessFont:
            AppendFont(doc, r, *pos);
            break;
        case kRessPattern:
            if (seam.AppendMergedPattern) seam.AppendMergedPattern(doc, r.newname, *pos);
            break;
        case kRessShading:
            if (seam.AppendMergedShading) seam.AppendMergedShading(doc, r.newname, *pos);
            break;
        default:
            break;
        }
    }
    return newxobject;
}

}  // namespace halvora
