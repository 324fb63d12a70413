// Object headers and wide line writing of the save in progress.
#include "pdf/writer/save_in_progress.h"

namespace halvora {

void SaveInProgress::WritePDFText(std::u16string_view text) {
    out.reserve(out.size() + text.size());
    for (const char16_t unit : text) out += static_cast<char>(unit & 0xFF);
}

int32_t SaveInProgress::OpenObject() {
    const int32_t n = ++counter;
    OpenObjectAs(n, 0);
    return n;
}

void SaveInProgress::OpenObjectAs(int32_t objnr, int32_t gen) {
    AddXRef(objnr, gen, true);
    WritePDFLine(std::to_string(objnr) + " " + std::to_string(gen) + " obj");
}

}  // namespace halvora
