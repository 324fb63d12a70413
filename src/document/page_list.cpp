// Deleted marks, hidden content and page moves of the page list.
#include "document/page_list.h"

#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/page_first_use.h"
#include "pdf/content/interpreter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvora {

namespace {

// Sets the busy mark for the time of a move: the renderer draws nothing while rows and records
// disagree.
class BusyMark {
public:
    explicit BusyMark(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag however the block is left. It does not restore an older value, so it may
    // only be used where the flag was false, which both move commands test first.
    ~BusyMark() { flag_ = false; }
    // A copy would clear the flag when it ends, while the move is still running.
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    bool& flag_;
};

int32_t RowCount(const DocumentState& doc) { return static_cast<int32_t>(doc.pagelist.rows.size()); }
int32_t PageCount(const DocumentState& doc) { return static_cast<int32_t>(doc.pages.count); }

// Pages that have a row and whose row is selected, 0-based, in page order.
std::vector<int32_t> SelectedPages(const DocumentState& doc) {
    std::vector<int32_t> out;
    // Rows and pages may differ in number. The callers index both with these values, so only
    // places that exist in both are returned.
    const int32_t n = std::min(RowCount(doc), PageCount(doc));
    for (int32_t i = 0; i < n; ++i) {
        if (doc.pagelist.rows[static_cast<size_t>(i)].selected) out.push_back(i);
    }
    return out;
}

void SetDeleted(DocumentState& doc, bool deleted) {
    // Message 51 is the row text of a deleted page, 30 that of a page to be kept. The pages are
    // only marked here, none is removed.
    const std::u16string text = doc.translation.LanguageMessage(deleted ? 51 : 30);
    for (const int32_t i : SelectedPages(doc)) {
        doc.pagelist.rows[static_cast<size_t>(i)].state = text;
        doc.pages[static_cast<size_t>(i)].deleted = deleted;
    }
    SetStateToModified(doc);
}

// A 0-based page index a, b or any other, with a and b exchanged.
int32_t Swapped(int32_t index, int32_t a, int32_t b) {
    if (index == a) return b;
    if (index == b) return a;
    return index;
}

template <class List>
void SwapInPageList(List& uses, int32_t a, int32_t b) {
    // Works for any list whose entries have a 0-based page member; the entries keep their order in
    // the list.
    for (auto& use : uses) use.page = Swapped(use.page, a, b);
}

// Every list that names pages by their place follows the two pages.
void SwapPageReferences(DocumentState& doc, int32_t a, int32_t b) {
    // A new kind of record that stores page indices has to be added here, or it would point at the
    // wrong page after a move. Texts count pages from 1 and are handled by VertauscheTextePages.
    for (TBild& picture : doc.pictures.bilder) SwapInPageList(picture.picpages, a, b);
    for (TPDFFont& font : doc.fontrecords.fonts) {
        for (int32_t& page : font.respages) page = Swapped(page, a, b);
    }
    for (TTColor& space : doc.colour.colors) SwapInPageList(space.pages, a, b);
    for (TGStateRec& state : doc.GStates) SwapInPageList(state.pages, a, b);
    for (TProperty& property : doc.properties) SwapInPageList(property.pages, a, b);
    for (TShadingRec& shading : doc.shadings) shading.page = Swapped(shading.page, a, b);
    for (TPatternRec& pattern : doc.patterns) pattern.page = Swapped(pattern.page, a, b);
    for (int32_t& page : doc.undo.undopages) page = Swapped(page, a, b);
}

// Pages a and b (0-based, both with rows) change places with all they carry; the selection
// goes from row a to row b.
void SwapPages(DocumentState& doc, int32_t a, int32_t b) {
    // The records name pages by their place: the pages whose uses are still to be read are read
    // in their places first.
    EnsureAllPageRecords(doc);
    // The current place of the page list is noted and selected again after the exchange, unless it
    // lies outside the pages.
    const int32_t cursor = doc.pages.aobjnr;
    doc.pages.Change(a, b);
    if (cursor >= 0 && cursor < PageCount(doc)) doc.pages.GetObject(static_cast<uint32_t>(cursor));

    PageListState& list = doc.pagelist;
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    // There may be fewer images than rows, so the images change places only when both exist.
    if (ua < list.images.size() && ub < list.images.size()) std::swap(list.images[ua], list.images[ub]);
    std::swap(list.rows[ua].caption, list.rows[ub].caption);
    std::swap(list.rows[ua].state, list.rows[ub].state);
    list.rows[ua].selected = false;
    list.rows[ub].selected = true;
    // Images were exchanged along with the pages, so each row goes on using the image of its own
    // index.
    list.rows[ua].imageindex = a;
    list.rows[ub].imageindex = b;

    SwapPageReferences(doc, a, b);
    VertauscheTextePages(doc, std::min(a, b), std::max(a, b));
}

}  // namespace

// With only set, an empty list clears the whole selection; otherwise the rows are added to it.
// Indices outside the list are ignored.
void SelectPageRows(DocumentState& doc, const std::vector<int32_t>& rows, bool only) {
    if (only) {
        for (PageListRow& row : doc.pagelist.rows) row.selected = false;
    }
    for (const int32_t r : rows) {
        if (r >= 0 && r < RowCount(doc)) doc.pagelist.rows[static_cast<size_t>(r)].selected = true;
    }
}

void SelectAllPageRows(DocumentState& doc) {
    for (PageListRow& row : doc.pagelist.rows) row.selected = true;
}

// Ascending, and the moves depend on that: front() is the topmost and back() the lowest selected
// row. Unlike SelectedPages it also returns rows that have no page.
std::vector<int32_t> SelectedPageRows(const DocumentState& doc) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < RowCount(doc); ++i) {
        if (doc.pagelist.rows[static_cast<size_t>(i)].selected) out.push_back(i);
    }
    return out;
}

