// Decoding a picture record: its fields go to the decoder and the results come back into the
// record, with the document's file, converters and texts as the decoding context.
#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/pdf_function.h"
#include "pdf/resources/picture_decoding.h"
#include "pdf/resources/picture_device_samples.h"
#include "pdf/resources/picture_opacity.h"
#include "pdf/resources/resource_entry_values.h"
#include "pdf/resources/xobject_directory.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace halvora {

namespace {

// Copies the fields the decoder reads and writes between a record and its decoding fields.
template <class From, class To>
void CopyDecodeFields(From& f, To& t) {
    t.obj = f.obj;
    t.pos2 = f.pos2;
    t.len = f.len;
    t.filter = f.filter;
    t.filters = f.filters;
    t.filterssetted = f.filterssetted;
    t.earlychange = f.earlychange;
    t.predictor = f.predictor;
    t.prebits = f.prebits;
    t.precolumns = f.precolumns;
    t.precolors = f.precolors;
    t.width = f.width;
    t.height = f.height;
    t.bpp = f.bpp;
    t.isimage = f.isimage;
    t.isform = f.isform;
    t.isgroupobject = f.isgroupobject;
    t.readcolorspace = f.readcolorspace;
    t.colorspacepos = f.colorspacepos;
    t.decodeinvert = f.decodeinvert;
    t.EncodedByteAlign = f.EncodedByteAlign;
    t.CCITTkparam = f.CCITTkparam;
    t.imagemask = f.imagemask;
    t.jbig2globalslensetted = f.jbig2globalslensetted;
    t.jbig2globalslen = f.jbig2globalslen;
    t.matrix = f.matrix;
    t.bbox = f.bbox;
    t.FarbMODE = f.FarbMODE;
    t.unknowncolorspace = f.unknowncolorspace;
    t.unknowncolorspacereported = f.unknowncolorspacereported;
    t.invertccitt = f.invertccitt;
    t.invertccittreadnew = f.invertccittreadnew;
    t.isalreadyreaded = f.isalreadyreaded;
    t.isnotfirstinterpet = f.isnotfirstinterpet;
    t.formlen = f.formlen;
    t.labcolor = f.labcolor;
    t.mina = f.mina;
    t.maxa = f.maxa;
    t.minb = f.minb;
    t.maxb = f.maxb;
    t.separationcolor = f.separationcolor;
    t.sepcol = f.sepcol;
    t.indexisseparationcolor = f.indexisseparationcolor;
    t.indexisseparationcolornrs = f.indexisseparationcolornrs;
    t.ikind = f.ikind;
    t.indexcount = f.indexcount;
    t.rpallen = f.rpallen;
    t.pallen = f.pallen;
    t.pallensetted = f.pallensetted;
    t.palfilters = f.palfilters;
    t.palfiltersetted = f.palfiltersetted;
}

// A tint transform read from the file, as the decoders call it.
class TintTransform : public PictureTintFunction {
public:
    explicit TintTransform(PFunc func) : func_(std::move(func)) {}
    int32_t Evaluate(int32_t inputs, const float (&in)[4], float (&out)[4]) const override {
        int32_t numout = 0;
        GetFunctionValue(func_.get(), inputs, in[0], in[1], in[2], in[3], numout, out[0], out[1], out[2], out[3]);
        return numout;
    }

private:
    PFunc func_;
};

PictureDecodeContext DecodeContext(DocumentState& doc) {
    PictureDecodeContext ctx;
    ctx.fb = &doc.fb;
    ctx.object_position = [&doc](int32_t obj, int32_t gen) { return ObjectPosition(doc, obj, gen); };
    ctx.read_function = [&doc](FileBuffer&) -> std::unique_ptr<PictureTintFunction> {
        return std::make_unique<TintTransform>(ReadAFunction(doc, false, 0, 0));
    };
    ctx.CMYKTORGB = doc.colour.CMYKTORGB;
    if (doc.colour.CMYKTORGB.IsColourManaged() && doc.colour.transforms) {
        const ColourTransforms* transforms = doc.colour.transforms.get();
        ctx.cmyk_row_transform = [transforms](const uint8_t* cmyk, uint8_t* bgr, int32_t pixels) {
            transforms->CMYKRowToBGR(cmyk, bgr, pixels);
        };
    }
    ctx.progress = &doc.services().progress;
    ctx.text_not_supported = doc.translation.LanguageMessage(10);
    ctx.text_picture_not_loaded = doc.translation.LanguageMessage(20);
    ctx.text_palette_not_loaded = doc.translation.LanguageMessage(19);
    return ctx;
}

}  // namespace

