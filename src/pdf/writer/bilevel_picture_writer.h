// One-bit pictures written on save as CCITT G4 or JBIG2 objects from our own encoders.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"
#include "platform/dib/dib.h"

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TBild;

// The picture's pixels with 1 = black as the written stream codes them. A stencil mask's painted
// pixels (its 0 bits, its 1 bits when inverted) are coded black; a picture's 1 bits are black
// when its palette entry 0 is light (red not 0), white when entry 0 is black.
BilevelBitmap BlackPixelsOf(const dib& di, bool imagemask, bool inverted = false);

// The bi-level object of picture b under the opened number (gen written by the caller). jbig2
// chooses JBIG2 (then globals is the number reserved for its globals stream, written right
// after it), otherwise G4. The picture must have one bit per pixel; `extra` is appended to the
// dictionary line.
void WriteBilevelPictureObject(DocumentState& doc, SaveInProgress& save, TBild& b, bool jbig2, int32_t globals,
                               std::string_view extra = {});

}  // namespace halvora
