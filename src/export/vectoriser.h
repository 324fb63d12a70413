// The vectoriser's state without its window: the working 1-bit picture, the settings of the
// window's fields, the drawn scale, and the recognised polylines with the DXF save that uses
// them. The window and the command-line test tool drive the same object.
#pragma once

#include "export/vector_types.h"
#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvora {

struct VectoriserSettings {
    double deviation = 1.0;      // pixels; the absolute value counts
    int32_t threshold = 50;      // per cent of the grey scale that is drawing
    int32_t scaleOut = 100;      // per cent
    bool arcs = false;           // recognise arcs when saving
    double arcDeviation = 1.0;   // pixels of the picture, like deviation
    int32_t linePoints = 100;    // points tested on each line piece
    int32_t arcPoints = 100;     // points tested on an arc
};

enum class VectorSaveResult {
    Written,
    NothingRecognised,  // arcs asked for and no polyline to read back: no file
    CannotWrite,
    OutOfMemory,        // recognition ran out of memory: no file
};

struct VectorSaveReport {
    VectorSaveResult result = VectorSaveResult::CannotWrite;
    size_t polylines = 0;
    size_t vertices = 0;  // VERTEX entities written
};

class Vectoriser {
public:
    Vectoriser();

    VectoriserSettings settings;

    const dib& picture() const { return picture_; }
    int32_t width() const;
    int32_t height() const;

    // Takes the picture over as the working picture (reduced to 1 bit at the threshold) and
    // discards all results; false, changing nothing, for a picture without pixels.
    bool UseScannedDib(dib picture);
    // Reads a picture file; false, keeping the working picture, when it cannot be read.
    bool OpenPic(const std::string& file, const DibSettings& dibSettings = {});

    void DiscardResults();
    // Sets the deviation; results made with another one are discarded.
    void SetDeviation(double deviation);

    // Recognises outlines or mid lines of the working picture into plines; false when the sink
    // cancelled (what was recognised so far stays in plines) or memory ran out (outOfMemory()
    // then tells, and plines is empty).
    bool Recognise(bool midlines, RecognitionSink& sink);
    bool outOfMemory() const { return outofmemory_; }
    const std::vector<VecPolyline>& plines() const { return plines_; }
    bool wasmidlines() const { return wasmidlines_; }

    // The scale segment from (x1, y1) to (x2, y2) in picture pixels is `units` DXF units long.
    // A segment of no length (or units not above 0) is refused and the scale stays as it was.
    bool SetScale(double x1, double y1, double x2, double y2, double units);
    bool scaleSet() const { return scalesetted_; }
    double scalezoom() const { return scalezoom_; }
    double DxfFactor() const;

    // The DXF text of the polylines in the given mode (recognising first when there are none,
    // discarding results of the other mode), with arcs when the settings ask for them. Empty
    // with NothingRecognised when arcs are asked for and there is no polyline.
    std::string DxfText(bool midlines, RecognitionSink& sink, VectorSaveReport& report);
    // The save route: the file is replaced only when all of it is written.
    VectorSaveReport SaveDxf(bool midlines, const std::filesystem::path& file, RecognitionSink& sink);

private:
    dib picture_;
    std::vector<VecPolyline> plines_;
    bool wasmidlines_ = false;
    bool outofmemory_ = false;
    bool scalesetted_ = false;
    double scaleunits_ = 0;
    double scalezoom_ = 0;
};

}  // namespace halvora
