// The plain and colour-managed pixel converters and the L*a*b* conversion.
#include "model/pixel_colour.h"

#include "platform/little_cms.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace halvora {

namespace {

// The sum is taken in 32 bits so that heavy ink cannot wrap: 200 + 100 gives 300 and returns 0,
// where a bare cast of 255 - 300 would give 211.
uint8_t Subtractive(int32_t colourant, int32_t black) {
    const int32_t sum = colourant + black;
    return sum > 254 ? 0 : static_cast<uint8_t>(255 - sum);
}

// Truncates toward zero, so callers add 0.5 first to round. The range is checked before the cast,
// because converting an out-of-range float to a byte is undefined.
uint8_t ClampToByte(float v) {
    const float t = std::trunc(v);
    if (!(t >= 0)) return 0;  // also NaN
    if (t > 255) return 255;
    return static_cast<uint8_t>(t);
}

// Little CMS reports through a global handler by default; these contexts stay silent.
void SilentErrors(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

void PlainCMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = Subtractive(c, k);
    g = Subtractive(m, k);
    b = Subtractive(y, k);
}

void PlainRGBToCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k) {
    c = static_cast<uint8_t>(255 - r);
    m = static_cast<uint8_t>(255 - g);
    y = static_cast<uint8_t>(255 - b);
    // Must be taken before the subtractions below, which leave at least one of the three at 0. RGB
    // 200, 100, 50 gives 55, 155, 205, so k is 55 and the rest 0, 100, 150; PlainCMYKToRGB turns
    // that back into 200, 100, 50.
    k = std::min(c, std::min(m, y));
    c = static_cast<uint8_t>(c - k);
    m = static_cast<uint8_t>(m - k);
    y = static_cast<uint8_t>(y - k);
}

void LabToRGB(int32_t L, int32_t a, int32_t b, uint8_t& R, uint8_t& G, uint8_t& B) {
    constexpr float kEpsilon = 0.008856f;
    constexpr float kSixteenOver116 = 16.0f / 116.0f;
    float fy = (static_cast<float>(L) + 16.0f) / 116.0f;
    float Y = fy * fy * fy;
    // Near black the cube is replaced by a straight line, so that L = 0 gives exactly Y = 0
    // instead of about 0.0026.
    if (Y < kEpsilon) Y = static_cast<float>(L) / 903.3f;
    // fy is derived again from the final Y, since X and Z are computed as offsets from it.
    fy = Y <= kEpsilon ? 7.787f * Y + kSixteenOver116 : std::cbrt(Y);
    const float fx = static_cast<float>(a) / 500.0f + fy;
    float X = fx <= 0.206893f ? (fx - kSixteenOver116) / 7.787f : fx * fx * fx;
    const float fz = fy - static_cast<float>(b) / 200.0f;
    float Z = fz <= 0.206893f ? (fz - kSixteenOver116) / 7.787f : fz * fz * fz;
    // White point times 255, so the matrix yields byte-scaled values: L = 100 with a = b = 0 comes
    // out as 255 in each channel.
    X *= 242.36628f;
    Y *= 255.0f;
    Z *= 277.63227f;
    R = ClampToByte(3.240479f * X - 1.53715f * Y - 0.498535f * Z + 0.5f);
    G = ClampToByte(-0.969256f * X + 1.875992f * Y + 0.041556f * Z + 0.5f);
    B = ClampToByte(0.055648f * X - 0.204043f * Y + 1.057311f * Z + 0.5f);
}

// Each early return leaves the later handles null, which the Has... methods report as an absent
// transform.
ColourTransforms::ColourTransforms(const std::filesystem::path& profile) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(profile, error)) return;
    const LittleCmsFunctions& cms = LittleCms();
    if (!cms.complete) return;
    cmsContext context = cms.createContext(nullptr, nullptr);
    if (!context) return;
    // Stored before anything else is made, because the destructor releases nothing when context_
    // is null.
    context_ = context;
    cms.setLogErrorHandler(context, SilentErrors);
    hSrc = cms.openProfileFromFile(context, profile.c_str(), "r");
    // The transforms below read and write this profile as four-byte CMYK. A rejected profile stays
    // in hSrc for the destructor to close.
    if (!hSrc || cms.getColorSpace(hSrc) != cmsSigCmykData) return;
    hDest = cms.createSrgbProfileIn(context);
    if (!hDest) return;
    CMYK2RGBxform = cms.createTransform(context, hSrc, TYPE_CMYK_8, hDest, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    RGB2CMYKxform = cms.createTransform(context, hDest, TYPE_BGR_8, hSrc, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
}

// Anything made here was made through the loaded library.
ColourTransforms::~ColourTransforms() {
    // Without a context nothing was made, and the library need not be opened to free nothing.
    if (!context_) return;
    const LittleCmsFunctions& cms = LittleCms();
    // Released in reverse order of creation; the context goes last because the profiles and
    // transforms were made in it.
    if (CMYK2RGBxform) cms.deleteTransform(CMYK2RGBxform);
    if (RGB2CMYKxform) cms.deleteTransform(RGB2CMYKxform);
    if (hDest) cms.closeProfile(hDest);
    if (hSrc) cms.closeProfile(hSrc);
    cms.deleteContext(static_cast<cmsContext>(context_));
}

void ColourTransforms::CMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g,
                                 uint8_t& b) const {
    const uint8_t in[4] = {c, m, y, k};
    uint8_t out[3] = {0, 0, 0};
    // Needs a non-null transform, so HasCMYKToRGB must be checked beforehand. The output is in B,
    // G, R order, hence the swapped reads below.
    LittleCms().doTransform(CMYK2RGBxform, in, out, 1);
    b = out[0];
    g = out[1];
    r = out[2];
}

void ColourTransforms::RGBToCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y,
                                 uint8_t& k) const {
    const uint8_t in[3] = {b, g, r};
    uint8_t out[4] = {0, 0, 0, 0};
    LittleCms().doTransform(RGB2CMYKxform, in, out, 1);
    c = out[0];
    m = out[1];
    y = out[2];
    k = out[3];
}

void ColourTransforms::CMYKRowToBGR(const uint8_t* cmyk, uint8_t* bgr, int32_t pixels) const {
    // A negative count would become a huge unsigned one. Ten pixels read 40 bytes and write 30.
    if (pixels > 0) LittleCms().doTransform(CMYK2RGBxform, cmyk, bgr, static_cast<cmsUInt32Number>(pixels));
}

bool PixelColourConverters::SetUp(const std::filesystem::path& progpath) {
    // Both converters return to the plain formulas before transforms is replaced, as they may
    // still point to the old object, which that assignment destroys.
    CMYKTORGB = TCMYKTORGB(PlainCMYKToRGB);
    RGBTOCMYK = TRGBTOCMYK(PlainRGBToCMYK);
    uselcms = false;
    transforms = std::make_unique<ColourTransforms>(progpath / kCMYKProfileName);
    if (transforms->HasCMYKToRGB()) CMYKTORGB = TCMYKTORGB(transforms.get());
    if (transforms->HasRGBToCMYK()) RGBTOCMYK = TRGBTOCMYK(transforms.get());
    // False when just one transform exists, although that one converter is then still
    // colour-managed.
    uselcms = transforms->HasCMYKToRGB() && transforms->HasRGBToCMYK();
    return uselcms;
}

}  // namespace halvora