void DelBtnClick(DocumentState& doc) { SetDeleted(doc, true); }
void ShowBtnClick(DocumentState& doc) { SetDeleted(doc, false); }

void HideBtnClick(DocumentState& doc) {
    bool alreadyhidden = false;
    for (const int32_t i : SelectedPages(doc)) {
        TPageRec& page = doc.pages[static_cast<size_t>(i)];
        // A left edge other than 0 is the sign of hidden content. Hiding such a page again would
        // push its box further out, so it is skipped and reported once after the loop.
        if (page.mediabox.x1 != 0) {
            alreadyhidden = true;
            continue;
        }
        const float oldx2 = page.mediabox.x2;
        // The media box is shifted right by its own width, past the content: with a page box
        // ending at 600, 0 to 600 becomes 600 to 1200. The content is not touched.
        page.mediabox.x1 = oldx2;
        page.mediabox.x2 = page.pagebox.x2 + oldx2;
        page.pixwidth = 0;
    }
    if (alreadyhidden) doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(52));
    SetStateToModified(doc);
}

void ShowContentBtnClick(DocumentState& doc) {
    for (const int32_t i : SelectedPages(doc)) {
        TPageRec& page = doc.pages[static_cast<size_t>(i)];
        // Needs the old x1, so it comes before the reset: 600 to 1200 goes back to 0 to 600.
        page.mediabox.x2 -= page.mediabox.x1;
        page.mediabox.x1 = 0;
        page.pixwidth = 0;
    }
    SetStateToModified(doc);
}

bool MoveUpBtnDo(DocumentState& doc) {
    // The flag is also set by a running move, so a second move cannot start inside the first.
    if (doc.opening.inopenfile) return false;
    const std::vector<int32_t> selected = SelectedPageRows(doc);
    if (selected.empty()) return false;
    // One selected row at the top stops the whole selection; otherwise the others would close up
    // and the gaps between them would be lost.
    if (selected.front() == 0) return false;
    {
        BusyMark busy(doc.opening.inopenfile);
        // Topmost first: with rows 2 and 3 selected, 2 changes with 1 and then 3 with 2, and the
        // page from row 1 ends at 3. In the other order the two selected pages would change with
        // each other.
        for (const int32_t index : selected) {
            if (index <= PageCount(doc) - 1) SwapPages(doc, index, index - 1);
        }
    }
    SetStateToModified(doc);
    return true;
}

bool MoveDownBtnDo(DocumentState& doc) {
    if (doc.opening.inopenfile) return false;
    const std::vector<int32_t> selected = SelectedPageRows(doc);
    if (selected.empty()) return false;
    if (selected.back() + 1 == RowCount(doc)) return false;
    {
        BusyMark busy(doc.opening.inopenfile);
        // The mirror of moving up: the lowest row goes first, so the row below each selected one
        // is free of selected pages. The page below must exist as well, hence the limit of two
        // less than the count.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            if (*it <= PageCount(doc) - 2) SwapPages(doc, *it, *it + 1);
        }
    }
    SetStateToModified(doc);
    return true;
}

