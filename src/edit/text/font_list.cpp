/*
 * Moves text runs to another font, lists the loaded fonts and deletes one of them. Deletion works
 * page by page: each page is interpreted, the runs in the font are marked as selected,
 * ChangeFontforObjects restates them through SetFontForObjects, and the leftover font names in the
 * content are replaced. The document is then saved to a temporary file without the font's objects
 * and opened from there. The selected flags in doc.texte and the page number in doc.view.pageed
 * carry the work from one step to the next, so they must be set before the runs are changed.
 */
#include "edit/text/font_list.h"

#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/selection.h"
#include "edit/objects/text_position.h"
#include "edit/text/new_font.h"
#include "edit/text/run_restating.h"
#include "edit/text/text_operator_editing.h"
#include "foundation/number_text.h"
#include "foundation/temp_files.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/resources/resource_merging.h"
#include "pdf/writer/document_save.h"
#include "foundation/utf.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// The objects a font record knows of as its own.
std::vector<int32_t> FontObjects(const TPDFFont& f) {
    // Numbers of 0 or below stand for no object and are left out; descendantobj counts only for a
    // cidfont record. DeleteFont compares these lists between fonts by object number.
    std::vector<int32_t> out;
    for (const int32_t n : {f.fontobj, f.cidfont ? f.descendantobj : 0, f.tounicodeobj, f.fontfileobj, f.cidsetobj,
                            f.descobj}) {
        if (n > 0) out.push_back(n);
    }
    return out;
}

// The names font f goes by on page index, so that no operator names the deleted font after the
// save: the runs were restated in the new font, but the Tf operators before them remain.
void RenameFontOnPage(DocumentState& doc, const TPDFFont& f, int32_t index, const std::u16string& newname) {
    TRessEntry* cursor = nullptr;
    TDynaArray<TRessEntry> entries(&cursor);
    const auto add = [&](const std::u16string& old) {
        TRessEntry* e = entries.Add();
        e->kind = kRessFont;
        e->nrtoset = index;
        e->oldname = old;
        e->newname = newname;
    };
    // A record without a name list has its single resname replaced whatever the page; otherwise
    // resnames and respages are parallel, and only the names paired with this zero-based page
    // count.
    if (f.resnames.count == 0) add(f.resname);
    for (uint32_t k = 0; k < f.resnames.count && k < f.respages.count; ++k) {
        if (f.respages[k] == index) add(f.resnames[k]);
    }
    if (entries.count == 0) return;
    TPageRec& page = doc.pages[static_cast<size_t>(index)];
    const std::span<const uint8_t> old = PageContent(page);
    std::vector<uint8_t> bytes(old.begin(), old.end());
    int32_t length = static_cast<int32_t>(bytes.size());
    ReplaceNames(entries, bytes, length, index, false);
    // ReplaceNames reports the new length through its reference argument. The clamp lets the
    // buffer only shrink here and keeps a negative length from becoming a huge size.
    bytes.resize(static_cast<size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(bytes.size()))));
    StoreContent(page, std::move(bytes));
}

}  // namespace

int32_t SetFontForObjects(DocumentState& doc, const ttext& t, double fontsize, const std::string& newfont) {
    const int32_t n = CurrentPageNumber(doc);
    const std::string font = newfont.empty() ? RunFontName(doc, t, n, true) : newfont;
    // fontsize is a factor, not a size: a run at 12 with factor 1.5 is restated at 18.
    return RestateTextRun(doc, t, getColorCommand(doc, t.col2, false), font, static_cast<float>(TfSize(t) * fontsize));
}

bool ChangeFontforObjects(DocumentState& doc, int32_t fontnr2, const std::string& resname, double fontsize) {
    const int32_t n = SelectionPage(doc);
    if (!PageToEdit(doc, n)) return false;
    doc.view.pageed = n;
    bool changed = false;
    // From the last record to the first: each change lies behind the runs still to visit.
    for (size_t k = doc.texte.count; k-- > 0;) {
        const ttext t = CopyPageObject(doc.texte[k]);
        if (t.page != n || !t.selected || t.objtyp != kObjText) continue;
        const int32_t increase = SetFontForObjects(doc, t, fontsize, resname);
        // A negative result means the run was left as it was, so it neither counts as a change nor
        // has its strings re-encoded.
        if (increase < 0) continue;
        changed = true;
        // With no new font name only the size differs: the run keeps its font and its codes stay
        // valid.
        if (resname.empty()) continue;
        TextEditArgs a;
        // The new text state was put in front of the run, so its range has moved by that length: a
        // run at 200 to 240 with 25 bytes inserted is now at 225 to 265.
        a.gfrom = t.streampos + increase;
        a.gtoo = t.streamend + increase;
        a.fontnr = t.fontnr;
        a.fontnr2 = fontnr2;
        a.zusammen = true;
        a.interpretnew = false;
        a.nochange = true;
        EditTextFromTo(doc, a, {});
    }
    if (!changed) return false;
    InterpretAndPaint(doc, n);
    SetStateToModified(doc);
    return true;
}

