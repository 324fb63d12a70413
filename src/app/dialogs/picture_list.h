// The pictures of "Set compression method for pictures...": one row per picture record that is
// not a form XObject, with its sizes and compression, and the compression chosen for a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
class Translation;

struct PictureRow {
    size_t picture = 0;  // index into the document's picture list
    std::u16string name;  // the resource names it has on its pages, joined with " - "
    int64_t stored = 0, raw = 0;  // bytes
    int32_t width = 0, height = 0, bpp = 0;
    std::u16string compression;
};
std::vector<PictureRow> ListedPictures(const DocumentState& doc);

// "12.50%", or "0%" without raw bytes.
std::u16string CompressionRatioText(int64_t stored, int64_t raw);
// Bytes as whole KBytes followed by message 91.
std::u16string KBytesText(Translation& translation, int64_t bytes);

// The compressmode values of a picture record that the dialog chooses.
enum class PictureCompression : int32_t { Jpeg = 1, Jpeg2000 = 2, Jbig2 = 3 };
inline constexpr int32_t kJpeg2000EdDefault = 50, kJpegEdDefault = 75;
// The picture of listed row `row` gets the compression when the document is saved, at the
// quality of the dialog's fields (JPEG 1 to 100; JPEG 2000 in tenths of a percent of the raw
// size, kept by the picture library times ten). False for a row that is not listed.
bool SetPictureCompression(DocumentState& doc, size_t row, PictureCompression compression, int32_t jpegEd,
                           int32_t jpeg2000Ed);

}  // namespace halvora
