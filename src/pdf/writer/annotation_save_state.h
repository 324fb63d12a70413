// What the annotation writer of one save looks up across the document: where each record's
// parent field is, and the value each group of check boxes or radio buttons carries.
#pragma once

#include "annotations/comment_links.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

class DocumentState;
class SaveInProgress;

struct AnnotationSaveState {
    explicit AnnotationSaveState(const DocumentState& doc);

    // The on state of the checked kid of the group field at `parent`, else /Off (looked up after
    // the appearance pass, which names the states of new radio buttons).
    std::u16string GroupValue(CommentPos parent);
    // GetBtnType of the record at `at`, with its page's parents found once per save.
    int32_t ButtonKind(CommentPos at);

    // Built at the first look-up: the parts of a large document mostly have no fields.
    const CommentLocator& Locator() const {
        if (!locator_) locator_.emplace(doc);
        return *locator_;
    }

    const DocumentState& doc;
    bool formwritten = false;       // the save writes a form dictionary
    int32_t acroformobj = 0;        // its new number (0: it keeps the loaded one)
    std::vector<int32_t> newrecords;  // numbers reserved for new records, in order

private:
    void FindGroupValues();
    mutable std::optional<CommentLocator> locator_;
    bool groupsknown_ = false;
    std::map<std::pair<uint32_t, uint32_t>, std::u16string> groupvalues_;
    std::map<uint32_t, ListParents> parents_;  // by page index
};

// The save's state, made on first use (records are not added or removed during a save).
AnnotationSaveState& AnnotationSaveStateOf(const DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
