// Record creation of an interpreter run.
#include "pdf/content/interpreter_state.h"


namespace halvora {

ttext& TInterpState::AppendRecord() { return *ltexte.Add(); }

int32_t HexCharValue(char c, int32_t fallback) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return fallback;
}

}  // namespace halvora
