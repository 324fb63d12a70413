// Point operations that recompute each colour from itself. True-colour pictures change their
// (selected) pixels; 4- and 8-bit pictures change their palette, whatever is selected; 1-bit
// pictures stay, except where an operation says otherwise. The caller pushes the undo level.
#pragma once

#include "imageeditor/image_frame.h"

namespace halvora {

void DibInvert(ImageFrame& f);  // 1-bit pictures: every row byte inverted
void Saettigung(ImageFrame& f, int32_t sat);
void HighMidShadow(ImageFrame& f, int32_t hi, int32_t mi, int32_t sa);
void RedGreenBlue(ImageFrame& f, int32_t red, int32_t green, int32_t blue);
void Colorize(ImageFrame& f, int32_t farbe, int32_t satt);
void Gamma(ImageFrame& f, double gam);
void DibGrayscale(ImageFrame& f);
void StretchHistogramm(ImageFrame& f);
void DibPoster(ImageFrame& f, int32_t faktor);
void DibSolar(ImageFrame& f, int32_t faktor);
void Helligkeit(ImageFrame& f, int32_t solarf);  // 1-bit pictures: both palette entries
void Kontrast(ImageFrame& f, int32_t solarf);    // 1-bit pictures: both palette entries

}  // namespace halvora
