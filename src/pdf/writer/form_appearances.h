// The appearance streams of form fields, built before the copy pass of a save: fields without
// appearance, push buttons and changed text and choice fields get new streams (marked rebuilt);
// every other loaded appearance object is copied as it is.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

// Builds appearance, /DA and /DR texts of the fields that need new ones, naming the form fonts
// /Helv and /ZaDb by the two object numbers. Writes nothing to the file.
void RenderAppearances(DocumentState& doc, int32_t helvobj, int32_t zadbobj);

}  // namespace halvora
