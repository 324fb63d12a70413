// Inline pictures: the PICF at the character's place in the "Data" stream, the OfficeArt records
// after it, and the JPEG, PNG and metafile blips they hold, decoded in memory.
#include "tools/word/word_doc_reader.h"

#include "pdf/file/filters/inflate_buffer.h"
#include "platform/dib/dib_library.h"
#include "tools/word/word_metafile.h"
#include "tools/word/word_units.h"

#include <algorithm>
#include <cmath>

namespace halvora::word::doc {

namespace {

constexpr uint16_t kBse = 0xF007, kWmf = 0xF01B, kJpeg = 0xF01D, kPng = 0xF01E;
// Pictures whose inflated metafile would pass this are skipped.
constexpr size_t kMaxMetafile = size_t{64} << 20;

struct RecordHeader {
    uint16_t version = 0, instance = 0, type = 0;
    uint32_t length = 0;
};

bool ReadOfficeArtHeader(Input in, size_t at, RecordHeader& h) {
    uint16_t vi = 0;
    if (!Get16(in, at, vi) || !Get16(in, at + 2, h.type) || !Get32(in, at + 4, h.length)) return false;
    h.version = vi & 0x0F;
    h.instance = vi >> 4;
    return true;
}

// The picture of a JPEG or PNG blip's bytes.
dib BitmapBlip(Input record, const RecordHeader& h) {
    const size_t skip = (h.instance & 1 ? 32 : 16) + 1;  // one or two UIDs, then the tag byte
    dib picture;
    if (record.size() > skip) OpenDibFromMemory(picture, record.subspan(skip), kOpenByContent);
    return picture;
}

// The picture of a metafile blip: its deflated metafile played on a bitmap of `target` pixels, or
// of its bounds plus one pixel when that is smaller (see MetafilePixels). Throws
// EDecompressionError when the data does not inflate.
dib MetafileBlip(Input record, const RecordHeader& h, PixelSize target) {
    dib picture;
    const size_t at = h.instance & 1 ? 32 : 16;
    uint32_t cbSize = 0, cbSave = 0, left = 0, top = 0, right = 0, bottom = 0;
    if (!Get32(record, at, cbSize) || !Get32(record, at + 4, left) || !Get32(record, at + 8, top) ||
        !Get32(record, at + 12, right) || !Get32(record, at + 16, bottom) || !Get32(record, at + 28, cbSave) ||
        record.size() < at + 34)
        return picture;
    const uint8_t compression = record[at + 32], filter = record[at + 33];
    if (compression != 0 || filter != 0xFE) return picture;
    const std::optional<Input> packed = Slice(record, at + 34, cbSave);
    if (!packed || cbSize > kMaxMetafile) return picture;
    std::vector<uint8_t> metafile;
    // The data is a zlib stream; its two header bytes are skipped to inflate the raw deflate data.
    const Input in = packed->size() >= 2 && ((*packed)[0] << 8 | (*packed)[1]) % 31 == 0 && ((*packed)[0] & 0x0F) == 8
                         ? packed->subspan(2)
                         : *packed;
    InflateRawBuffer(in, cbSize, metafile, kMaxMetafile);
    const int64_t w = static_cast<int64_t>(static_cast<int32_t>(right)) - static_cast<int32_t>(left) + 1;
    const int64_t hgt = static_cast<int64_t>(static_cast<int32_t>(bottom)) - static_cast<int32_t>(top) + 1;
    const PixelSize size = MetafilePixels(w, hgt, target);
    if (size.width >= 1 && size.height >= 1) MetafileToDib(metafile, size.width, size.height, picture);
    return picture;
}

}  // namespace

PixelSize MetafilePixels(int64_t boundsWidth, int64_t boundsHeight, PixelSize target) {
    if (boundsWidth < 1 || boundsHeight < 1 || boundsWidth > INT32_MAX || boundsHeight > INT32_MAX) return {};
    const PixelSize bounds{static_cast<int32_t>(boundsWidth), static_cast<int32_t>(boundsHeight)};
    if (target.width < 1 || target.height < 1) return bounds;
    // Bounds may be in any unit (LibreOffice writes hundredths of a millimetre); the picture is
    // stretched to its box on the page anyway, so pixels beyond what the page shows only cost.
    return {std::min(bounds.width, target.width), std::min(bounds.height, target.height)};
}

int32_t PixelsAt(double mm, int32_t dpi) {
    const double px = std::ceil(mm / kMmPerInch * dpi - 1e-6);
    return px >= 1 ? static_cast<int32_t>(std::min(px, double{INT32_MAX})) : 1;
}

void Reader::ReadPicture() {
    if (chp.fcPic < 0) return;
    const Input data(*data_);
    const auto at = static_cast<size_t>(chp.fcPic);
    uint32_t lcb = 0;
    uint16_t cbHeader = 0, mm = 0, dxaGoal = 0, dyaGoal = 0, mx = 0, my = 0;
    if (!Get32(data, at, lcb) || !Get16(data, at + 4, cbHeader) || !Get16(data, at + 6, mm) || !Get16(data, at + 0x1C, dxaGoal) ||
        !Get16(data, at + 0x1E, dyaGoal) || !Get16(data, at + 0x20, mx) || !Get16(data, at + 0x22, my))
        return;
    if (mm != 100 || lcb <= cbHeader) return;
    // The size on the page: the picture's own size scaled by mx and my (thousandths; 0 is unset).
    // Word keeps dxaGoal when a picture is resized, so without the scale every resized picture
    // would come out at its original size.
    const double wmm = TwipsToMm(static_cast<int16_t>(dxaGoal)) * (mx ? mx / 1000.0 : 1.0);
    const double hmm = TwipsToMm(static_cast<int16_t>(dyaGoal)) * (my ? my / 1000.0 : 1.0);
    const PixelSize onPage = wmm > 0 && hmm > 0 ? PixelSize{PixelsAt(wmm, doc_.printerdpi), PixelsAt(hmm, doc_.printerdpi)} : PixelSize{};
    const std::optional<Input> art = Slice(data, at + cbHeader, lcb - cbHeader);
    if (!art) return;
    size_t p = 0;
    RecordHeader h;
    while (ReadOfficeArtHeader(*art, p, h)) {
        if (h.version == 0x0F) {
            p += 8;  // a container: its records follow
            continue;
        }
        if (h.type == kBse) {
            // The fixed part, the name, then the blip itself.
            const size_t cbName = p + 8 + 33 < art->size() ? (*art)[p + 8 + 33] : 0;
            p += 8 + 36 + cbName;
            continue;
        }
        const std::optional<Input> record = Slice(*art, p + 8, h.length);
        if (!record) return;
        if (h.type == kJpeg || h.type == kPng || (h.type == kWmf && (h.instance & ~1u) == 0x216)) {
            dib picture;
            try {
                picture = h.type == kWmf ? MetafileBlip(*record, h, onPage) : BitmapBlip(*record, h);
            } catch (const EDecompressionError&) {
                return;  // this picture is skipped; the text goes on
            }
            if (picture.poi) AddPictureChar(std::move(picture), wmm, hmm);
            return;
        }
        p += 8 + static_cast<size_t>(h.length);
    }
}

void Reader::AddPictureChar(dib picture, double wmm, double hmm) {
    if (doc_.Bilder.size() >= 65535) return;
    CurrentLine();
    doc_.Bilder.push_back(std::move(picture));
    Teinzeichen* ch = doc_.NewChar();
    if (!ch) {
        doc_.Bilder.pop_back();
        return;
    }
    ch->typ = kCharPicture;
    ch->bildindex = static_cast<uint16_t>(doc_.Bilder.size() - 1);
    ch->font = FontIndex();
    ch->w = std::max(0.1, wmm);
    ch->h = std::max(0.1, hmm);
    ++doc_.cchar;
}

}  // namespace halvora::word::doc
