// The state one picture decoding shares between its steps, and the steps themselves.
#pragma once

#include "pdf/resources/picture_decoding.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace halvora::picture_steps {

struct Decoding {
    PictureDecodeFields& b;
    PictureDecodeContext& ctx;
    std::unique_ptr<PictureTintFunction> func;  // the tint function, released at the end
    std::string colourant;                      // upper-cased colourant name
    std::vector<uint8_t> sbuf;                  // the stream, decoded in place by the filters
    bool canload = true;
    bool last_filter_applied = false;           // the pre-filter step already applied the last name
};

// RGB of a tint function's outputs: 1 or 2 grey, 3 RGB, 4 CMYK through the converter; nothing
// for other counts.
std::optional<std::array<uint8_t, 3>> ColourOfOutputs(int32_t count, const float (&out)[4], TCMYKTORGB cmyk);
// Evaluates the tint function for up to four inputs; nothing without a function.
std::optional<std::array<uint8_t, 3>> TintColour(const Decoding& st, int32_t inputs, const float (&in)[4]);

void ReadPictureColorSpace(Decoding& st);
void ReadPictureSeparation(Decoding& st);
void ReadPictureIndexed(Decoding& st);
// Skips the alternate space of a Separation or DeviceN space at the lexer position.
void SkipAlternateSpace(FileBuffer& fb);
// Applies names to a buffer; false after an unknown name (its status line is written).
bool ApplyNamedFilters(Decoding& st, std::vector<uint8_t>& buf, const std::vector<std::string>& names,
                       int32_t early_change, const std::u16string& reason);

// Step 2: the stream bytes at pos2 into sbuf, cut to what the file holds; false when no
// "stream" keyword is there.
bool ReadStream(Decoding& st);
void ApplyPreFilters(Decoding& st);
void WrapFormContent(Decoding& st);
void LoadFlatePicture(Decoding& st);
void LoadLZWPicture(Decoding& st);
void LoadRawPicture(Decoding& st);

void ApplyTintPalette(Decoding& st);
// DeviceN pictures of two to four colourants at 8 bits: each pixel's samples through the tint
// transform into a 24-bit bitmap.
void ApplyDeviceNTint(Decoding& st);
void ApplyIndexedPalette(Decoding& st);

}  // namespace halvora::picture_steps
