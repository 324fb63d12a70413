// Inserting, alternating and halving through the merge cycle and the page list's moves.
#include "document/page_insert.h"

#include "document/page_cycle.h"
#include "document/page_list.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/open_document.h"
#include "foundation/utf.h"

#include <algorithm>

namespace halvora {

// The number of pages is taken before and after add, so add need not report anything: if it fails
// and appends nothing, the result is 0.
int32_t InsertByAdding(DocumentState& doc, int32_t apag, const std::function<void()>& add) {
    const auto c0 = static_cast<int32_t>(doc.pages.count);
    add();
    return PlaceAddedPages(doc, c0, apag);
}

int32_t PlaceAddedPages(DocumentState& doc, int32_t c0, int32_t apag) {
    // Page numbers outside the old document are pulled to its first or last page; for an empty
    // document the only place is 1.
    apag = std::clamp(apag, 1, std::max(c0, 1));
    const int32_t num = static_cast<int32_t>(doc.pages.count) - c0;
    if (num <= 0) return 0;
    // With 5 old pages, 2 added and apag 3, pages 6 and 7 become 3 and 4 and the old page 3
    // becomes 5. In a document that was empty the pages already stand right.
    if (c0 > 0) MoveLastPages(doc, num, apag);
    doc.view.pageed = c0 > 0 ? apag : 1;
    deinterpretall(doc);
    return num;
}

int32_t InsertPagesExecute(DocumentState& doc, const std::vector<std::string>& files, int32_t apag) {
    return InsertByAdding(doc, apag, [&] { MergeCycle(doc, files); });
}

std::optional<AddOnlySomePages> AppendForChoice(DocumentState& doc, const std::string& file) {
    const auto c0 = static_cast<int32_t>(doc.pages.count);
    // The count is compared as well as the result, so a file that was read but brought no pages
    // gives no choice to show.
    if (!AddFileToCurrentFile(doc, file) || static_cast<int32_t>(doc.pages.count) <= c0) return std::nullopt;
    AddOnlySomePages choice;
    choice.theoldnum = c0;
    choice.deleted.assign(doc.pages.count - static_cast<uint32_t>(c0), false);
    return choice;
}

void DropUnchosenPages(DocumentState& doc, const AddOnlySomePages& choice) {
    bool any = false;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        // Turns a page index into a row of the choice: with 5 old pages, index 6 is row 1. The
        // document's own pages get negative rows and are never dropped.
        const int64_t row = static_cast<int64_t>(i) - choice.theoldnum;
        const bool drop = row >= 0 && row < static_cast<int64_t>(choice.deleted.size()) && choice.deleted[static_cast<size_t>(row)];
        // Assigned for each page, not only set, so marks made earlier are cleared and the deletion
        // below takes just the unchosen pages.
        doc.pages[i].deleted = drop;
        any |= drop;
    }
    // Nothing to drop needs no rewrite of the document.
    if (any) DeleteMarkedPagesExecute(doc);
}

std::filesystem::path EmptyPageTemplate(const DocumentState& doc) { return doc.program.progpath / "empty.dat"; }

namespace {

// The template's name, or nothing (with a message) when it is missing.
std::optional<std::string> TemplateFile(DocumentState& doc) {
    const std::filesystem::path file = EmptyPageTemplate(doc);
    std::error_code ec;
    // The overload with an error code does not throw; an unreadable path counts as missing and
    // leads to the message.
    if (std::filesystem::is_regular_file(file, ec)) return file.string();
    doc.services().messages.show(MessageKind::Error, u"The template of new pages is missing: " + FromUtf8(file.string()));
    return std::nullopt;
}

}  // namespace

bool NewEmptyDocument(DocumentState& doc) {
    const std::optional<std::string> file = TemplateFile(doc);
    if (!file || openfilenow(doc, *file) != kOpenRead || doc.pages.count == 0) return false;
    // Cleared after the open, so that the new document does not go by the template's name.
    doc.opening.afilename.clear();
    SetStateToNotModified(doc);
    return true;
}

bool AddNewEmptyPage(DocumentState& doc) {
    if (doc.pages.count == 0) return NewEmptyDocument(doc);
    const std::optional<std::string> file = TemplateFile(doc);
    return file && MergeCycle(doc, {*file});
}

int32_t InsertNewEmptyPages(DocumentState& doc, int32_t n, int32_t apag) {
    int32_t inserted = 0;
    for (int32_t k = 0; k < n; ++k) {
        // Each new page goes in front of the current one and becomes current.
        const int32_t added = InsertByAdding(doc, apag, [&doc] { AddNewEmptyPage(doc); });
        // A failed insertion ends the loop; the pages inserted so far stay and are counted.
        if (added <= 0) break;
        inserted += added;
    }
    return inserted;
}

bool AlternateMixActionExecute(DocumentState& doc, const std::vector<std::string>& files) {
    const auto n = static_cast<int32_t>(doc.pages.count);
    if (n == 0 || !MergeCycle(doc, files)) return false;
    const auto c = static_cast<int32_t>(doc.pages.count);
    // The n-th added page already stands at its final index 2n - 1, so at most n - 1 pages move.
    // With 3 own and 2 added pages this is min(5, 5) - 3 = 2.
    const int32_t moves = std::min(c, 2 * n - 1) - n;
    for (int32_t k = 1; k <= moves; ++k) {
        SelectPageRows(doc, {n + k - 1});
        // Added page k goes from index n + k - 1 up to 2k - 1. Going through k in ascending order
        // leaves the later added pages where the formula expects them.
        MovePagesTimes(doc, n - k, true);
    }
    SelectPageRows(doc, {});
    return c > n;
}

bool SplitDoublePagesBtnExecute(DocumentState& doc) {
    const auto n = static_cast<int32_t>(doc.pages.count);
    // The last argument asks for the document's pages twice; the count below must confirm it
    // before anything is moved or cut.
    if (n == 0 || !MergeCycle(doc, {}, nullptr, 2)) return false;
    if (static_cast<int32_t>(doc.pages.count) != 2 * n) return false;
    // A1 .. An B1 .. Bn becomes A1 B1 A2 B2 ...
    for (int32_t k = 0; k < n; ++k) {
        SelectPageRows(doc, {n + k});
        // The copy of page k goes from index n + k to 2k + 1, right behind its original.
        MovePagesTimes(doc, n - 1 - k, true);
    }
    SelectPageRows(doc, {});
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        TPageRec& p = doc.pages[i];
        // The half widths are taken before any edge moves. Each box is halved by its own width: 0
        // to 800 becomes 0 to 400 on the even index and 400 to 800 on the odd one. The content
        // itself is not changed.
        const float hp = (p.pagebox.x2 - p.pagebox.x1) / 2, hc = (p.cropbox.x2 - p.cropbox.x1) / 2,
                    hm = (p.mediabox.x2 - p.mediabox.x1) / 2;
        if (i % 2 == 1) {
            p.pagebox.x1 += hp;
            p.cropbox.x1 += hc;
            p.mediabox.x1 += hm;
        } else {
            p.pagebox.x2 -= hp;
            p.cropbox.x2 -= hc;
            p.mediabox.x2 -= hm;
        }
        p.needsrepaint = true;
        p.pixwidth = 0;
    }
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
