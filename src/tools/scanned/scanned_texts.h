// The numbered user-interface texts the scanned-page editor shows.
#pragma once

#include "foundation/ui_messages.h"

#include <string>

namespace halvora {

inline std::u16string ScannedText(int n) { return std::u16string(UIMessages[static_cast<size_t>(n)]); }

}  // namespace halvora
