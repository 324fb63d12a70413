// Whole-list picture operations: conversions and the BMP export and import.
#include "edit/objects/picture_maintenance.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/pixel_colour.h"
#include "pdf/resources/xobject_directory.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_invert.h"
#include "platform/dib/dib_library.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace halvora {

namespace {

// Pictures with colours of their own: stencils take the fill colour and soft masks hold
// coverage, so converting either would change what the page shows, not its colours.
bool Convertible(const TBild& b) {
    return (b.obj > 0 || b.toinclude) && !b.isform && !b.imagemask && !b.bildisasmask;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void StoreReplacement(TBild& b, dib picture) {
    deldib(b.di);
    b.di = std::move(picture);
    b.width = DibWidth(b.di);
    b.height = DibHeight(b.di);
    b.bpp = DibBitCount(b.di);
    MarkPictureReplaced(b);
}

// The picture as the page shows it, for the picture files. A picture whose record inverts it
// (/Decode [1 0], /BlackIs1) is drawn inverted, so its file is inverted too. A 1-bit stencil
// paints where its sample is 0 unless the record inverts that; its file holds the painted
// pixels as index 0 under black and the others as index 1 under white, whatever palette the
// decoder left. nullopt when the stored picture already shows as the page does.
std::optional<dib> PictureAsShown(const TBild& b) {
    const bool stencil = b.imagemask && DibBitCount(b.di) == 1;
    if (!stencil && !b.invertccitt) return std::nullopt;
    dib shown = b.di;
    if (shown.poi == nullptr) return std::nullopt;
    if (b.invertccitt) DibInvert(shown);
    if (stencil) {
        shown.SetPaletteEntry(0, 0, 0, 0);
        shown.SetPaletteEntry(1, 255, 255, 255);
    }
    return shown;
}

}  // namespace

bool LoadPictureOnDemand(DocumentState& doc, TBild& bild) {
    if (bild.di.poi == nullptr && !bild.isform) {
        try {
            LoadOnePicture(doc, bild);
        } catch (...) {
            // A picture that cannot be decoded is left out of whole-list work.
        }
    }
    return bild.di.poi != nullptr;
}

void MarkPictureReplaced(TBild& bild) {
    bild.changed = true;
    if (bild.toincludeonlyref) {
        bild.toinclude = true;
        bild.toincludeonlyref = false;
        bild.obj = 0;
    }
}

dib ConvertedPicture(const dib& source, const ConversionSwitches& c, const TRGBTOCMYK& rgbToCmyk) {
    dib copy = MakeDIBCopy(source);
    if (copy.poi == nullptr) return {};
    DepthUpTo(copy, 24);
    if (DibBitCount(copy) != 24) return {};
    const int32_t w = DibWidth(copy), h = DibHeight(copy);
    dib result;
    newdib(result, w, h, c.toblackwhite ? 1 : 8);
    if (result.poi == nullptr) return {};
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = copy.TopRow(y);
        uint8_t* out = result.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
            const int32_t grey = (30 * r + 59 * g + 11 * b) / 100;
            if (c.toblackwhite) {
                if (grey > c.toblackwhitetreshold) out[x >> 3] = static_cast<uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
                continue;
            }
            int32_t value = grey;
            if (c.tocyan || c.tomagenta || c.toyellow || c.toblack) {
                uint8_t cy = 0, ma = 0, ye = 0, k = 0;
                rgbToCmyk(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), cy, ma, ye, k);
                value = 255 - (c.tocyan ? cy : c.tomagenta ? ma : c.toyellow ? ye : k);
            }
            out[x] = static_cast<uint8_t>(value);
        }
    }
    return result;
}

int32_t ConvertAllPics(DocumentState& doc) {
    const ObjectEditState& e = doc.objectedit;
    ConversionSwitches c;
    c.toblackwhite = e.toblackwhite;
    c.tocyan = e.tocyan;
    c.tomagenta = e.tomagenta;
    c.toyellow = e.toyellow;
    c.toblack = e.toblack;
    c.toblackwhitetreshold = e.toblackwhitetreshold;
    return ConvertAllPics(doc, c);
}

int32_t ConvertAllPics(DocumentState& doc, const ConversionSwitches& conversion) {
    int32_t converted = 0;
    for (uint32_t i = 0; i < doc.pictures.bilder.count; ++i) {
        TBild& b = doc.pictures.bilder[i];
        if (!Convertible(b) || !LoadPictureOnDemand(doc, b)) continue;
        dib result = ConvertedPicture(b.di, conversion, doc.colour.RGBTOCMYK);
        if (result.poi == nullptr) continue;  // memory short: the picture stays as it was
        StoreReplacement(b, std::move(result));
        ++converted;
    }
    if (converted > 0) SetStateToModified(doc);
    return converted;
}

std::string PictureFileName(uint32_t position) {
    char name[32];
    std::snprintf(name, sizeof name, "out%04u.bmp", position);
    return name;
}

PictureFolderResult SaveAllPicturesin(DocumentState& doc, const std::string& folder) {
    PictureFolderResult result;
    const std::string path = WithSlash(folder);
    for (uint32_t i = 0; i < doc.pictures.bilder.count; ++i) {
        TBild& b = doc.pictures.bilder[i];
        if (b.isform || !LoadPictureOnDemand(doc, b)) continue;
        const std::string file = path + PictureFileName(i + 1);
        const std::optional<dib> shown = PictureAsShown(b);
        if (SaveDib(shown ? *shown : b.di, file, static_cast<int32_t>(DibFileType::Bmp)))
            ++result.done;
        else
            result.failed.push_back(file);
    }
    return result;
}

PictureFolderResult LoadAllPicturesin(DocumentState& doc, const std::string& folder) {
    PictureFolderResult result;
    const std::string path = WithSlash(folder);
    for (uint32_t i = 0; i < doc.pictures.bilder.count; ++i) {
        TBild& b = doc.pictures.bilder[i];
        if (b.isform) continue;
        const std::string file = path + PictureFileName(i + 1);
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        if (!LoadPictureOnDemand(doc, b)) continue;
        dib picture;
        OpenDib(picture, file, kOpenByContent);
        if (picture.poi == nullptr) {
            result.failed.push_back(file);
            continue;
        }
        const bool stencil = b.imagemask && DibBitCount(picture) <= 2;
        StoreReplacement(b, std::move(picture));
        b.imagemask = stencil;
        // The file shows the picture as the page does (see PictureAsShown): nothing inverts it.
        b.invertccitt = false;
        ++result.done;
    }
    if (result.done > 0) SetStateToModified(doc);
    return result;
}

}  // namespace halvora
