// Pictures: inline ones from the PICF at the character's place in the "Data" stream and the
// OfficeArt records after it; floating ones from the shapes the text anchors, whose pictures are
// entries of the drawings' picture store. The JPEG, PNG and metafile blips are decoded in memory.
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
constexpr uint16_t kBlipFirst = 0xF018, kBlipLast = 0xF117;
constexpr uint16_t kShape = 0xF00A, kProperties = 0xF00B, kSecondaryProperties = 0xF121, kTertiaryProperties = 0xF122;
// The fixed part of a picture store entry (FBSE), before its name and blip.
constexpr size_t kBseFixed = 36;
// More shapes than this in one document are not read.
constexpr size_t kMaxShapes = 65535;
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

// The picture of the blip record at `at` in `in`: JPEG, PNG or a WMF metafile; none for other
// kinds. Throws EDecompressionError when a metafile does not inflate.
std::optional<dib> DecodeBlip(Input in, size_t at, PixelSize onPage) {
    RecordHeader h;
    if (!ReadOfficeArtHeader(in, at, h)) return std::nullopt;
    const std::optional<Input> record = Slice(in, at + 8, h.length);
    if (!record) return std::nullopt;
    if (h.type == kJpeg || h.type == kPng) return BitmapBlip(*record, h);
    if (h.type == kWmf && (h.instance & ~1u) == 0x216) return MetafileBlip(*record, h, onPage);
    return std::nullopt;
}

bool ValidShapeRecord(Input in, size_t at, RecordHeader& h) {
    return ReadOfficeArtHeader(in, at, h) && h.type >= 0xF000 && h.type <= 0xF122 &&
           (h.version == 0x0F || h.length <= in.size() - at - 8) && at + 8 <= in.size();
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
    bool otherKind = false;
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
        if (!Slice(*art, p + 8, h.length)) return;
        std::optional<dib> picture;
        try {
            picture = DecodeBlip(*art, p, onPage);
        } catch (const EDecompressionError&) {
            return;  // this picture is skipped; the text goes on
        }
        if (picture) {
            if (picture->poi) AddPictureChar(std::move(*picture), wmm, hmm);
            return;
        }
        // A blip of a kind not decoded (EMF, PICT, DIB, TIFF).
        if (h.type >= kBlipFirst && h.type <= kBlipLast) otherKind = true;
        p += 8 + static_cast<size_t>(h.length);
    }
    if (otherKind) NotRead(Unread::PictureKinds);
}

