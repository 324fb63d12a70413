// Transparency: objects with a soft mask or a blend mode are drawn into an object bitmap first
// (a copy of the target whose fourth bytes say "untouched", or a clear picture where the target
// is clear in places) and composed pixel by pixel into the target; objects with only a constant
// alpha are drawn directly with that alpha.
#pragma once

#include "model/page_object.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

namespace halvora {

class DocumentState;
struct ListContext;
struct TBild;

// The pixels of c's bitmap within the painter's clip.
QRect ClipArea(ListContext& c);

// The fourth byte of an object-bitmap pixel the object did not draw.
inline constexpr uint8_t kUntouched = 129;

// A copy of target in which every pixel is marked untouched (RGB32: drawing writes 255 there).
QImage PrepareObjectBitmap(const QImage& target);
// The same of a target whose every pixel is opaque; nothing where target is clear in places (a
// pattern's tile, an isolated group), whose objects are drawn on a clear picture instead.
std::optional<QImage> OpaqueObjectBitmap(const QImage& target);

// Each of red, green and blue becomes (object x a) div 256 + (target x (256 - a)) div 256 where
// the object pixel is touched; a in 0 to 256.
void AlphaCompose(const QImage& object, QImage& target, int a, QRect dirty);
// Blend-mode numbers of the graphics state (the order of its /BM name table).
enum BlendMode : int {
    kBlendNormal = 0,
    kBlendCompatible,
    kBlendMultiply,
    kBlendScreen,
    kBlendOverlay,
    kBlendDarken,
    kBlendLighten,
    kBlendColorDodge,
    kBlendColorBurn,
    kBlendHardLight,
    kBlendSoftLight,
    kBlendDifference,
    kBlendExclusion,
    kBlendHue,
    kBlendSaturation,
    kBlendColor,
    kBlendLuminosity,
};

// The blended colour of a source pixel s over a backdrop pixel b (both blue, green, red bytes of
// an RGB32 pixel), each channel from 0 to 1.
void BlendColour(int mode, const uint8_t* s, const uint8_t* b, double out[3]);

// Blends the object into the target: with k = a / 256 and B the blended colour, each channel
// becomes ((1 - k) b + k B) x 255, truncated for Multiply (B = s b) and rounded for the others.
void BlendCompose(const QImage& object, QImage& target, int a, QRect dirty, int mode = kBlendMultiply);
// The mask value l is the largest channel of the mask pixel, each times a div 256; the object
// (blended with the target first under a blend mode other than Normal) weighs l and the target
// 256 - l (exchanged by invert).
void ApplyMask(const QImage& object, const QImage& mask, QImage& target, int a, bool invert, QRect dirty,
               int mode = kBlendNormal);

// Composes an object drawn on a clear picture (premultiplied, alpha 0 where it drew nothing) into
// target, which may itself be clear in places: the object weighs a (0 to 256), times each
// pixel's mask value when a mask is given. Under a blend mode the object's colour mixes with the
// blended one as much as the target covers ((1 - ab) s + ab B(b, s)), so over a clear pixel it
// keeps its own colour; the result goes over the target. A target without alpha is opaque.
void ComposeClearObject(const QImage& object, const QImage* mask, QImage& target, int a, int mode);

// Whether the form's /Group is a knockout group (/K true).
bool IsKnockoutGroup(DocumentState& doc, const TBild& form);
// Whether the form's /Group is an isolated group (/I true).
bool IsIsolatedGroup(DocumentState& doc, const TBild& form);

// Whether a record of list is painted with a blend mode other than Normal.
bool ListBlends(DocumentState& doc, const TDynaArray<ttext>& list);

// Paints a group's list onto a clear picture over the pixels deviceBox covers (within the clip)
// and composes it into c's bitmap at the painter's opacity: its objects blend with each other
// only, not with what lies under the group. A knockout group's objects each meet the clear
// picture.
void PaintIsolatedGroup(ListContext& c, TDynaArray<ttext>& list, const QRectF& deviceBox, bool knockout);

// Draws t with draw(fill alpha, stroke alpha) directly or through the object bitmap, as its
// graphics state asks; inside a knockout group over the group's backdrop.
void PaintWithTransparency(ListContext& c, ttext& t, const std::function<void(ListContext&, int, int)>& draw);

}  // namespace halvora
