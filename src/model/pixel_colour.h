// The pixel colour converters: CMYK to RGB and back, through Little CMS with the CMYK profile
// of the program folder when it can be used, else by the plain formulas; and L*a*b* to RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace halvora {

using CMYKToRGBFunction = void (*)(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);
using RGBToCMYKFunction = void (*)(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k);

// R = 255 - C - K, or 0 when C + K > 254; likewise G from M and B from Y.
void PlainCMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b);
// C, M, Y = 255 - R, G, B; K the smallest of them, taken out of each.
void PlainRGBToCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k);
// CIE L*a*b* (D65 white, linear sRGB matrix, no gamma) to 8-bit RGB, each clamped to 0..255.
void LabToRGB(int32_t L, int32_t a, int32_t b, uint8_t& R, uint8_t& G, uint8_t& B);

// The file name of the CMYK profile in the program folder.
inline constexpr char kCMYKProfileName[] = "WebCoatedSWOP2006Grade3.icc";

// The Little CMS profiles and transforms between the CMYK profile and sRGB (hSrc, hDest,
// CMYK2RGBxform, RGB2CMYKxform); released with the object.
class ColourTransforms {
public:
    // Opens the profile and makes whichever transforms it can; see HasCMYKToRGB/HasRGBToCMYK.
    explicit ColourTransforms(const std::filesystem::path& profile);
    ~ColourTransforms();
    ColourTransforms(const ColourTransforms&) = delete;
    ColourTransforms& operator=(const ColourTransforms&) = delete;

    bool HasCMYKToRGB() const { return CMYK2RGBxform != nullptr; }
    bool HasRGBToCMYK() const { return RGB2CMYKxform != nullptr; }
    void CMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b) const;
    void RGBToCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k) const;
    // A row of pixels: C, M, Y, K bytes in, B, G, R bytes out (a 24-bit bitmap row).
    void CMYKRowToBGR(const uint8_t* cmyk, uint8_t* bgr, int32_t pixels) const;

private:
    void* context_ = nullptr;  // Little CMS context with a silent error handler
    void* hSrc = nullptr;
    void* hDest = nullptr;
    void* CMYK2RGBxform = nullptr;
    void* RGB2CMYKxform = nullptr;
};

// A CMYK-to-RGB converter: a plain function, or the colour-managed transform it points to.
// Called once per pixel; copying it is cheap. The transforms must outlive it.
class TCMYKTORGB {
public:
    TCMYKTORGB(CMYKToRGBFunction plain = PlainCMYKToRGB) : plain_(plain) {}  // NOLINT: converts
    explicit TCMYKTORGB(const ColourTransforms* lcms) : lcms_(lcms) {}
    void operator()(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b) const {
        if (lcms_) {
            lcms_->CMYKToRGB(c, m, y, k, r, g, b);
        } else {
            plain_(c, m, y, k, r, g, b);
        }
    }
    bool IsColourManaged() const { return lcms_ != nullptr; }

private:
    CMYKToRGBFunction plain_ = PlainCMYKToRGB;
    const ColourTransforms* lcms_ = nullptr;
};

// The RGB-to-CMYK converter, the same way.
class TRGBTOCMYK {
public:
    TRGBTOCMYK(RGBToCMYKFunction plain = PlainRGBToCMYK) : plain_(plain) {}  // NOLINT: converts
    explicit TRGBTOCMYK(const ColourTransforms* lcms) : lcms_(lcms) {}
    void operator()(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k) const {
        if (lcms_) {
            lcms_->RGBToCMYK(r, g, b, c, m, y, k);
        } else {
            plain_(r, g, b, c, m, y, k);
        }
    }
    bool IsColourManaged() const { return lcms_ != nullptr; }

private:
    RGBToCMYKFunction plain_ = PlainRGBToCMYK;
    const ColourTransforms* lcms_ = nullptr;
};

// The converters of the program, chosen once at start-up.
struct PixelColourConverters {
    TCMYKTORGB CMYKTORGB;
    TRGBTOCMYK RGBTOCMYK;
    std::unique_ptr<ColourTransforms> transforms;
    bool uselcms = false;  // both transforms were made

    // Starts from the plain formulas and switches each converter whose transform could be made
    // from the profile in `progpath`. Returns uselcms. Nothing is reported when it fails.
    bool SetUp(const std::filesystem::path& progpath);
};

}  // namespace halvora
