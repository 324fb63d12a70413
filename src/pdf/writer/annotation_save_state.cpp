// Look-ups of the annotation writer, built once per save.
#include "pdf/writer/annotation_save_state.h"

#include "model/document_state.h"
#include "pdf/writer/save_in_progress.h"

namespace halvora {

AnnotationSaveState::AnnotationSaveState(const DocumentState& d) : doc(d) {}

std::u16string AnnotationSaveState::GroupValue(CommentPos parent) {
    if (!groupsknown_) {
        groupsknown_ = true;
        FindGroupValues();
    }
    const auto it = groupvalues_.find({parent.page, parent.index});
    return it == groupvalues_.end() ? u"/Off" : it->second;
}

int32_t AnnotationSaveState::ButtonKind(CommentPos at) {
    const TDynaArray<TComment>& coms = doc.pages[at.page].comments;
    auto it = parents_.find(at.page);
    if (it == parents_.end()) it = parents_.emplace(at.page, ListParents(coms)).first;
    return GetBtnType(coms, it->second, at.index);
}

void AnnotationSaveState::FindGroupValues() {
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        const TDynaArray<TComment>& coms = doc.pages[p].comments;
        for (uint32_t k = 0; k < coms.count; ++k) {
            const TComment& c = coms[k];
            if (!c.ischecked || !c.parentsetted) continue;
            auto parent = Locator().Parent(c);
            if (!parent) continue;
            // Up through nameless nodes to the field that carries the value.
            for (int depth = 0; depth < 32; ++depth) {
                const TComment& node = CommentAt(doc, *parent);
                if (node.captionsetted || !node.parentsetted) break;
                const auto up = Locator().Parent(node);
                if (!up) break;
                parent = up;
            }
            groupvalues_.emplace(std::make_pair(parent->page, parent->index), c.checkedstate.empty() ? u"/Yes" : c.checkedstate);
        }
    }
}

AnnotationSaveState& AnnotationSaveStateOf(const DocumentState& doc, SaveInProgress& save) {
    if (!save.annotations) save.annotations = std::make_shared<AnnotationSaveState>(doc);
    return *save.annotations;
}

}  // namespace halvora
