// Recording undo states of a page.
#include "model/undo_ring.h"
#include "model/page_first_use.h"

#include "model/document_state.h"
#include "model/record_copy.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace halvora {

namespace {

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& content, int32_t contentlen) {
    const uLong length = static_cast<uLong>(
        std::min<int64_t>(std::max<int32_t>(contentlen, 0), static_cast<int64_t>(content.size())));
    uLongf size = compressBound(length);
    // The bound is not filled in: only what the compressor writes is touched, and a drawing's
    // content compresses to a fraction of it.
    const auto bound = std::make_unique_for_overwrite<uint8_t[]>(size);
    // The fastest level: states stay in memory only, and every edit of a large page saves one.
    if (compress2(bound.get(), &size, content.data(), length, Z_BEST_SPEED) != Z_OK) return {};
    return std::vector<uint8_t>(bound.get(), bound.get() + size);
}

// The full ring drops its oldest state: slots 1..19 move down and slot 19 is empty again.
void DropOldestState(TPageRec& page) {
    for (int i = 0; i + 1 < kUndoStates; ++i) {
        page.undo().undobuf[i] = std::move(page.undo().undobuf[i + 1]);
        page.undo().undolen[i] = page.undo().undolen[i + 1];
        page.undo().undoacom[i] = page.undo().undoacom[i + 1];
        page.undo().undobox[i] = page.undo().undobox[i + 1];
        page.undo().undocoms[i] = std::move(page.undo().undocoms[i + 1]);
    }
    page.undo().undobuf[kUndoStates - 1].clear();
    page.undo().undolen[kUndoStates - 1] = 0;
    page.undo().undoacom[kUndoStates - 1] = 0;
    page.undo().undobox[kUndoStates - 1] = TUndoBox{};
    page.undo().undocoms[kUndoStates - 1].reset();
    page.undocount = kUndoStates - 1;
}

bool SameRecords(const TDynaArray<TComment>& a, const TDynaArray<TComment>& b) {
    return a.count == b.count && std::equal(a.begin(), a.end(), b.begin(), SameWithoutAppearanceObjects);
}

// The records for the state in slot n: the previous state's list when nothing changed since,
// otherwise a copy of the page's records.
TUndoComments UndoComments(const TPageRec& page, size_t n) {
    if (page.comments.count == 0) return nullptr;
    const TUndoComments previous = n > 0 ? page.undo().undocoms[n - 1] : nullptr;
    if (previous && SameRecords(*previous, page.comments)) return previous;
    auto copy = std::make_shared<TDynaArray<TComment>>();
    copy->Reserve(page.comments.count);
    for (const TComment& comment : page.comments) CopyComment(comment, *copy->Add(), false);
    return copy;
}

}  // namespace

void SaveForUndo(DocumentState& doc, int32_t thepage) {
    if (doc.undo.nosaveundo) return;
    if (thepage < 1 || static_cast<uint32_t>(thepage) > doc.pages.count) return;
    // A state keeps what the page shows: content and annotations the opening left to the page's
    // first use are read before it is taken. A state taken without them gave an empty page back.
    EnsurePageContent(doc, doc.pages[static_cast<size_t>(thepage - 1)]);
    TPageRec& page = *doc.pages.GetObject(static_cast<uint32_t>(thepage - 1));
    const bool change = page.undocount >= 1;
    if (change) doc.undo.undopages.push_back(thepage - 1);
    if (page.undocount >= kUndoStates) DropOldestState(page);
    if (page.undocount < 0) page.undocount = 0;

    const auto n = static_cast<size_t>(page.undocount);
    page.undo().undocoms[n] = UndoComments(page, n);
    page.undo().undoacom[n] = page.acomment;
    page.undo().undobuf[n] = Compressed(page.content, page.contentlen);
    page.undo().undolen[n] = static_cast<int32_t>(page.undo().undobuf[n].size());
    page.undo().undobox[n] = TUndoBox{page.mediabox, page.cropbox, page.croppresent};
    ++page.undocount;
    // A page's base state is no undoable change: Undo is enabled by the first change only.
    if (change) doc.undo.EditUndogobacktothesavedstate1 = true;
}

}  // namespace halvora