void Reader::ReadShapes() {
    const Input table(*table_);
    // The anchors: n + 1 CPs, then n FSPA records of 26 bytes (spid, left, top, right, bottom, ...).
    // The header stories count their CPs from their own start, which follows the main text and
    // the footnotes.
    const int64_t headerBase = int64_t{fib.ccpText} + fib.ccpFtn;
    const std::array<std::pair<std::optional<Input>, int64_t>, 2> plcs{
        std::pair{Slice(table, fib.fcPlcSpaMom, fib.lcbPlcSpaMom), int64_t{0}},
        std::pair{Slice(table, fib.fcPlcSpaHdr, fib.lcbPlcSpaHdr), headerBase}};
    for (const auto& [plc, base] : plcs) {
        if (!plc || plc->size() < 4 + 30) continue;
        const size_t n = std::min((plc->size() - 4) / 30, kMaxShapes);
        for (size_t i = 0; i < n && anchors_.size() < kMaxShapes; ++i) {
            uint32_t cp = 0, spid = 0, left = 0, top = 0, right = 0, bottom = 0;
            uint16_t flags = 0;
            const size_t at = 4 * (n + 1) + 26 * i;
            if (!Get32(*plc, 4 * i, cp) || !Get32(*plc, at, spid) || !Get32(*plc, at + 4, left) || !Get32(*plc, at + 8, top) ||
                !Get32(*plc, at + 12, right) || !Get32(*plc, at + 16, bottom) || !Get16(*plc, at + 20, flags))
                break;
            const int64_t w = int64_t{static_cast<int32_t>(right)} - static_cast<int32_t>(left);
            const int64_t hgt = int64_t{static_cast<int32_t>(bottom)} - static_cast<int32_t>(top);
            const int64_t anchorCp = base + static_cast<int32_t>(cp);
            if (static_cast<int32_t>(cp) < 0 || anchorCp > INT32_MAX || w <= 0 || hgt <= 0 || w > 0x7FFF * 20 || hgt > 0x7FFF * 20)
                continue;
            const auto l = static_cast<int32_t>(left), t = static_cast<int32_t>(top);
            if (l < -0x7FFF * 20 || l > 0x7FFF * 20 || t < -0x7FFF * 20 || t > 0x7FFF * 20) continue;
            anchors_.push_back({static_cast<int32_t>(anchorCp), spid, l, t, static_cast<int32_t>(w), static_cast<int32_t>(hgt), flags});
        }
    }
    if (anchors_.empty()) return;
    std::sort(anchors_.begin(), anchors_.end(), [](const Anchor& a, const Anchor& b) { return a.cp < b.cp; });
    // The drawings: the picture store's entries, and each shape's id with the picture its
    // properties name (pib). Between the drawing group and each drawing stands one byte (the
    // drawing's story), which is stepped over.
    const std::optional<Input> art = Slice(table, fib.fcDggInfo, fib.lcbDggInfo);
    if (!art) return;
    size_t p = 0;
    uint32_t spid = 0;
    RecordHeader h;
    while (p < art->size() && shapePictures_.size() < kMaxShapes && bstore_.size() < kMaxShapes && shapePlaces_.size() < kMaxShapes) {
        if (!ValidShapeRecord(*art, p, h)) {
            if (!ValidShapeRecord(*art, p + 1, h)) break;
            ++p;
        }
        if (h.version == 0x0F) {
            p += 8;  // a container: its records follow
            continue;
        }
        const Input body = art->subspan(p + 8, h.length);
        if (h.type == kBse) {
            bstore_.push_back(body);
        } else if (h.type == kShape) {
            Get32(body, 0, spid);
        } else if (h.type == kProperties || h.type == kSecondaryProperties || h.type == kTertiaryProperties) {
            for (size_t i = 0; i < h.instance; ++i) {
                uint16_t id = 0;
                uint32_t value = 0;
                if (!Get16(body, 6 * i, id) || !Get32(body, 6 * i + 2, value)) break;
                if ((id & 0x3FFF) == 0x0104) shapePictures_.emplace_back(spid, value);
                // What the shape's position counts from, horizontally and vertically; where set,
                // it stands for the anchor's own bits.
                if ((id & 0x3FFF) == 0x0390 || (id & 0x3FFF) == 0x0392) {
                    if (shapePlaces_.empty() || shapePlaces_.back().spid != spid) shapePlaces_.push_back({spid});
                    ((id & 0x3FFF) == 0x0390 ? shapePlaces_.back().relh : shapePlaces_.back().relv) = static_cast<int32_t>(value);
                }
            }
        }
        p += 8 + static_cast<size_t>(h.length);
    }
}

void Reader::ReadFloatingPicture(int32_t cp) {
    const auto anchor = std::lower_bound(anchors_.begin(), anchors_.end(), cp,
                                         [](const Anchor& a, int32_t c) { return a.cp < c; });
    if (anchor == anchors_.end() || anchor->cp != cp) return;
    const auto shape = std::find_if(shapePictures_.begin(), shapePictures_.end(),
                                    [&](const auto& s) { return s.first == anchor->spid; });
    if (shape == shapePictures_.end() || shape->second == 0 || shape->second > bstore_.size()) {
        NotRead(Unread::Shapes);
        return;
    }
    const Input bse = bstore_[shape->second - 1];
    uint32_t size = 0, delay = 0;
    if (!Get32(bse, 20, size) || !Get32(bse, 28, delay) || bse.size() < kBseFixed) return;
    const size_t named = kBseFixed + bse[33];
    // The blip follows the entry, or stands at foDelay in the WordDocument stream.
    Input blip;
    size_t at = 0;
    if (bse.size() > named + 8) {
        blip = bse;
        at = named;
    } else {
        const std::optional<Input> delayed = Slice(Input(*word_), delay, size);
        if (!delayed) return;
        blip = *delayed;
    }
    const double wmm = TwipsToMm(anchor->width), hmm = TwipsToMm(anchor->height);
    const PixelSize onPage{PixelsAt(wmm, doc_.printerdpi), PixelsAt(hmm, doc_.printerdpi)};
    std::optional<dib> picture;
    try {
        picture = DecodeBlip(blip, at, onPage);
    } catch (const EDecompressionError&) {
        return;
    }
    if (!picture) {
        NotRead(Unread::PictureKinds);
        return;
    }
    if (!picture->poi) return;
    // A picture of the body text outside tables stands at its place: on the page (from the
    // page's or the margin's top), or beside its paragraph, moving with it (Anker), where the text
    // can flow around it. One in a header, a footer or a table cell stands at its anchor in the
    // text.
    Anchor placed = *anchor;
    const auto place = std::find_if(shapePlaces_.begin(), shapePlaces_.end(), [&](const ShapePlace& s) { return s.spid == anchor->spid; });
    if (place != shapePlaces_.end()) {
        // Margin 0, page 1, and text (column or paragraph) for the rest: the anchor's values.
        const auto origin = [](int32_t rel) { return static_cast<uint16_t>(rel == 0 || rel == 1 ? rel : 2); };
        if (place->relh >= 0) placed.flags = static_cast<uint16_t>((placed.flags & ~0x06u) | origin(place->relh) << 1);
        if (place->relv >= 0) placed.flags = static_cast<uint16_t>((placed.flags & ~0x18u) | origin(place->relv) << 3);
    }
    const int by = placed.flags >> 3 & 3;
    if (doc_.cfeld == 0 && !pap.fInTable && (by != 2 || FlowsBesideFrame(placed))) {
        AddPictureFrame(std::move(*picture), placed);
        return;
    }
    AddPictureChar(std::move(*picture), wmm, hmm);
    NotRead(Unread::FloatingPlace);
}

