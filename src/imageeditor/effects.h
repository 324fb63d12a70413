// Effects that look at neighbourhoods or at the selection's shape: drop shadow, button bevel,
// mosaic, erode, dilate, noise. Erode, dilate and noise removal push their own undo level.
#pragma once

#include "imageeditor/image_frame.h"

namespace halvora {

void DrawShadow(ImageFrame& f, int32_t px, int32_t py, int32_t trans, int32_t blur, uint32_t color);
void Buttonize(ImageFrame& f, int32_t px, int32_t trans, bool solid, uint32_t color);
void MosaikEffekt(ImageFrame& f, int32_t breit, int32_t hoch);
void DibErodeFilter(ImageFrame& f);
void DibDilateFilter(ImageFrame& f);
// Uses the frame's random source (the window seeds it from the clock).
void AddNoise(ImageFrame& f, int32_t stark, int32_t wahrs);
void DelNoise(ImageFrame& f, int32_t grenze);

}  // namespace halvora
