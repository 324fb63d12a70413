// Where "Print..." puts the picture on the printer's page and on the dialog's preview, and how
// the two percentage fields follow each other while the aspect ratio is kept.
#pragma once

#include <cstdint>

namespace halvora {

struct PrintChoice {
    bool fullPage = true;      // "Use full page", else "User-defined"
    bool keepAspect = true;    // "Maintain aspect ratio"
    bool centred = true;       // "Centered output"
    int32_t widthPercent = 50, heightPercent = 50;  // 1..100
};

struct PrintRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PrintRect&, const PrintRect&) = default;
};

// The picture (picW x picH) on a printable page of PW x PH printer pixels.
PrintRect PrintPlacement(int32_t PW, int32_t PH, int32_t picW, int32_t picH, const PrintChoice& c);

// The preview in a W x H box: the page's outline and the picture on it.
struct PreviewPlacement {
    PrintRect page, picture;
};
PreviewPlacement PreviewOf(int32_t W, int32_t H, int32_t PW, int32_t PH, int32_t picW, int32_t picH,
                           const PrintChoice& c);

// The height percentage that keeps the picture's proportions for a width percentage, and the
// reverse, each held to 1..100.
int32_t CoupledHeight(int32_t widthPercent, int32_t PW, int32_t PH, int32_t picW, int32_t picH);
int32_t CoupledWidth(int32_t heightPercent, int32_t PW, int32_t PH, int32_t picW, int32_t picH);

}  // namespace halvora
