// A shrink recodes grey and CMYK pictures in their own colour space: the samples are read again
// from the file, reduced as the shrink asks, and coded as JPEG 2000 or JPEG with one or four
// components. A CMYK picture never passes through RGB, so printed colours stay what they were.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct SaveInputs;
struct TBild;

// The width and height the shrink's settings give a picture of w x h (the same rules as the
// reduction of decoded pictures: reducerate percent, then the width, then the height limited).
void ShrinkTargetSize(const SaveInputs& in, int32_t& w, int32_t& h);

// Writes the picture under the opened number; false (nothing written) when its samples cannot be
// read or coded, and the caller keeps the loaded object.
bool WriteDevicePictureObject(DocumentState& doc, SaveInProgress& save, const TBild& b, std::string_view extra);

}  // namespace halvora
