// Image XObjects written from decoded pixels on save: true colour (Flate RGB, Flate CMYK, JPEG,
// JPEG 2000), indexed and colour-keyed pictures. Each writer writes exactly one object under the
// number the caller opened; where an encoder fails the picture is written by Flate instead, so
// no reference is left without its object.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct SaveInputs;
struct TBild;

// The calibrated spaces PDF/A files use in place of the device spaces.
inline constexpr std::string_view kCalRgbSpace =
    "[ /CalRGB<< /WhitePoint [0.9505 1.0000 1.0890]/Gamma [1.8000 1.8000 1.8000]/Matrix [ 0.4497 0.2446 "
    "0.0252 0.3163 0.6720 0.1412 0.1845 0.0833 0.9227]>>]";
inline constexpr std::string_view kCalGraySpace = "[ /CalGray<< /WhitePoint [0.9505 1.0000 1.0890] >>]";

// The object's dictionary lines ("<<", type, size, `line`, ">>") and its stream; the object line
// has been written by the caller.
void WriteImageObject(SaveInProgress& save, int32_t width, int32_t height, int32_t bpc, std::string_view line,
                      std::string_view data);

// The shrink's reduction of a picture, while a shrink save runs: reducerate percent of the size,
// then the width and then the height limited to maxpicwidth; integer division, interpolated, and
// never below one pixel.
void ReduceForShrink(const SaveInputs& in, dib& di);

// The rows top-down as R, G, B bytes without padding (24-bit pictures).
std::string RgbRows(const dib& di);

// True colour under the opened number. mode is the picture's compressmode (1 JPEG, 2 JPEG 2000).
// `extra` is appended to the dictionary line (a loaded picture's mask references). di is raised
// to 24 bits and reduced in place.
void WriteImageXObject(DocumentState& doc, SaveInProgress& save, dib& di, int32_t mode, std::string_view extra = {});

// Indexed: 256 palette entries, one byte per pixel, Flate. reduce applies the shrink (loaded
// pictures only).
void WriteIndexedPictureObject(DocumentState& doc, SaveInProgress& save, TBild& b, bool reduce, std::string_view extra = {});

// Colour-keyed: true colour (or CMYK) with the /Mask array of the key ranges.
void WriteColorKeyedPictureObject(DocumentState& doc, SaveInProgress& save, TBild& b, std::string_view extra = {});

}  // namespace halvora
