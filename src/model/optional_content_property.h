// Optional-content properties: the entries of the pages' /Properties dictionaries (a single
// group or a membership dictionary over several groups), registered by page and read once.
#pragma once

#include "foundation/dyna_array.h"
#include "model/optional_content_state.h"
#include "model/resource_page_entry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

// Visibility policies of a membership dictionary (/P).
inline constexpr int32_t kVisAnyOn = 0;
inline constexpr int32_t kVisAllOn = 1;
inline constexpr int32_t kVisAnyOff = 2;
inline constexpr int32_t kVisAllOff = 3;

struct TProperty {
    TDynaArray<TPicPage> pages;
    TDynaArray<TOCGEntry> ocgs;  // groups of a membership dictionary; only obj and gen are used
    int32_t obj = 0;             // 0 for a direct dictionary
    int32_t gen = 0;
    int32_t vistype = kVisAnyOn;
    int32_t pos = 0;
    std::optional<std::u16string> name;
    // The tokens of a membership dictionary's /VE array (an And/Or/Not expression over group
    // references); when given it decides instead of /OCGs and /P.
    std::vector<std::string> visibility;
    bool isocmd = false;
    bool interpreted = false;
};
using PProperty = TProperty*;

}  // namespace halvora
