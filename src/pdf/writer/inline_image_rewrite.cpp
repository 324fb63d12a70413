// WriteInlineImageNew: the three forms of the new inline image, and the splice.
#include "pdf/writer/inline_image_rewrite.h"

#include "pdf/content/content_splice.h"
#include "model/document_state.h"
#include "pdf/file/bilevel/fax_group4_encoder.h"
#include "pdf/writer/bilevel_picture_writer.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/picture_xobject_writer.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_invert.h"
#include "platform/dib/dib_library.h"
#include "pdf/content/inline_picture.h"

namespace halvora {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Reads the size at the moment of the call, so it has to come after any step that replaces the
// picture.
std::string Size(const dib& di) { return "BI /W " + std::to_string(DibWidth(di)) + " /H " + std::to_string(DibHeight(di)); }

}  // namespace

std::string InlineImageText(const dib& source, bool imagemask, bool inverted) {
    // Inverting and changing the depth alter the picture in place, so they work on a copy.
    dib di = MakeDIBCopy(source);
    // A picture the page shows inverted (/Decode [1 0]) is written as shown; a stencil keeps
    // the flag, which tells its painted bits.
    if (inverted && !imagemask) DibInvert(di);
    // A picture without data counts as 0 bits and takes the last branch.
    const int32_t bits = di.poi ? DibBitCount(di) : 0;
    std::string text;
    if (bits == 1) {
        const BilevelBitmap black = BlackPixelsOf(di, imagemask, imagemask && inverted);
        const std::vector<uint8_t> coded = EncodeFaxGroup4(black);
        const std::string w = std::to_string(black.width), h = std::to_string(black.height);
        text = Size(di) + (imagemask ? " /IM true" : " /CS /G") + " /BPC 1 /F /CCF /DP<</K -1 /Columns " + w + " /Rows " +
               h + ">> ID ";
        text.append(reinterpret_cast<const char*>(coded.data()), coded.size());
    } else if (bits >= 2 && bits <= 8) {
        // Depths of 2 to 8 bits all become one byte per pixel, so a row below is exactly the width
        // in bytes, without the padding of DIB rows.
        DepthUpTo(di, 8);
        std::string rows;
        for (int32_t y = 0; y < DibHeight(di); ++y)
            rows.append(reinterpret_cast<const char*>(di.TopRow(y)), static_cast<size_t>(DibWidth(di)));
        std::string palette;
        for (const RGBQUAD& q : di.pmi->bmiColors)
            for (const uint8_t v : {q.rgbRed, q.rgbGreen, q.rgbBlue}) palette += kHex[v >> 4], palette += kHex[v & 15];
        // 255 is the highest palette index, which calls for 256 colours of six hex digits each, in
        // the order red, green, blue.
        text = Size(di) + " /CS [/I /RGB 255 <" + palette + ">] /BPC 8 /F [/Fl]ID " + ZlibCompress(rows);
    } else {
        DepthUpTo(di, 24);
        // If no 24-bit picture came out of the conversion, a 10 by 10 one takes its place, and
        // Size then reports those dimensions.
        if (DibBitCount(di) != 24) {
            newdib(di, 10, 10, 24);
        }
        text = Size(di) + " /CS /RGB /BPC 8 /F [/Fl]ID " + ZlibCompress(di.poi ? RgbRows(di) : std::string());
    }
    // The space before EI separates the operator from the image data, the one after it from the
    // next operator.
    return text + " EI ";
}

// Returns false before touching the page when t is no inline picture, its picture is not
// available, or its page or stream positions are out of range.
bool WriteInlineImageNew(DocumentState& doc, const ttext& t) {
    if (t.objtyp != kObjPicture || t.bildnr != -1) return false;
    const std::shared_ptr<const dib> picture = InlinePictureOf(doc, t);
    if (!picture) return false;
    if (t.page < 1 || static_cast<uint32_t>(t.page) > doc.pages.count) return false;
    TPageRec& page = doc.pages[static_cast<uint32_t>(t.page - 1)];
    const std::span<const uint8_t> content = PageContent(page);
    // streamend is the byte after "EI".
    if (t.streampos < 0 || t.streamend <= t.streampos || static_cast<size_t>(t.streamend) > content.size()) return false;
    // streamend is exclusive and the replacement takes the last byte: an image in bytes 100 to 149
    // has streamend 150 and passes 100 and 149.
    StoreContent(page, WithReplacements(content, {{t.streampos, t.streamend - 1, InlineImageText(*picture, t.imask, t.inverted)}}));
    return true;
}

}  // namespace halvora
