// Opening picture files for the user: the open dialog's filter of the formats the picture
// library reads, and a read that says why a file gave no picture.
#pragma once

#include "platform/dib/dib_library.h"
#include "platform/services.h"

#include <string>

namespace halvora {

// description|pattern pairs: first every readable format at once, then each format alone
// (BMP, DIB, GIF, IFF, JIF, JPG, LBM, PCX, RLE, TGA, TIF, PNG, JP2), then all files.
std::string GetDIBOpenFilter();

// OpenDib that returns why the file gave no picture: empty on success, otherwise a sentence
// naming the cause (the file cannot be read, is empty, is no picture format read here, or is a
// damaged or unsupported picture of its format).
std::string OpenDibWithError(dib& result, const std::string& filename, int32_t mode,
                             const DibSettings& settings = {});

// OpenDib that reports the share of rows read to progress (for the readers that decode row by
// row) and sets it back to 0 at the end.
void OpenDibWithProgress(dib& result, const std::string& filename, int32_t mode, Progress& progress,
                         const DibSettings& settings = {});

}  // namespace halvora
