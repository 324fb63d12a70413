// "Compress pictures to shrink PDF": the document is saved once to normalise it and opened
// again, then saved with every picture recompressed and reduced and opened again. The shrunk
// document keeps its name and is marked modified; the user saves it.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// The shrink dialog's settings. Lists: BWList 0 JBIG2, 1 CCITT; PalettePics 0 true colour, 1
// Flate; TrueColorPics 0 JPEG 2000, 1 JPEG. Where the dialog leaves a value open the defaults
// are those of the picture compression: JPEG 75, JPEG 2000 50 (a twentieth of the raw size),
// no reduction, no size limit.
struct ShrinkSettings {
    int32_t BWList = 0;
    int32_t PalettePics = 0;
    int32_t TrueColorPics = 0;
    double ReduceResEd = 100;  // percent of the resolution
    bool LimitCheck = false;
    double MaxPixEd = 0;       // largest width and height in pixels
    double JpegEd = 75;        // JPEG quality 1..100
    double Jpeg2000ED = 50;    // tenths of a percent of the raw size, 1..1000
};

// True when both saves were written and the document was opened shrunk. On every path the
// qualities of the picture library are the standing ones again, no shrink save is pending, the
// document keeps its name and is marked modified, and the private temporary copies are erased.
bool ShrinkPDFExecute(DocumentState& doc, const ShrinkSettings& settings);

// A shrink never leaves a larger file than it started from: when `target` came out larger than
// `source` and the source was read without repair (`sound`), the target gets the source's bytes
// instead. False only when that copy was needed and failed.
bool KeepSourceWhenSmaller(const std::string& source, const std::string& target, bool sound);

}  // namespace halvora