std::vector<FontListRow> FontListRows(const DocumentState& doc) {
    std::vector<FontListRow> rows;
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        FontListRow r;
        r.resname = f.resname;
        r.basefont = f.basefont;
        // For an added font the flag is only a wish, so it counts as embedded only once program
        // data is there; an opened font's own flag is taken as it is.
        r.embedded = f.newfont ? (f.embedfont && !f.fontdata.empty()) : f.embedded;
        // A face opened in place from an installed file holds no copy of it: the file's length.
        const int64_t program = f.fontdata.empty() ? f.systemfontfile.stamp.size : static_cast<int64_t>(f.fontdata.size());
        if (r.embedded) r.kbytes = static_cast<int32_t>(program / 1024);
        static const char* const kKinds[] = {"TrueType", "Type1", "TrueType", "Type3", "Type0"};
        // A subtype outside 1 to 4 is listed as TrueType, which also keeps the index within the
        // table.
        r.kind = f.fontsubtype >= 1 && f.fontsubtype <= 4 ? kKinds[f.fontsubtype] : "TrueType";
        if (f.newfont && f.fontdata.empty()) r.note = "no TrueType program: not embedded";
        rows.push_back(std::move(r));
    }
    return rows;
}

bool DeleteFont(DocumentState& doc, int32_t i, int32_t replacement) {
    FontState& fs = doc.fontrecords;
    if (doc.pages.count == 0 || i < 0 || static_cast<uint32_t>(i) >= fs.fonts.count) return false;
    if (fs.fonts[static_cast<size_t>(i)].newfont) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(173));
        return false;
    }
    // A font cannot replace itself, so that choice falls back to a new font too. The fonts are
    // looked up by index from here on, so no reference has to survive an addition to the list.
    if (replacement < 0 || replacement == i) replacement = AddNewFontNow(doc);
    // The font's objects, less those another font uses too.
    std::vector<int32_t> objects = FontObjects(fs.fonts[static_cast<size_t>(i)]);
    for (uint32_t k = 0; k < fs.fonts.count; ++k) {
        if (static_cast<int32_t>(k) == i) continue;
        // If font i has objects 10, 11 and 12 and another font also uses 12, only 10 and 11 are
        // deleted; dropping 12 would break the other font.
        for (const int32_t o : FontObjects(fs.fonts[k])) std::erase(objects, o);
    }
    const std::string resname = Utf16ToLatin1(fs.fonts[static_cast<size_t>(replacement)].resname);
    for (uint32_t p = 1; p <= doc.pages.count; ++p) {
        const int32_t page = static_cast<int32_t>(p);
        doc.view.pageed = page;
        doc.interp.globalrrepage = page;
        if (!PageToEdit(doc, page, false)) continue;
        InterpretPageAgain(doc, page - 1);
        bool any = false;
        for (ttext& t : doc.texte) {
            // The flag is assigned for every record, not just set for the matches, so that an
            // earlier selection by the user is not moved to the replacement as well.
            t.selected = t.page == page && t.objtyp == kObjText && t.fontnr == i;
            any = any || t.selected;
        }
        if (any) ChangeFontforObjects(doc, replacement, resname, 1.0);
        // Done even when no run matched, since the content may name the font in an operator that
        // draws no text. The page index is zero-based here, while page counts from 1.
        RenameFontOnPage(doc, fs.fonts[static_cast<size_t>(i)], page - 1,
                         fs.fonts[static_cast<size_t>(replacement)].resname);
    }
    doc.saveinputs.todellist = objects;
    const std::string name = doc.opening.afilename;
    bool reopened = false;
    try {
        // The temporary file must outlive the reopening, so both happen within its scope.
        TempFile temp("decrpt", ".pdf");
        doc.saveinputs.notrealsave = 1;
        if (SavePDFNEW(doc, temp.name()) == 1) {
            doc.saveinputs.todellist.clear();
            reopened = openthePDFnow(doc, temp.name());
        }
    } catch (const std::exception&) {
        reopened = false;
    }
    // Reset after the catch block, so that a save that threw cannot leave the temporary-save mark
    // or the deletion list behind for the next save.
    doc.saveinputs.notrealsave = 0;
    doc.saveinputs.todellist.clear();
    doc.opening.afilename = name;
    // Set even when saving or reopening failed, because the page contents may already have been
    // changed by then.
    SetStateToModified(doc);
    return reopened;
}

}  // namespace halvora