void Reader::AddPictureFrame(dib picture, const Anchor& anchor) {
    if (doc_.Bilder.size() >= 65535) return;
    TEinezeile& line = CurrentLine();
    if (line.Anker == 0) line.Anker = nextAnchor_++;
    const int32_t id = line.Anker;
    const int32_t font = FontIndex();
    doc_.Bilder.push_back(std::move(picture));
    Teinzeichen ch;
    ch.typ = kCharPicture;
    ch.c = u' ';
    ch.bildindex = static_cast<uint16_t>(doc_.Bilder.size() - 1);
    ch.font = font;
    const double wmm = TwipsToMm(anchor.width), hmm = TwipsToMm(anchor.height);
    ch.w = wmm, ch.h = hmm;
    const TFeld& body = doc_.felder[0];
    TFeld frame;
    frame.feldtyp = kPictureFrame;
    frame.rightfromright = frame.bottomfrombottom = frame.topfrombottom = 0;
    frame.randlinks = frame.randoben = frame.randrechts = frame.randunten = 0;
    frame.proportional = 0;  // the document's box, as the document draws it
    frame.verankert = 1;
    frame.ankerid = id;
    const int bx = anchor.flags >> 1 & 3, by = anchor.flags >> 3 & 3, wr = anchor.flags >> 5 & 15;
    // Horizontally from the page, or from the margin or column (the anchor line's reference
    // point is its text column's area edge, the margin lies inside); vertically from the page,
    // from the margin, or from the paragraph (its first line).
    frame.pagex = bx == 1 ? 1 : 0;
    frame.pagey = by == 0 || by == 1 ? 1 : 0;
    frame.offsetx = TwipsToMm(anchor.left) + (bx == 1 ? 0 : body.randlinks);
    frame.offsety = TwipsToMm(anchor.top) + (by == 0 ? body.boxtop + body.randoben : 0);
    // No wrapping puts the picture in front of or behind the text; every other kind keeps the
    // text beside it, which is what the model's text flow does.
    frame.umfliessen = wr == 3 ? 0 : 1;
    // The format's distances of text from a shape where the shape sets none: an eighth of an
    // inch to the sides, none above and below.
    frame.abstandx = kMmPerInch / 8;
    frame.abstandy = 0;
    if (wr == 1) NotRead(Unread::WrapAboveBelow);
    frame.boxleft = (frame.pagex ? 0 : body.boxleft) + frame.offsetx;
    frame.boxtop = (frame.pagey ? 0 : body.boxtop + body.randoben) + frame.offsety;
    frame.boxright = frame.boxleft + wmm;
    frame.boxbottom = frame.boxtop + hmm;
    frame.zeilen.push_back(TEinezeile{});
    frame.zeilen[0].zeichen.push_back(std::move(ch));
    doc_.felder.push_back(std::move(frame));
}

bool Reader::FlowsBesideFrame(const Anchor& anchor) const {
    const int bx = anchor.flags >> 1 & 3, wr = anchor.flags >> 5 & 15, sides = anchor.flags >> 9 & 15;
    if (wr == 3) return true;  // in front of or behind the text: nothing flows
    // The text flow keeps text on both sides of a frame, so a picture that keeps text above and
    // below it, or on one side only, stays at its anchor; and where less than an inch would stay
    // beside the picture, the flow would put a character or two on each line beside it.
    if (wr == 1 || sides != 0) return false;
    const TFeld& body = doc_.felder[0];
    const double column = doc_.pagewidthmm - body.randlinks - body.randrechts;
    const double left = TwipsToMm(anchor.left) - (bx == 1 ? body.randlinks : 0);
    const double right = column - left - TwipsToMm(anchor.width);
    return std::max(left, right) - kMmPerInch / 8 >= kMmPerInch;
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
