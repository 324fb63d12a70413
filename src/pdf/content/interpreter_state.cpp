// The token window and record creation of an interpreter run.
#include "pdf/content/interpreter_state.h"

#include <utility>

namespace halvora {

void TokenWindow::Push(std::string token, int32_t position) {
    for (int i = 0; i + 1 < kSlots; ++i) {
        slot[static_cast<size_t>(i)] = std::move(slot[static_cast<size_t>(i + 1)]);
        pos[static_cast<size_t>(i)] = pos[static_cast<size_t>(i + 1)];
    }
    lastlen = static_cast<int32_t>(token.size());
    slot[6] = std::move(token);
    pos[6] = position;
}

ttext& TInterpState::AppendRecord() { return *ltexte.Add(); }

int32_t HexCharValue(char c, int32_t fallback) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return fallback;
}

}  // namespace halvora
