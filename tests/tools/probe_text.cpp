// The probe's "text" and "runs" section: the text objects of a page.
#include "probe_sections.h"

namespace probe {

std::string PageTextJson(halvora::DocumentState&, int32_t) { return {}; }

}  // namespace probe
