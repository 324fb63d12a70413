// Inverting a picture's colours in place, for the picture commands and the image-only save.
#pragma once

#include "platform/dib/dib.h"

namespace halvora {

// 1 bit: every row byte, padding included, is complemented. 4 and 8 bits: the pixels stay and
// every palette entry (colour table and palette copy) becomes 255 - value. 24 bits: every
// pixel's three bytes become 255 - value, row padding untouched. Other depths stay as they are.
void DibInvert(dib& d);

}  // namespace halvora
