#include "edit/objects/clips_of_selection.h"

#include "model/document_state.h"

namespace halvora {

namespace {

// A clip that paints nothing ("W n"): no object of its own, only the edge of what follows.
bool PaintlessClip(const ttext& t) {
    return t.objtyp == kObjPath && !IsStateMarker(t) && t.setclip != 0 && !t.candeleteasvector;
}

// Text, pictures and painted paths; a path ended by "n" alone paints nothing.
bool DrawnObject(const ttext& t) {
    if (t.objtyp == kObjText || t.objtyp == kObjPicture) return true;
    return t.objtyp == kObjPath && !IsStateMarker(t) && t.candeleteasvector;
}

// An open clip and the running counts of drawn objects met before it.
struct OpenClip {
    size_t index;
    size_t selected, unselected;
};

}  // namespace

std::vector<size_t> ClipsOfSelectionOnly(const DocumentState& doc, int32_t n) {
    std::vector<size_t> out;
    // One frame of open clips per q level; a Q closes the clips of its level. Counting drawn
    // objects as they come lets each clip's reach be read off at its end.
    std::vector<std::vector<OpenClip>> levels(1);
    size_t selected = 0, unselected = 0;
    const auto close = [&](std::vector<OpenClip>& clips) {
        for (const OpenClip& c : clips) {
            if (selected > c.selected && unselected == c.unselected) out.push_back(c.index);
        }
        clips.clear();
    };
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != n) continue;
        if (t.objtyp == kObjPath && t.saveclippath) {
            levels.emplace_back();
        } else if (t.objtyp == kObjPath && t.restoreclippath) {
            // An unbalanced Q restores nothing: the clips of the page's own level stay.
            if (levels.size() > 1) {
                close(levels.back());
                levels.pop_back();
            }
        } else if (PaintlessClip(t)) {
            if (!t.selected) levels.back().push_back({i, selected, unselected});
        } else if (DrawnObject(t)) {
            ++(t.selected ? selected : unselected);
        }
    }
    for (auto& clips : levels) close(clips);
    return out;
}

}  // namespace halvora
