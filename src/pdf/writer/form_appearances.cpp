// Form-field appearances before a save.
#include "pdf/writer/form_appearances.h"

#include "annotations/render_appearances.h"

namespace halvora {

void RenderAppearances(DocumentState& doc, int32_t helvobj, int32_t zadbobj) { RenderFieldAppearances(doc, helvobj, zadbobj); }

}  // namespace halvora
