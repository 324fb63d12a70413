// The probe's "pictures" section: one entry per picture record with the values read from its
// dictionary and a hash of its decoded pixels as 8-bit R, G, B rows from the top (no padding).
// Forms have no pixels; a picture that does not decode has a null hash.
#include "app/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "pdf/resources/picture_record.h"
#include "pdf/resources/xobject_directory.h"
#include "probe_sections.h"

#include <nettle/sha2.h>

#include <string>
#include <vector>

namespace probe {

namespace {

using halvora::dib;
using halvora::DocumentState;
using halvora::TBild;

std::string Hex(const uint8_t* digest, size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kHex[digest[i] >> 4];
        s += kHex[digest[i] & 15];
    }
    return s;
}

// The colour of pixel x of a top row; false for depths the hash does not know.
bool PixelRgb(const dib& d, const uint8_t* row, int32_t x, uint8_t rgb[3]) {
    const int32_t bits = halvora::DibBitCount(d);
    if (bits == 24 || bits == 32) {
        const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
        rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
        return true;
    }
    int32_t index = 0;
    if (bits == 8) {
        index = row[x];
    } else if (bits == 4) {
        index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
    } else if (bits == 1) {
        index = (row[x / 8] >> (7 - x % 8)) & 1;
    } else {
        return false;
    }
    const halvora::RGBQUAD& q = d.pmi->bmiColors[static_cast<size_t>(index)];
    rgb[0] = q.rgbRed, rgb[1] = q.rgbGreen, rgb[2] = q.rgbBlue;
    return true;
}

std::string RgbSha256(const dib& d) {
    if (!d.poi || !d.pmi) return "null";
    const int32_t w = halvora::DibWidth(d);
    const int32_t h = halvora::DibHeight(d);
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::vector<uint8_t> line(static_cast<size_t>(w > 0 ? w : 0) * 3);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = d.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            if (!PixelRgb(d, row, x, &line[static_cast<size_t>(x) * 3])) return "null";
        }
        if (!line.empty()) sha256_update(&ctx, line.size(), line.data());
    }
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    return "\"" + Hex(digest, sizeof digest) + "\"";
}

// The colour space as the dictionary names it: the name, or the family of an array (also
// through a reference); "" when the dictionary has none.
std::string ColourSpaceName(DocumentState& doc, const TBild& b) {
    if (b.pos <= 0) return "";
    halvora::FileBuffer& fb = doc.fb;
    halvora::ParsedObjectStack& ps = doc.parse;
    const int32_t saved = fb.GetLexPos();
    ps.FreeParsedObject();
    fb.SetLexPos(b.pos);
    ps.ParseDictionary(fb);
    std::string name;
    for (const halvora::TDirEntry& e : ps.dirs) {
        if (halvora::EntryToken(e, 0) != "/ColorSpace") continue;
        name = halvora::EntryToken(e, 1) == "[" ? halvora::EntryToken(e, 2) : halvora::EntryToken(e, 1);
        if (halvora::IsReferenceEntry(e)) {
            if (const auto p = halvora::ObjectPosition(doc, e.tokens[1], e.tokens[2])) {
                fb.SetLexPos(*p);
                name = fb.ReadToken();
                if (name == "[") name = fb.ReadToken();
            }
        }
        break;
    }
    ps.FreeParsedObject();
    fb.SetLexPos(saved);
    return name;
}

// Names are bytes; JSON wants UTF-8.
std::string Text(const std::string& bytes) { return JsonString(halvora::ToUtf8(halvora::Latin1ToUtf16(bytes))); }

std::string Entry(DocumentState& doc, TBild& b) {
    std::string s = "{\"object\": " + std::to_string(b.obj);
    s += ", \"width\": " + std::to_string(b.width);
    s += ", \"height\": " + std::to_string(b.height);
    s += ", \"bits\": " + std::to_string(b.bpp);
    s += ", \"colorspace\": " + Text(ColourSpaceName(doc, b));
    s += ", \"filters\": [";
    for (size_t i = 0; i < b.filters.size(); ++i) s += (i ? ", " : "") + Text(b.filters[i]);
    s += "]";
    s += std::string(", \"form\": ") + (b.isform ? "true" : "false");
    s += std::string(", \"mask\": ") + (b.bildisasmask ? "true" : "false");
    s += std::string(", \"imagemask\": ") + (b.imagemask ? "true" : "false");
    std::string hash = "null";
    if (!b.isform) {
        const bool decoded = b.di.poi != nullptr;
        if (!decoded) halvora::LoadOnePicture(doc, b);
        hash = RgbSha256(b.di);
        if (!decoded) halvora::FreeDib(b.di);  // keep memory bounded on large files
    }
    s += ", \"rgb_sha256\": " + hash;
    return s + "}";
}

}  // namespace

std::string PicturesJson(DocumentState& doc) {
    // The opening's picture step; it reads only what is still unread, so after an opening that
    // ran it this changes nothing.
    halvora::ReadPicturesAndSoftMasks(doc);
    std::string out = "[";
    auto& bilder = doc.pictures.bilder;
    for (uint32_t i = 0; i < bilder.count; ++i) {
        if (i > 0) out += ", ";
        out += Entry(doc, bilder[i]);
    }
    return out + "]";
}

}  // namespace probe
