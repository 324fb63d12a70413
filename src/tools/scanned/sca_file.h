// The project file ".sca": the object list with each object's two pictures, the five page
// pictures and the three numbers (background and text threshold, zoom), little-endian without a
// signature. Reading checks every count and size against the bytes there and builds the whole
// project aside, so a damaged file changes nothing.
#pragma once

#include "tools/scanned/scanned_page.h"

#include <cstdint>
#include <span>
#include <string>

namespace halvora {

inline constexpr size_t kScaObjectRecordSize = 2180;

// The file's bytes for the project.
std::string ScaFileBytes(const ScannedPage& page);

// What a project file holds.
struct ScaContents {
    CharObjs objects;
    dib ditext, ditmask, dibk, dimask, dicol;
    int32_t SchwellEd = 10, SchwellWert2Ed = 50, ZoomEd = 100;
};

// Parses a project; false when the bytes are not a whole, consistent project.
bool ParseScaFile(std::span<const uint8_t> bytes, ScaContents& out);

// "Save": writes the project to afilename through a temporary file renamed on success. A failure
// shows text 5 with the name and leaves the project modified.
bool SaveTheFile(ScannedPage& page);

// "Open...": reads file into the project (objects, pictures, thresholds and zoom; the turn counter
// stays). A file that cannot be read or is damaged shows text 123 with the name and leaves the
// project and afilename as they were.
bool OpenScaFile(ScannedPage& page, const std::string& file);

}  // namespace halvora