void LoadOnePicture(DocumentState& doc, TBild& bild) {
    PictureDecodeFields f;
    CopyDecodeFields(bild, f);
    f.jbig2globalsbuf = bild.jbig2globalsbuf;
    f.di = std::move(bild.di);
    f.formpoi = std::move(bild.formpoi);
    f.rpal = std::move(bild.rpal);
    const int32_t saved = doc.fb.GetLexPos();
    PictureDecodeContext ctx = DecodeContext(doc);
    LoadOnePicture(f, ctx);
    doc.fb.SetLexPos(saved);
    CopyDecodeFields(f, bild);
    bild.di = std::move(f.di);
    bild.formpoi = std::move(f.formpoi);
    bild.rpal = std::move(f.rpal);
}

std::optional<DeviceSamples> ReadDeviceSamples(DocumentState& doc, const TBild& bild) {
    PictureDecodeFields f;
    CopyDecodeFields(bild, f);
    f.rpal = bild.rpal;
    PictureDecodeContext ctx = DecodeContext(doc);
    return ReadDeviceSamples(f, ctx);
}

int32_t DeviceSampleComponents(const TBild& bild) {
    PictureDecodeFields f;
    CopyDecodeFields(bild, f);
    f.rpal = bild.rpal;
    return DeviceSampleComponents(f);
}

namespace {

// /SMaskInData and /Matte of the picture's dictionary; 0 for a mode the reader does not use.
int32_t OwnOpacityMode(DocumentState& doc, const TBild& bild, std::vector<float>& matte) {
    int32_t mode = 0;
    for (const TDirEntry& e : ParseDictionaryEntriesAt(doc.parse, doc.fb, bild.pos)) {
        const std::vector<std::string>& t = e.tokens;
        if (t.size() == 2 && t[0] == "/SMaskInData" && !TokenToInt(t[1], mode)) mode = 0;
        if (t.size() >= 3 && t[0] == "/Matte" && t[1] == "[" && t.back() == "]") {
            matte.clear();
            for (size_t i = 2; i + 1 < t.size(); ++i) {
                float v = 0;
                if (!TokenToReal(t[i], v)) break;
                matte.push_back(v);
            }
        }
    }
    return mode == 1 || mode == 2 ? mode : 0;
}

bool MayHaveOwnOpacity(const TBild& bild) {
    return bild.isimage && !bild.isform && !bild.imagemask && bild.filter == kPicFilterJPX && !bild.smasksetted &&
           bild.pos > 0;
}

bool SamePixels(const dib& a, const dib& b) {
    if (a.poi == nullptr || b.poi == nullptr || DibWidth(a) != DibWidth(b) || DibHeight(a) != DibHeight(b) ||
        DibBitCount(a) != DibBitCount(b) || a.bytew != b.bytew)
        return false;
    const size_t row = (static_cast<size_t>(DibWidth(a)) * static_cast<size_t>(DibBitCount(a)) + 7) / 8;
    for (int32_t y = 0; y < DibHeight(a); ++y) {
        if (!std::equal(a.TopRow(y), a.TopRow(y) + row, b.TopRow(y))) return false;
    }
    return true;
}

}  // namespace

bool OwnOpacityPictureAsLoaded(DocumentState& doc, const TBild& bild) {
    if (!MayHaveOwnOpacity(bild) || bild.di.poi == nullptr) return false;
    std::vector<float> matte;
    const int32_t saved = doc.fb.GetLexPos();
    const bool asks = OwnOpacityMode(doc, bild, matte) != 0;
    doc.fb.SetLexPos(saved);
    if (!asks) return false;
    PictureDecodeFields f;
    CopyDecodeFields(bild, f);
    f.rpal = bild.rpal;
    PictureDecodeContext ctx = DecodeContext(doc);
    LoadOnePicture(f, ctx);
    doc.fb.SetLexPos(saved);
    return SamePixels(f.di, bild.di);
}

std::optional<PictureWithOpacity> ReadPictureWithOwnOpacity(DocumentState& doc, const TBild& bild) {
    if (!MayHaveOwnOpacity(bild)) return std::nullopt;
    PictureDecodeFields f;
    const int32_t saved = doc.fb.GetLexPos();
    f.smaskindata = OwnOpacityMode(doc, bild, f.matte);
    if (f.smaskindata == 0) {
        doc.fb.SetLexPos(saved);
        return std::nullopt;
    }
    CopyDecodeFields(bild, f);
    f.rpal = bild.rpal;
    PictureDecodeContext ctx = DecodeContext(doc);
    LoadOnePicture(f, ctx);
    doc.fb.SetLexPos(saved);
    if (f.di.poi == nullptr || f.alpha.empty()) return std::nullopt;
    return PictureWithOpacity{std::move(f.di), std::move(f.alpha)};
}

void LoadOnePicture(DocumentState& doc) {
    if (doc.pictures.abild) LoadOnePicture(doc, *doc.pictures.abild);
}

}  // namespace halvora
