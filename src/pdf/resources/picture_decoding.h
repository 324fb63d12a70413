// Decoding one picture or form XObject stream when it is first needed: the filters, the image
// decoders (all in memory: JPEG, JPEG 2000, JBIG2, CCITT, Flate, LZW, raw samples) and the
// colour corrections of Separation, DeviceN, Indexed, Lab and CMYK pictures.
#pragma once

#include "model/page_object.h"
#include "model/file_buffer.h"
#include "pdf/resources/colour_conversion_seam.h"
#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class Progress;

// Image filter codes of a picture record (`filter`).
inline constexpr int32_t kImageFilterNone = 0;
inline constexpr int32_t kImageFilterDCT = 1;
inline constexpr int32_t kImageFilterFlate = 2;
inline constexpr int32_t kImageFilterCCITT = 3;
inline constexpr int32_t kImageFilterLZW = 4;
inline constexpr int32_t kImageFilterRunLength = 5;
inline constexpr int32_t kImageFilterJPX = 6;
inline constexpr int32_t kImageFilterJBIG2 = 7;

// A tint transform as the decoders use it: GetFunctionValue for up to four inputs.
class PictureTintFunction {
public:
    virtual ~PictureTintFunction() = default;
    // Writes up to four outputs and returns their count (0 when the function gives nothing).
    virtual int32_t Evaluate(int32_t inputs, const float (&in)[4], float (&out)[4]) const = 0;
};

// What a decoding needs of the document: the file and its lexer, object look-up, the function
// reader, the colour converters, the status list and its texts.
struct PictureDecodeContext {
    FileBuffer* fb = nullptr;
    // findobjstart: the position just behind "obj" of the object, or nothing.
    std::function<std::optional<int32_t>(int32_t obj, int32_t gen)> object_position;
    // ReadAFunction at the lexer position; null or a null result: no tint function.
    std::function<std::unique_ptr<PictureTintFunction>(FileBuffer&)> read_function;
    TCMYKTORGB CMYKTORGB = PlainCMYKToRGB;
    // The colour-managed CMYK-to-RGB transform for JPEG 2000 rows (C, M, Y, K in; B, G, R out);
    // null: CMYKTORGB per pixel.
    std::function<void(const uint8_t* cmyk, uint8_t* bgr, int32_t pixels)> cmyk_row_transform;
    Progress* progress = nullptr;
    // false: JBIG2 pictures go to our own decoder only, even where it reports damage.
    bool use_jbig2dec = true;
    std::u16string text_not_supported = u"This compression is not supported: ";        // message 10
    std::u16string text_picture_not_loaded = u"Therefore the picture can not be loaded!";  // message 20
    std::u16string text_palette_not_loaded = u"Therefore the color palette can not be loaded!";  // message 19
    // As the program sets the picture library up at start-up: CMYK JPEG 2000 pictures come
    // back as CMYK, so that they go through the colour-managed transform.
    DibSettings dib_settings = [] {
        DibSettings s;
        s.SetJPEG2000GetBackCMYK();
        return s;
    }();
};

// The fields of a picture record (TBild) that a decoding reads and writes, under its names.
struct PictureDecodeFields {
    // read
    int32_t obj = 0;  // the picture's object number, for messages
    int32_t pos2 = 0;
    int32_t len = 0;
    int32_t filter = kImageFilterNone;
    std::vector<std::string> filters;
    bool filterssetted = false;
    int32_t earlychange = 1;
    int32_t predictor = 0;
    int32_t prebits = 8;
    int32_t precolumns = 1;
    int32_t precolors = 1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 0;
    bool isimage = false;
    bool isform = false;
    bool isgroupobject = false;
    bool readcolorspace = false;
    int32_t colorspacepos = 0;
    bool decodeinvert = false;
    bool EncodedByteAlign = false;
    int32_t CCITTkparam = 0;
    bool imagemask = false;
    bool jbig2globalslensetted = false;
    std::vector<uint8_t> jbig2globalsbuf;
    int32_t jbig2globalslen = 0;
    TMatrixx matrix = kIdentityMatrix;
    TBox bbox{};
    // JPEG 2000 only: how the picture's own opacity counts (/SMaskInData): 0 not at all, 1 as
    // its opacity, 2 as its opacity with the colours preblended with matte (the /Matte colour,
    // black without one). With 1 or 2 the colours come back unblended and the opacity in alpha.
    int32_t smaskindata = 0;
    std::vector<float> matte;
    // read and written
    int32_t FarbMODE = 0;
    std::string unknowncolorspace;  // a colour space name no reader knows: nothing is decoded
    bool unknowncolorspacereported = false;
    bool invertccitt = false;
    bool invertccittreadnew = false;
    bool isalreadyreaded = false;
    bool isnotfirstinterpet = false;
    // written
    dib di;
    std::vector<uint8_t> alpha;  // see smaskindata: one byte a pixel, rows top-down
    std::vector<uint8_t> formpoi;
    int32_t formlen = 0;
    bool labcolor = false;
    int32_t mina = -128, maxa = 127, minb = -128, maxb = 127;
    bool separationcolor = false;
    uint32_t sepcol = 0;
    bool indexisseparationcolor = false;
    int32_t indexisseparationcolornrs = 0;
    int32_t ikind = 0;
    int32_t indexcount = 0;
    std::vector<uint8_t> rpal;
    int32_t rpallen = 0;
    int32_t pallen = 0;
    bool pallensetted = false;
    std::vector<std::string> palfilters;
    bool palfiltersetted = false;
};

// The components of a picture colour space named by one name: the device and calibrated names
// and the short forms /G, /RGB and /CMYK; 0 for any other name.
int32_t NamedPictureSpaceComponents(std::string_view name);

// Decodes the record's stream: an image into di, a form into formpoi/formlen. di stays empty
// when the picture cannot be decoded; callers test di.poi.
void LoadOnePicture(PictureDecodeFields& abild, PictureDecodeContext& ctx);

// The image decoders on bytes that already passed every filter but the image filter; each
// fills abild.di (empty on failure) and clears invertccitt where the decoding ends so.
// Inline images use them with a record filled from the image's own dictionary.
void LoadDCTPicture(PictureDecodeFields& abild, std::vector<uint8_t>& sbuf, const PictureTintFunction* func,
                    PictureDecodeContext& ctx);
void LoadJPXPicture(PictureDecodeFields& abild, std::vector<uint8_t>& sbuf, PictureDecodeContext& ctx);
void LoadJBIG2Picture(PictureDecodeFields& abild, std::vector<uint8_t>& sbuf, PictureDecodeContext& ctx);
void LoadCCITTPicture(PictureDecodeFields& abild, std::vector<uint8_t>& sbuf);

}  // namespace halvora
