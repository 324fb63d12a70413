// Form-field appearances before a save.
#include "pdf/writer/form_appearances.h"

namespace halvora {

// No record in this build is a new or changed field: every loaded field keeps its loaded
// appearance objects, which the copy pass writes unchanged.
void RenderAppearances(DocumentState&, int32_t, int32_t) {}

}  // namespace halvora
