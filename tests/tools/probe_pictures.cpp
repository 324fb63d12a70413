// The probe's "pictures" section: one entry per picture record with the values read from its
// dictionary and a hash of its decoded pixels as 8-bit R, G, B rows from the top (no padding).
// Forms have no pixels; a picture that does not decode has a null hash. A picture whose /Decode
// inversion the decoder left to the painter is hashed as the painter shows it (negated). With PROBE_PICTURE_DIR
// set, each decoded picture is also written there as a binary PPM "<index>.ppm" (the index of its
// entry), for comparisons that allow a tolerance.
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "model/picture_record.h"
#include "pdf/resources/xobject_directory.h"
#include "probe_sections.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The picture as 8-bit R, G, B rows from the top; false for depths PixelRgb does not know.
bool RgbRows(const dib& d, std::vector<uint8_t>& rgb) {
    if (!d.poi || !d.pmi) return false;
    const int32_t w = std::max(halvora::DibWidth(d), 0);
    const int32_t h = std::max(halvora::DibHeight(d), 0);
    rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = d.TopRow(y);
        uint8_t* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
        for (int32_t x = 0; x < w; ++x) {
            if (!PixelRgb(d, row, x, out + static_cast<size_t>(x) * 3)) return false;
        }
    }
    return true;
}

std::string RgbSha256(const std::vector<uint8_t>& rgb) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    if (!rgb.empty()) sha256_update(&ctx, rgb.size(), rgb.data());
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    return "\"" + Hex(digest, sizeof digest) + "\"";
}

void WritePpm(const std::string& path, const dib& d, const std::vector<uint8_t>& rgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%d %d\n255\n", halvora::DibWidth(d), halvora::DibHeight(d));
    if (!rgb.empty()) std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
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

std::string Entry(DocumentState& doc, TBild& b, uint32_t index) {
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
        std::vector<uint8_t> rgb;
        if (RgbRows(b.di, rgb)) {
            // A picture whose inversion is still in force after decoding is painted negated.
            if (b.invertccitt && !b.imagemask)
                for (uint8_t& v : rgb) v = static_cast<uint8_t>(255 - v);
            hash = RgbSha256(rgb);
            if (const char* dir = std::getenv("PROBE_PICTURE_DIR"))
                WritePpm(std::string(dir) + "/" + std::to_string(index) + ".ppm", b.di, rgb);
        }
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
        out += Entry(doc, bilder[i], i);
    }
    return out + "]";
}

}  // namespace probe
