#include "export/vectoriser.h"

#include "export/dxf_file.h"
#include "export/vector_arcs.h"
#include "export/vector_dxf.h"
#include "export/vector_dxf_read.h"
#include "export/vector_midlines.h"
#include "export/vector_outlines.h"
#include "export/vector_picture.h"
#include "platform/dib/dib_png_onebit.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace halvora {

namespace {

size_t CountVertices(const std::string& text) {
    size_t count = 0;
    for (size_t at = text.find("\r\nVERTEX\r\n"); at != std::string::npos; at = text.find("\r\nVERTEX\r\n", at + 1)) ++count;
    return count;
}

}  // namespace

Vectoriser::Vectoriser() {
    // An empty sheet until a picture comes.
    newdib(picture_, 320, 200, 1);
    if (picture_.poi != nullptr) {
        for (int32_t y = 0; y < 200; ++y) std::fill_n(picture_.TopRow(y), picture_.bytew, uint8_t{0xFF});
    }
}

int32_t Vectoriser::width() const { return picture_.poi ? DibWidth(picture_) : 0; }
int32_t Vectoriser::height() const { return picture_.poi ? DibHeight(picture_) : 0; }

bool Vectoriser::UseScannedDib(dib picture) {
    if (picture.poi == nullptr) return false;
    // A picture that cannot be reduced for want of memory is refused: recognition needs 1 bit.
    if (!VectoriserDepthDown(picture, settings.threshold)) return false;
    picture_ = std::move(picture);
    DiscardResults();
    return true;
}

bool Vectoriser::OpenPic(const std::string& file, const DibSettings& dibSettings) {
    std::vector<uint8_t> bytes;
    if (!ReadPictureFile(file, bytes)) return false;
    dib picture;
    // A plain grey or colour PNG (what a scanner or a page renderer writes) goes straight to 1 bit;
    // every other picture is read at its own depth and reduced.
    if (!ReadPngBelowLevel(bytes, ThresholdLevel(settings.threshold), picture))
        OpenDibFromMemory(picture, bytes, kOpenByContent, dibSettings);
    return UseScannedDib(std::move(picture));
}

void Vectoriser::DiscardResults() { plines_.clear(); }

void Vectoriser::SetDeviation(double deviation) {
    if (deviation == settings.deviation) return;
    settings.deviation = deviation;
    DiscardResults();
}

bool Vectoriser::Recognise(bool midlines, RecognitionSink& sink) {
    plines_.clear();
    wasmidlines_ = midlines;
    outofmemory_ = false;
    bool cancelled = false;
    try {
        const double d = std::fabs(settings.deviation);
        if (midlines) {
            cancelled = RecogniseMidLines(InkMask(picture_), width(), height(), d, sink, plines_);
        } else if (picture_.poi != nullptr && DibBitCount(picture_) == 1) {
            const std::ptrdiff_t stride = height() > 1 ? picture_.TopRow(1) - picture_.TopRow(0) : 0;
            cancelled = RecogniseOutlines(InkRows{picture_.TopRow(0), stride, width(), height()}, d, sink, plines_);
        }
    } catch (const std::bad_alloc&) {
        // A picture far larger than the drawing it holds: nothing half-made is kept.
        plines_.clear();
        plines_.shrink_to_fit();
        outofmemory_ = true;
        return false;
    }
    if (!cancelled) sink.caption(201);
    return !cancelled;
}

bool Vectoriser::SetScale(double x1, double y1, double x2, double y2, double units) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (!(length > 0) || !(units > 0) || !std::isfinite(units)) return false;
    scaleunits_ = units;
    scalezoom_ = units / length;
    scalesetted_ = true;
    return true;
}

double Vectoriser::DxfFactor() const {
    return VectorDxfFactor(settings.scaleOut, scalesetted_, scalezoom_, width());
}

std::string Vectoriser::DxfText(bool midlines, RecognitionSink& sink, VectorSaveReport& report) {
    if (wasmidlines_ != midlines) DiscardResults();
    if (plines_.empty() && !Recognise(midlines, sink) && outofmemory_) {
        report.result = VectorSaveResult::OutOfMemory;
        return {};
    }
    std::string text = VectorDxfText(plines_, midlines, DxfFactor(), height());
    report.polylines = plines_.size();
    if (settings.arcs) {
        sink.caption(205);
        std::vector<tpoly> polys = LoadDxfText(text);
        if (polys.empty()) {
            report.result = VectorSaveResult::NothingRecognised;
            return {};
        }
        // The deviation is in pixels, so that it means the same at every resolution; the polylines
        // read back are in DXF units.
        const double deviation = std::fabs(settings.arcDeviation) * DxfFactor();
        RecogniseArcs(polys, {deviation, settings.arcPoints, settings.linePoints}, sink);
        text = SavedDxfText(text, polys);
    }
    report.vertices = CountVertices(text);
    report.result = VectorSaveResult::Written;
    return text;
}

VectorSaveReport Vectoriser::SaveDxf(bool midlines, const std::filesystem::path& file, RecognitionSink& sink) {
    sink.caption(204);
    VectorSaveReport report;
    const std::string text = DxfText(midlines, sink, report);
    if (report.result != VectorSaveResult::Written) return report;
    DxfFile out;
    if (!out.Create(file)) {
        report.result = VectorSaveResult::CannotWrite;
        return report;
    }
    out.Write(text);
    if (!out.Commit()) report.result = VectorSaveResult::CannotWrite;
    sink.caption(78);
    return report;
}

}  // namespace halvora
