// The probe's "objects" section: the records the interpreter makes of a page.
#include "probe_sections.h"

namespace probe {

std::string PageObjectsJson(halvora::DocumentState&, int32_t) { return {}; }

}  // namespace probe
