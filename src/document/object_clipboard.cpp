#include "document/object_clipboard.h"

#include "document/page_cycle.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "foundation/temp_files.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/document_save.h"

#include <fstream>
#include <string_view>
#include <vector>

namespace halvora {
namespace {

// What a paste writes in front of its objects on an empty page.
constexpr std::string_view kEmptyPage = "q\r\n \r\nQ\r\n";

std::vector<bool> DeletedMarks(const DocumentState& doc) {
    std::vector<bool> marks;
    for (const TPageRec& p : doc.pages) marks.push_back(p.deleted);
    return marks;
}

// Puts the marks back on the first pages; pages after them get the mark `rest`.
void SetDeletedMarks(DocumentState& doc, const std::vector<bool>& marks, bool rest) {
    for (uint32_t i = 0; i < doc.pages.count; ++i) doc.pages[i].deleted = i < marks.size() ? bool(marks[i]) : rest;
}

// The page and everything about the document that writing a copy of it may change.
struct PageSnapshot {
    explicit PageSnapshot(DocumentState& doc, TPageRec& page)
        : content(page.content),
          contentlen(page.contentlen),
          contentchanged(page.contentchanged),
          marks(DeletedMarks(doc)),
          name(doc.opening.afilename),
          modified(doc.flags.modifieddocument) {}

    std::vector<uint8_t> content;
    int32_t contentlen;
    bool contentchanged;
    std::vector<bool> marks;
    std::string name;
    bool modified;
};

bool IsPdf(std::span<const uint8_t> data) {
    static constexpr std::string_view kHeader = "%PDF-";
    // Readers allow some bytes in front of the header.
    const size_t look = std::min<size_t>(data.size(), 1024);
    const std::string_view head(reinterpret_cast<const char*>(data.data()), look);
    return !data.empty() && data.size() <= kMaxPastedPdf && head.find(kHeader) != std::string_view::npos;
}

// Which records of page n are selected, counted from the page's last record.
std::vector<size_t> SelectedFromTheEnd(const DocumentState& doc, int32_t n) {
    std::vector<size_t> selected;
    size_t k = 0;
    for (size_t i = doc.texte.count; i-- > 0;) {
        const ttext& t = doc.texte[i];
        if (t.page != n) continue;
        if (t.selected) selected.push_back(k);
        ++k;
    }
    return selected;
}

// Selects those records again after page n was read anew from the same content.
void SelectFromTheEnd(DocumentState& doc, int32_t n, const std::vector<size_t>& selected) {
    for (ttext& t : doc.texte) t.selected = false;
    const ViewGeometry v = TurnedQuadViewOf(doc, n);
    size_t k = 0;
    auto next = selected.begin();
    for (size_t i = doc.texte.count; i-- > 0 && next != selected.end();) {
        ttext& t = doc.texte[i];
        if (t.page != n) continue;
        if (k++ != *next) continue;
        ++next;
        if (ComputeSelectionQuad(doc, t, v, QuadVariant::Pasted)) {
            t.selected = true;
            doc.interp.globalrrepage = n;
        }
    }
}

// Removes the pages after the first count through the rewrite cycle; the first pages keep the
// deleted marks given.
void RemovePagesAfter(DocumentState& doc, uint32_t count, const std::vector<bool>& marks) {
    std::vector<bool> only(count, false);
    SetDeletedMarks(doc, only, true);
    DeleteMarkedPagesExecute(doc);
    SetDeletedMarks(doc, marks, false);
}

}  // namespace

std::optional<std::string> CopySelectionAsPdf(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return std::nullopt;
    if (doc.interp.globalrrepage == 0) doc.interp.globalrrepage = n;
    ClearTextList(doc.copytexte);
    CopyObjectClick(doc);
    page = doc.pages.GetObject(static_cast<uint32_t>(n - 1));
    const PageSnapshot before(doc, *page);

    // The page holds only the copied objects while the copy is written; no interpretation, so the
    // page's objects and undo states stay as they are.
    std::string content(kEmptyPage);
    if (doc.copytexte.count > 0) content += PasteOperators(doc, n).text;
    StoreContent(*page, std::vector<uint8_t>(content.begin(), content.end()));
    for (uint32_t i = 0; i < doc.pages.count; ++i) doc.pages[i].deleted = i != static_cast<uint32_t>(n - 1);
    std::string bytes;
    const bool written = SavePDFToMemory(doc, bytes);

    page = doc.pages.GetObject(static_cast<uint32_t>(n - 1));
    page->content = before.content;
    page->contentlen = before.contentlen;
    page->contentchanged = before.contentchanged;
    SetDeletedMarks(doc, before.marks, false);
    doc.opening.afilename = before.name;
    if (before.modified) {
        SetStateToModified(doc);
    } else {
        SetStateToNotModified(doc);
    }
    if (!written) return std::nullopt;
    return bytes;
}

bool PasteFromPdf(DocumentState& doc, std::span<const uint8_t> data) {
    const int32_t n = CurrentPageNumber(doc);
    if (!IsPdf(data) || !PageToEdit(doc, n)) return false;
    std::optional<TempFile> file;
    try {
        file.emplace("pastetemp", ".pdf");
    } catch (const std::exception&) {
        return false;
    }
    {
        std::ofstream out(file->name(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out.flush()) return false;
    }
    const std::vector<bool> marks = DeletedMarks(doc);
    const uint32_t count = doc.pages.count;
    // Pages marked deleted would not survive the merge's copy of the document.
    SetDeletedMarks(doc, {}, false);
    const bool merged = AddFileToCurrentFile(doc, file->name());
    if (!merged || doc.pages.count <= count) {
        // Without a new page the document's own last page would be taken and removed.
        if (doc.pages.count > count) RemovePagesAfter(doc, count, marks);
        SetDeletedMarks(doc, marks, false);
        return false;
    }

    // The objects of the appended page into the object clipboard.
    const auto appended = static_cast<int32_t>(count + 1);
    doc.view.pageed = appended;
    InterpretPageAgain(doc, appended - 1);
    const SelectFilter filter = doc.objectedit.filter;
    doc.objectedit.filter = SelectFilter::All;
    EditSelectall1Click(doc);
    doc.objectedit.filter = filter;
    doc.interp.globalrrepage = appended;
    ClearTextList(doc.copytexte);
    CopyObjectClick(doc);

    // Pasted in front of page n's content, counted by the records they add.
    doc.view.pageed = n;
    InterpretPageAgain(doc, n - 1);
    const bool pasted = doc.copytexte.count > 0 && PasteObjects(doc, false);
    const std::vector<size_t> selected = SelectedFromTheEnd(doc, n);

    RemovePagesAfter(doc, count, marks);
    doc.view.pageed = n;
    InterpretPageAgain(doc, n - 1);
    if (pasted) {
        SelectFromTheEnd(doc, n, selected);
        PruefeObObjekteAusgewaehlt(doc);
    }
    SetStateToModified(doc);
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    return pasted;
}

bool Remainonlyselection(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    if (!PageToEdit(doc, n)) return false;
    if (doc.interp.globalrrepage == 0) doc.interp.globalrrepage = n;
    ClearTextList(doc.copytexte);
    CopyObjectClick(doc);
    TPageRec* page = doc.pages.GetObject(static_cast<uint32_t>(n - 1));
    StoreContent(*page, {' '});
    if (doc.copytexte.count > 0) return PasteObjects(doc, false);
    InterpretAndPaint(doc, n);
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