void VertauscheTextePages(DocumentState& doc, int32_t i1, int32_t i2) {
    for (ttext& t : doc.texte) {
        // The arguments are 0-based, the page of a text is 1-based. The else branch keeps a text
        // that was just moved from being moved back.
        if (t.page == i1 + 1) {
            t.page = i2 + 1;
        } else if (t.page == i2 + 1) {
            t.page = i1 + 1;
        }
    }
}

// The page count is only an upper limit; the steps end as soon as the selection touches the edge.
void MoveTotheStartClick(DocumentState& doc) { MovePagesTimes(doc, PageCount(doc), true); }
void MoveToTheEndClick(DocumentState& doc) { MovePagesTimes(doc, PageCount(doc), false); }

// A count of zero or less moves nothing, so callers may pass a computed distance without testing
// it.
void MovePagesTimes(DocumentState& doc, int32_t n, bool towardsstart) {
    for (int32_t k = 0; k < n; ++k) {
        if (!(towardsstart ? MoveUpBtnDo(doc) : MoveDownBtnDo(doc))) break;  // the rest would not move either
    }
}

void DropPageRows(DocumentState& doc, int32_t target) {
    const std::vector<int32_t> selected = SelectedPageRows(doc);
    if (target < 0 || target >= RowCount(doc)) {
        MoveToTheEndClick(doc);
        return;
    }
    if (selected.empty()) return;
    const int32_t s = selected.front();
    // Dropping on the first selected row or the one right below it changes nothing; a target above
    // is reached in s - target steps.
    if (target <= s + 1) {
        if (target < s) MovePagesTimes(doc, s - target, true);
        return;
    }
    const auto c = static_cast<int32_t>(
        std::count_if(selected.begin(), selected.end(), [&](int32_t r) { return r >= s && r <= target; }));
    // The block comes to stand right in front of the target row. Rows 1 and 2 dropped on 5 give 5
    // - 2 - 1 = 2 steps to rows 3 and 4, and the page in row 5 stays there.
    MovePagesTimes(doc, target - c - s, false);
}

void MoveLastPages(DocumentState& doc, int32_t num, int32_t apag) {
    const int32_t rows = RowCount(doc);
    std::vector<int32_t> last;
    for (int32_t r = std::max(0, rows - num); r < rows; ++r) last.push_back(r);
    SelectPageRows(doc, last);
    // The first of the last num pages must reach apag: of 7 pages the last 2 going to page 3 need
    // 7 - 2 - 3 + 1 = 3 steps.
    MovePagesTimes(doc, PageCount(doc) - num - apag + 1, true);
}

// Acts from the eleventh interpreted page on and then drops all of them, so an interpretation that
// is still needed must be made after this call.
bool DropInterpretationsWhenMany(DocumentState& doc) {
    const auto interpreted = std::count_if(doc.pages.begin(), doc.pages.end(), [](const TPageRec& p) { return p.interpreted; });
    if (interpreted <= 10) return false;
    deinterpretall(doc);
    return true;
}

double ThumbnailZoom(const TPageBox& box, double dpi, bool withfloor) {
    const double w = static_cast<double>(box.x2) - box.x1;
    const double h = static_cast<double>(box.y2) - box.y1;
    // Boxes without width or height and NaN values give 0, which also avoids the division by zero
    // below.
    if (!(std::abs(w) > 0) || !(std::abs(h) > 0) || !(dpi > 0)) return 0;
    // The zoom in percent at which the width fills the icon: 600 points at 96 dpi are 800 pixels
    // at 100 percent, which gives kSize / 8.
    const double zx = 1 / (w * dpi / 72 / 100 / PageIcon::kSize);
    const double zy = 1 / (h * dpi / 72 / 100 / PageIcon::kSize);
    // The smaller zoom lets both sides fit. The absolute values allow for boxes whose corners are
    // exchanged.
    const double z = std::min(std::abs(zx), std::abs(zy));
    return withfloor ? std::max(z, 2.0) : z;
}

}  // namespace halvora
