// Fuzz target for the picture readers: any bytes, read as a picture file in every mode, must give a
// picture or none, without reading or writing out of bounds.
#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const int32_t mode : {0, 7, 15}) {
        halvora::dib picture;
        halvora::OpenDibFromMemory(picture, std::span<const uint8_t>(data, size), mode);
    }
    return 0;
}
