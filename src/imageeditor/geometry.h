// Operations that move pixels: mirroring (in place, or the floating selection), quarter turns,
// any angle, resizing, borders, canvas, perspective and skew, and the curve. Those that return a
// picture leave the frame alone; the result is empty when it cannot be made or its size is 0.
#pragma once

#include "imageeditor/image_frame.h"

namespace halvora {

void FlipH(ImageFrame& f);
void FlipV(ImageFrame& f);
dib MirrorDibH(const dib& d);
dib MirrorDibV(const dib& d);
dib RotLeft(const dib& d);
dib RotRight(const dib& d);
dib Rot180(const dib& d);
// richt 1 turns the other way; intp is accepted and has no effect (nearest pixel).
dib DibRotxxx(const dib& d, double winkel, int32_t richt, uint32_t col2, bool intp);
dib Resize(const ImageFrame& f, int32_t breit, int32_t hoch, bool interpol);
dib AddBorders(const ImageFrame& f, int32_t top, int32_t bottom, int32_t left, int32_t right);
dib NewCanvas(const dib& d, int32_t breit, int32_t hoch, int32_t links, int32_t oben, uint32_t col2);
// from: an unchanged copy of the frame's picture; 24-bit pictures only.
void Perspektive(ImageFrame& f, const dib& from, int32_t stark, bool horz, bool persp);
void Woelben(ImageFrame& f, const dib& from, double wert, bool horz, bool vert);

// The window's part of a command that makes a new picture: the undo level, then the picture
// replaced (false, with the memory message and everything kept, when it could not be made).
bool TakeNewPicture(ImageFrame& f, dib picture);

}  // namespace halvora
