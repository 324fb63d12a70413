// The pages' content and the pictures' changed marks as they were before a save variant
// regenerated every page: put back afterwards, the document shows and saves as before, whatever
// edits lie in the undo ring.
#pragma once

#include "model/save_inputs.h"

#include <cstdint>
#include <set>
#include <vector>

namespace halvora {

class DocumentState;

// The save switches and picture settings that a save variant sets for its one save, put back
// when it ends (the lists of editing results are left alone).
class SaveSwitchesKept {
public:
    explicit SaveSwitchesKept(SaveInputs& in) : in_(in), saved_(in) {}
    ~SaveSwitchesKept();
    SaveSwitchesKept(const SaveSwitchesKept&) = delete;
    SaveSwitchesKept& operator=(const SaveSwitchesKept&) = delete;

private:
    SaveInputs& in_;
    SaveInputs saved_;
};

class ContentSnapshot {
public:
    explicit ContentSnapshot(const DocumentState& doc);
    // Puts the content, the modified state and the pictures' marks back and drops the
    // interpreted state, so that pages are interpreted from their own content again.
    void Restore(DocumentState& doc);

private:
    struct Page {
        std::vector<uint8_t> content;
        int32_t contentlen = 0;
        bool loaded = false, contentpending = false, contentdecoded = false, contentchanged = false;
    };
    std::vector<Page> pages_;
    std::vector<bool> picturesChanged_;
    std::set<int32_t> contentchanged_;
    bool modified_ = false;
};

}  // namespace halvora
