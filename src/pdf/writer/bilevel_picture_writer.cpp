// G4 and JBIG2 image objects; the JBIG2 globals stream always follows under its reserved number.
#include "pdf/writer/bilevel_picture_writer.h"

#include "model/document_state.h"
#include "pdf/file/bilevel/fax_group4_encoder.h"
#include "pdf/file/bilevel/jbig2_encoder.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/picture_xobject_writer.h"
#include "pdf/writer/save_in_progress.h"
#include "platform/dib/dib_library.h"

namespace halvora {

namespace {

std::string_view Bytes(const std::vector<uint8_t>& v) { return {reinterpret_cast<const char*>(v.data()), v.size()}; }

// "/ImageMask true" for a stencil, else the grey space.
std::string SpaceEntry(const DocumentState& doc, bool imagemask) {
    if (imagemask) return " /ImageMask true";
    return doc.saveinputs.createpdfa ? " /ColorSpace " + std::string(kCalGraySpace) : std::string(" /ColorSpace /DeviceGray");
}

}  // namespace

BilevelBitmap BlackPixelsOf(const dib& di, bool imagemask, bool inverted) {
    if (di.poi == nullptr || DibBitCount(di) != 1) return {};
    const int32_t w = DibWidth(di), h = DibHeight(di);
    if (!BilevelSizeAllowed(w, h)) return {};
    const bool oneIsBlack = imagemask ? inverted : di.pmi->bmiColors[0].rgbRed != 0;
    BilevelBitmap b(w, h, 0);
    const size_t n = std::min(b.stride, static_cast<size_t>(di.bytew));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = di.TopRow(y);
        uint8_t* dst = b.Row(y);
        for (size_t i = 0; i < n; ++i) dst[i] = oneIsBlack ? src[i] : static_cast<uint8_t>(~src[i]);
    }
    b.ClearPadding();
    return b;
}

void WriteBilevelPictureObject(DocumentState& doc, SaveInProgress& save, TBild& b, bool jbig2, int32_t globals,
                               std::string_view extra) {
    BilevelBitmap black = BlackPixelsOf(b.di, b.imagemask, b.imagemask && b.invertccitt);
    if (black.width <= 0 || black.height <= 0) black = BilevelBitmap(1, 1, 0);
    const std::string w = std::to_string(black.width), h = std::to_string(black.height);
    const std::string space = SpaceEntry(doc, b.imagemask);
    if (!jbig2) {
        const std::vector<uint8_t> coded = EncodeFaxGroup4(black);
        WriteImageObject(save, black.width, black.height, 1,
                         "/Length " + std::to_string(coded.size()) + space +
                             " /Filter /CCITTFaxDecode /DecodeParms <</K -1 /Columns " + w + " /Rows " + h + ">>" +
                             std::string(extra),
                         Bytes(coded));
        return;
    }
    const Jbig2Encoded coded = EncodeJbig2Generic(black);
    WriteImageObject(save, black.width, black.height, 1,
                     "/Length " + std::to_string(coded.page.size()) + space +
                         " /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals " + std::to_string(globals) + " 0 R>>" +
                         std::string(extra),
                     Bytes(coded.page));
    save.OpenObjectAs(globals, 0);
    save.WritePDFLine("<<");
    save.WritePDFLine("/Length " + std::to_string(coded.globals.size()));
    save.WritePDFLine(">>");
    WriteStreamBody(save, Bytes(coded.globals));
}

}  // namespace halvora
