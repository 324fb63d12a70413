// Work on the document's picture list as a whole: converting every picture to black and white,
// grey or one CMYK plate, and writing every picture to numbered BMP files and reading them back.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct TBild;
class TRGBTOCMYK;

// Decodes the record's picture when it has no pixels yet; a picture that cannot be decoded stays
// without. True when it has pixels afterwards.
bool LoadPictureOnDemand(DocumentState& doc, TBild& bild);

// Marks a record whose pixels were replaced: changed, and a record written only as a reference
// becomes a new picture so that the writer stores its pixels in full.
void MarkPictureReplaced(TBild& bild);

// The conversion switches of the main window (the object-editing colour model): black and white
// at the threshold, else the first plate of cyan, magenta, yellow, black, else grey.
struct ConversionSwitches {
    bool toblackwhite = false;
    bool tocyan = false, tomagenta = false, toyellow = false, toblack = false;
    int32_t toblackwhitetreshold = 127;
};

// The converted copy of one picture: 1 bit (value 1 where grey > threshold) for black and white,
// otherwise 8-bit on the grey ramp holding 255 - the plate's ink, or the grey value
// (30 R + 59 G + 11 B) div 100. Empty when the source has no pixels or memory is short.
dib ConvertedPicture(const dib& source, const ConversionSwitches& conversion, const TRGBTOCMYK& rgbToCmyk);

// Converts every picture that is in the file or new, is not a form, a stencil or a soft mask, and
// can be decoded, by the switches of doc.objectedit. Returns how many were converted.
int32_t ConvertAllPics(DocumentState& doc);
int32_t ConvertAllPics(DocumentState& doc, const ConversionSwitches& conversion);

// "out" + the 1-based position in the picture list, at least four digits, + ".bmp".
std::string PictureFileName(uint32_t position);

// What a folder-wide export or import did: files written or read, and the names of pictures or
// files that failed (a picture that could not be written; a present file that could not be read).
struct PictureFolderResult {
    int32_t done = 0;
    std::vector<std::string> failed;
    bool ok() const { return failed.empty(); }
};

// Writes every decodable picture that is not a form as BMP into folder (which must exist).
PictureFolderResult SaveAllPicturesin(DocumentState& doc, const std::string& folder);
// Replaces every picture whose BMP file is in folder by that file's picture; missing files are
// skipped. A picture read back at more than 2 bits is no stencil any more.
PictureFolderResult LoadAllPicturesin(DocumentState& doc, const std::string& folder);

}  // namespace halvora
