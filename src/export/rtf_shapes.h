// The drawing shapes of an RTF page: each vector path becomes a free-form shape with its
// vertices and segment codes, each picture a picture frame holding the picture upright at one
// pixel per point as a Windows metafile; all anchored to the page, behind the text.
#pragma once

#include "export/rtf_output.h"
#include "model/page_object.h"

namespace halvora {

class DocumentState;
struct dib;

// The page's paper in points; positions are written in twips from its left and top edges.
struct RtfPaper {
    double left = 0, bottom = 0, right = 0, top = 0;
};

// Segment codes of free-form shapes.
inline constexpr int32_t kRtfSegMove = 16384;
inline constexpr int32_t kRtfSegLine = 1;
inline constexpr int32_t kRtfSegCurve = 8193;
inline constexpr int32_t kRtfSegEnd = 32768;

// The shape of a path object (nothing for a path without points).
void AppendPathShape(RtfLines& out, const ttext& t, const RtfPaper& paper);

// The shape of a picture object; nothing when its picture has no pixels.
void AppendPictureShape(RtfLines& out, DocumentState& doc, const ttext& t, const RtfPaper& paper);

// The picture as the page shows it through matrix m (the unit square onto the page), sampled
// upright at one pixel per point over the box left x, top y (points down from top), w x h
// pixels; pixels beyond the picture take its nearest edge pixel. 24 bits per pixel.
dib PlacedPicture(const dib& source, const TMatrixx& m, int32_t x, int32_t y, int32_t w, int32_t h, double top);

// "{\pict...}" with the picture as a metafile in hexadecimal, width and height in points;
// nothing when no metafile can be made.
void AppendRtfPicture(RtfLines& out, const dib& picture, double width, double height);

}  // namespace halvora
