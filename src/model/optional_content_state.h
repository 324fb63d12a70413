// The document's optional-content groups (layers) and their default configuration: which groups
// are visible when the document opens and how the layer list is ordered and labelled.
#pragma once

#include "foundation/dyna_array.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace halvora {

// One optional-content group. name is absent when the group has no /Name.
struct TOCGEntry {
    int32_t obj = 0, gen = 0;
    std::optional<std::u16string> name;
    bool visible = false;
};

struct Torder;

// One element of a display order: a group reference (kind 0) or a nested, possibly labelled,
// list of elements (kind 1, held in sub).
struct TOrderElement {
    int32_t obj = 0, gen = 0;
    int32_t kind = 0;
    std::unique_ptr<Torder> sub;
};

struct Torder {
    std::optional<std::u16string> name;  // the label of the nested list, absent when none
    TDynaArray<TOrderElement> elements;
};

// The default configuration (/D). listmode: 0 /AllPages, 1 /VisiblePages. basestate: 0 /ON,
// 1 /OFF, 2 /Unchanged. son and soff hold only obj and gen of their groups.
struct Tocddir {
    std::optional<std::u16string> name;
    std::optional<std::u16string> creator;
    int32_t listmode = 0;
    int32_t basestate = 0;
    TDynaArray<TOCGEntry> son;
    TDynaArray<TOCGEntry> soff;
    Torder order;
};

// Display orders nest no deeper than this; deeper brackets add their elements to the list
// at this depth, so a hostile file cannot build a chain that is too deep to destroy.
inline constexpr int32_t kMaxOrderDepth = 64;

struct OptionalContentState {
    OptionalContentState();
    OptionalContentState(const OptionalContentState&) = delete;
    OptionalContentState& operator=(const OptionalContentState&) = delete;

    TOCGEntry* aocg = nullptr;
    TDynaArray<TOCGEntry> ocgs{&aocg};
    bool OCDpropsetted = false;
    int32_t OCDproppos = 0;
    Tocddir ocddir;
    // The cursor that every element list of the display order shares.
    TOrderElement* aelement = nullptr;

    // Empties the lists and resets the configuration (listmode and basestate to 0).
    void Clear();
};

}  // namespace halvora
