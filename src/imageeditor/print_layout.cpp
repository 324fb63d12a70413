/*
 * Works out where a picture lies on a printed page and on a small preview of it, and couples the
 * width and height percentages. Page and preview share one sizing helper, so they agree apart from
 * rounding. Nothing is kept between calls.
 */
#include "imageeditor/print_layout.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

int32_t RoundPercent(int32_t length, int32_t percent) {
    // Halves go to the even number in the default rounding mode: 50 percent of 25 is 12.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(length) * percent / 100.0));
}

// The picture's size d x c on a page of pw x ph (printer pixels or preview pixels).
void Size(int32_t pw, int32_t ph, int32_t picW, int32_t picH, const PrintChoice& c, int32_t& d, int32_t& e) {
    if (!c.fullPage) {
        d = RoundPercent(pw, c.widthPercent);
        e = RoundPercent(ph, c.heightPercent);
        return;
    }
    d = pw;
    e = ph;
    if (!c.keepAspect || picW <= 0 || picH <= 0) return;
    // The tighter side decides: a 400 x 300 picture on a 2000 x 3000 page needs only 1500 of
    // height, so the width stays 2000. The products are 64-bit because printer pixels could
    // overflow 32.
    if (static_cast<int64_t>(ph) < static_cast<int64_t>(pw) * picH / picW) {
        d = static_cast<int32_t>(static_cast<int64_t>(ph) * picW / picH);
    } else {
        e = static_cast<int32_t>(static_cast<int64_t>(pw) * picH / picW);
    }
}

}  // namespace

PrintRect PrintPlacement(int32_t PW, int32_t PH, int32_t picW, int32_t picH, const PrintChoice& c) {
    PrintRect r;
    Size(PW, PH, picW, picH, c, r.w, r.h);
    if (c.centred) {
        r.x = (PW - r.w) / 2;
        r.y = (PH - r.h) / 2;
    }
    return r;
}

PreviewPlacement PreviewOf(int32_t W, int32_t H, int32_t PW, int32_t PH, int32_t picW, int32_t picH,
                           const PrintChoice& c) {
    PreviewPlacement out;
    if (PW <= 0 || PH <= 0) return out;
    int32_t pw, ph;
    // The page's longer side fills the box: 3000 x 2000 in a 150 x 150 box becomes 150 x 100 at
    // (0, 25).
    if (PH < PW) {
        pw = W;
        ph = static_cast<int32_t>(static_cast<int64_t>(W) * PH / PW);
    } else {
        ph = H;
        pw = static_cast<int32_t>(static_cast<int64_t>(H) * PW / PH);
    }
    out.page = {(W - pw) / 2, (H - ph) / 2, pw, ph};
    PrintRect& p = out.picture;
    Size(pw, ph, picW, picH, c, p.w, p.h);
    p.x = out.page.x + (c.centred ? (pw - p.w) / 2 : 0);
    p.y = out.page.y + (c.centred ? (ph - p.h) / 2 : 0);
    return out;
}

int32_t CoupledHeight(int32_t widthPercent, int32_t PW, int32_t PH, int32_t picW, int32_t picH) {
    if (picW <= 0 || PH <= 0) return widthPercent;
    // The percentages refer to different page sides, hence PW / PH: for that picture and page,
    // width 50 gives 37.5 * 2000 / 3000 = 25.
    const double x = static_cast<double>(picH) * widthPercent / picW * PW / PH;
    return std::clamp(static_cast<int32_t>(std::trunc(x)), 1, 100);
}

int32_t CoupledWidth(int32_t heightPercent, int32_t PW, int32_t PH, int32_t picW, int32_t picH) {
    if (picH <= 0 || PW <= 0) return heightPercent;
    const double x = static_cast<double>(picW) * heightPercent / picH * PH / PW;
    return std::clamp(static_cast<int32_t>(std::trunc(x)), 1, 100);
}

}  // namespace halvora
