// The appearance streams of form fields, built before the copy pass of a save. Loaded fields keep
// the appearances they were loaded with (their objects are copied as they are); appearances of
// new or changed fields come with the form-field writer.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

// Builds appearance, /DA and /DR texts of the fields that need new ones, naming the form fonts
// /Helv and /ZaDb by the two object numbers. Writes nothing to the file.
void RenderAppearances(DocumentState& doc, int32_t helvobj, int32_t zadbobj);

}  // namespace halvora
