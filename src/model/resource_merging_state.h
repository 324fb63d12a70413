// The resources of form XObjects and tiling patterns merged into the document's lists: one entry
// per resource, with the new unique name the owner's content is rewritten to.
#pragma once

#include "foundation/dyna_array.h"

#include <cstdint>
#include <random>
#include <string>

namespace halvora {

// Resource kinds of a TRessEntry.
inline constexpr int32_t kRessColorSpace = 1;
inline constexpr int32_t kRessXObject = 2;
inline constexpr int32_t kRessExtGState = 3;
inline constexpr int32_t kRessFont = 4;
inline constexpr int32_t kRessPattern = 5;
inline constexpr int32_t kRessShading = 6;

// obj of an entry whose value is written in place; its gen is then the value's position.
inline constexpr int32_t kRessDirectValue = -9999;

struct TRessEntry {
    int32_t kind = 0;
    int32_t obj = 0;
    int32_t gen = 0;
    int32_t nrtoset = 0;  // 0-based index of the owner in bilder or patterns
    std::u16string oldname;  // with its slash
    std::u16string newname;
    bool usedforsaving = false;
    bool setispattern = false;
    bool processed = false;  // appended to its document list
    bool duplicate = false;  // an earlier entry names the same resource; shares its new name
};

struct RessState {
    RessState() = default;
    RessState(const RessState&) = delete;
    RessState& operator=(const RessState&) = delete;

    TRessEntry* ares = nullptr;
    TDynaArray<TRessEntry> ress{&ares};
    TDynaArray<TRessEntry> ressapp{&ares};
    // The letters of new names; seeded so that a run can be repeated.
    std::minstd_rand namerandom{20240611u};

    void Clear();
};

}  // namespace halvora
