// New pictures for the document: a picture file, a blank white picture or a given bitmap becomes a
// picture record of its own, written as a new image object when a page uses it. The resource name
// comes from the name of the file last chosen in the main window's file dialog.
#pragma once

#include "platform/dib/dib.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// A colour key: every colour within tolerance of the colour (red in the low byte) is transparent.
struct TransparentColour {
    uint32_t colour = 0;
    uint32_t tolerance = 0;
};

// The /Mask values of a colour key: red - t, red + t, green - t, green + t, blue - t, blue + t,
// each limited to 0 ... 255.
std::array<int32_t, 6> ColourKeyValues(const TransparentColour& key);

// "/" and the letters A-Z, a-z and digits of the file's name without its folder; "/Pic" when none.
std::u16string PictureNameOfFile(std::string_view filename);

// True when the current page (its number truncated) is a page of the document; otherwise
// message 69 is shown.
bool PictureTargetPageValid(DocumentState& doc);

// Appends a picture record for the bitmap (taken over) under a name not yet used by any
// picture, a random digit appended while it is. Returns the record's index.
uint32_t AddPictureRecordFor(DocumentState& doc, dib bitmap, std::string_view lastfilename,
                             const std::optional<TransparentColour>& key);

// The adding routines: nullopt when the page is not valid (message 69) or the bitmap cannot be
// made, read or copied (message 70 with the file's name); else the new record's index.
std::optional<uint32_t> AddNewEmptyPicNow(DocumentState& doc, double d, std::string_view lastfilename);
std::optional<uint32_t> AddNewDIBPicNow(DocumentState& doc, const dib& di, bool istrans, uint32_t transcol,
                                        uint32_t tolval, std::string_view lastfilename);
std::optional<uint32_t> AddPictureFileNow(DocumentState& doc, const std::string& file, std::string_view lastfilename,
                                          const std::optional<TransparentColour>& key);

}  // namespace halvora
