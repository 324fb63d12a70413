// Restoring undo states and the Undo command.
#include "edit/undo_states.h"

#include "annotations/appearance_reading.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/record_copy.h"
#include "pdf/content/interpreter.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace halvora {

namespace {

// A page's content never exceeds what its int32 length can count.
constexpr size_t kMaxContent = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// The inflated bytes of an undo state; what inflates before a damaged or oversized end is kept.
std::vector<uint8_t> Inflated(const std::vector<uint8_t>& compressed) {
    std::vector<uint8_t> out;
    if (compressed.empty()) return out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return out;
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    uint8_t part[65536];
    for (;;) {
        z.next_out = part;
        z.avail_out = sizeof part;
        const int result = inflate(&z, Z_NO_FLUSH);
        const size_t got = sizeof part - z.avail_out;
        const size_t room = kMaxContent - out.size();
        out.insert(out.end(), part, part + std::min(got, room));
        // Z_STREAM_END, an error, or no progress (Z_BUF_ERROR) ends it, and so does a full buffer.
        if (result != Z_OK || got >= room) break;
    }
    inflateEnd(&z);
    return out;
}

// Sets nosaveundo for its lifetime and gives it its old value back, however the scope is left.
class NoUndoRecording {
public:
    explicit NoUndoRecording(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~NoUndoRecording() { flag_ = old_; }
    NoUndoRecording(const NoUndoRecording&) = delete;
    NoUndoRecording& operator=(const NoUndoRecording&) = delete;

private:
    bool& flag_;
    bool old_;
};

void RestoreSlot(TPageRec& page, int32_t slot) {
    const auto s = static_cast<size_t>(slot);
    page.content = Inflated(page.undo().undobuf[s]);
    page.contentlen = static_cast<int32_t>(page.content.size());
    page.comments.Clear();
    if (const TUndoComments& saved = page.undo().undocoms[s]) {
        page.comments.Reserve(saved->count);
        for (const TComment& comment : *saved) CopyComment(comment, *page.comments.Add(), false);
    }
    page.mediabox = page.undo().undobox[s].mediabox;
    page.cropbox = page.undo().undobox[s].cropbox;
    page.croppresent = page.undo().undobox[s].croppresent;
}

void DropSlot(TPageRec& page, int32_t slot) {
    const auto s = static_cast<size_t>(slot);
    page.undo().undobuf[s].clear();
    page.undo().undolen[s] = 0;
    page.undo().undocoms[s].reset();
}

}  // namespace

bool UndoPossible(const DocumentState& doc) {
    if (doc.undo.undopages.empty()) return false;
    const int32_t p = doc.undo.undopages.back();
    return p >= 0 && static_cast<uint32_t>(p) < doc.pages.count && doc.pages[static_cast<size_t>(p)].undocount > 1;
}

void ReStoreFromUndo(DocumentState& doc) {
    if (doc.undo.undopages.empty()) return;
    const int32_t p = doc.undo.undopages.back();
    doc.undo.undopages.pop_back();
    // Pages removed since the change was recorded have nothing to restore.
    if (p >= 0 && static_cast<uint32_t>(p) < doc.pages.count) {
        TPageRec& page = *doc.pages.GetObject(static_cast<uint32_t>(p));
        if (page.undocount > 1 && page.undocount <= kUndoStates) {
            const int32_t n = page.undocount - 1;
            page.undocount = n;
            RestoreSlot(page, n - 1);
            DropSlot(page, n);
            // The restored records carry their streams but not what they were interpreted into.
            InterPretComAppearances(doc, page);
            page.acomment = 0;
            const int32_t selected = page.undo().undoacom[static_cast<size_t>(n - 1)];
            if (selected >= 1 && static_cast<uint32_t>(selected) <= page.comments.count) {
                if (doc.undo.selectfield) {
                    doc.undo.selectfield(p + 1, selected - 1);
                } else {
                    page.acomment = selected;
                }
            }
        }
    }
    doc.undo.EditUndogobacktothesavedstate1 = UndoPossible(doc);
}

void RckgngigmachenbiszumgespeichertenZustand1Click(DocumentState& doc) {
    if (doc.undo.undopages.empty()) return;
    const int32_t p = doc.undo.undopages.back();
    if (p < 0 || static_cast<uint32_t>(p) >= doc.pages.count) return;
    TPageRec* page = doc.pages.GetObject(static_cast<uint32_t>(p));
    if (page->undocount <= 1) return;
    if (!page->loaded) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(53));
        return;
    }
    ReStoreFromUndo(doc);
    doc.pages[static_cast<size_t>(p)].contentchanged = true;

    {
        // The restored state is the newest one already; interpreting it must not record it again.
        const NoUndoRecording norecording(doc.undo.nosaveundo);
        page = &doc.pages[static_cast<size_t>(p)];
        InterPretPage(doc, page->content, page->contentlen, p + 1, true, false, nullptr, doc.texte, doc.Ltexte, false,
                      false, 0, 0);
    }
    doc.pages[static_cast<size_t>(p)].needsrepaint = true;
    SetStateToModified(doc);
}

}  // namespace halvora
