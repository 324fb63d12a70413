// The probe's "fonts" sections: font records as the reading pass left them (object, name, subtype,
// embedding, ToUnicode, program kind, face), for comparison with other tools' font lists. Neither
// needs a page to be interpreted.
#include "probe_sections.h"

#include "model/document_state.h"
#include "foundation/utf.h"

#include <algorithm>

namespace probe {

using namespace halvora;

namespace {

std::string FontJson(const TPDFFont& f) {
    return "{\"obj\": " + std::to_string(f.fontobj) + ", \"gen\": " + std::to_string(f.fontgen) +
               ", \"name\": " + JsonString(ToUtf8(f.basefont)) + ", \"subtype\": " + std::to_string(f.fontsubtype) +
               ", \"embedded\": " + (f.embedded ? "true" : "false") +
               ", \"tounicode\": " + (f.hastounicode ? "true" : "false") +
               ", \"fontfile\": " + std::to_string(f.fontfilekind) +
               ", \"face\": " + (f.faceloaded ? "true" : "false") +
               ", \"pagefont\": " + (f.notpagefont ? "false" : "true") + "}";
}

}  // namespace

std::string PageFontsJson(DocumentState& doc, int32_t pageIndex) {
    std::string out;
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.notpagefont || std::find(f.respages.begin(), f.respages.end(), pageIndex) == f.respages.end()) continue;
        if (!out.empty()) out += ", ";
        out += FontJson(f);
    }
    return "[" + out + "]";
}

std::string FontsJson(DocumentState& doc) {
    std::string out;
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (!out.empty()) out += ", ";
        out += FontJson(f);
    }
    return "[" + out + "]";
}

}  // namespace probe
