// Windows metafiles (WMF) of our own: a picture stretched onto a rectangle, the form word
// processors take inside RTF "\pict" groups. The records are those of the metafile format:
// the header, the window origin and extent, one META_STRETCHDIB with a 24-bit DIB, and the end
// record.
#pragma once

#include <cstdint>
#include <vector>

namespace halvora {

struct dib;

// The metafile bytes of picture drawn at (0, 0) with size destwidth x destheight in logical
// units (MM_TEXT: device pixels). The picture is written with 24 bits per pixel. Empty when the
// picture has no pixels or a size does not fit the format's 16-bit coordinates.
std::vector<uint8_t> StretchDibMetafile(const dib& picture, int32_t destwidth, int32_t destheight);

}  // namespace halvora
