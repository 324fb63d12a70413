// A JPEG 2000 picture's own opacity, which its dictionary asks to use in place of a soft mask.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace halvora {

class DocumentState;
struct TBild;

struct PictureWithOpacity {
    dib colours;                 // unblended from a matte where the colours were preblended
    std::vector<uint8_t> alpha;  // one byte a pixel of colours, rows top-down
};

// The picture decoded with its opacity when the record is a JPEG 2000 picture whose dictionary
// has /SMaskInData 1 or 2, no /SMask (which would take precedence), and whose data holds an
// opacity channel; nothing otherwise.
std::optional<PictureWithOpacity> ReadPictureWithOwnOpacity(DocumentState& doc, const TBild& bild);

// Whether the record is such a picture (whether or not its data holds the channel) whose decoded
// pixels are still those its data gives: written anew it would lose its opacity, so a save keeps
// the file's own object. A picture replaced, converted or redacted has other pixels.
bool OwnOpacityPictureAsLoaded(DocumentState& doc, const TBild& bild);

}  // namespace halvora
