// The picture compression list.
#include "app/dialogs/picture_list.h"

#include "foundation/translation.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <utility>

namespace halvora {

namespace {

// Indexed directly by compressmode; the empty entry 0 only keeps 1 to 3 in step with
// PictureCompression.
constexpr std::array<std::u16string_view, 4> kChosen = {u"", u"JPG/DCTDecode", u"JPEG2000/JPXDecode", u"JBIG2Decode"};
// Indexed by the record's filter number, so the order must not change.
constexpr std::array<std::u16string_view, 8> kFilters = {u"-",       u"JPG/DCTDecode",   u"ZIP/FlateDecode",
                                                         u"CCITTFaxDecode", u"LZW/GIF", u"RunLengthDecode",
                                                         u"JPEG2000/JPXDecode", u"JBIG2Decode"};

std::u16string CompressionName(const TBild& b) {
    // A chosen compression wins over the filter the picture has now, so the list shows the choice
    // before it is saved. Numbers outside both tables give an empty text.
    if (b.compressmode >= 1 && b.compressmode <= 3) return std::u16string(kChosen[static_cast<size_t>(b.compressmode)]);
    if (b.filter >= 0 && b.filter < static_cast<int32_t>(kFilters.size())) {
        return std::u16string(kFilters[static_cast<size_t>(b.filter)]);
    }
    return {};
}

std::u16string PageNames(const TBild& b) {
    std::vector<std::u16string> names;
    for (const TPicPage& p : b.picpages) {
        // The linear search keeps the names in order of first appearance: Im1, Im2, Im1 becomes
        // "Im1 - Im2".
        if (std::find(names.begin(), names.end(), p.name) == names.end()) names.push_back(p.name);
    }
    std::u16string joined;
    for (size_t i = 0; i < names.size(); ++i) joined += (i > 0 ? u" - " : u"") + names[i];
    return joined;
}

}  // namespace

std::vector<PictureRow> ListedPictures(const DocumentState& doc) {
    std::vector<PictureRow> rows;
    const TDynaArray<TBild>& bilder = doc.pictures.bilder;
    // One row a picture: an object that several records name (page names, forms, annotation
    // appearances) is listed once, and soft masks, which are part of their picture, not at all.
    // Objects that serve as a picture's mask stay masks when saved: not listed either.
    std::set<std::pair<int32_t, int32_t>> listed;
    // Masks are entered in a pass of their own because a mask's record may come before the picture
    // that uses it.
    for (const TBild& b : bilder) {
        if (b.bildisasmask && b.obj > 0) listed.insert({b.obj, b.gen});
        if (b.smasksetted && b.smaskobj > 0) listed.insert({b.smaskobj, b.smaskgen});
    }
    for (size_t i = 0; i < bilder.count; ++i) {
        const TBild& b = bilder[i];
        if (b.isform || b.bildisasmask) continue;
        // A failed insert means the object is a mask or already has a row. Records without an
        // object number, or with toinclude set, bypass the set and are not merged.
        if (b.obj > 0 && !b.toinclude && !listed.insert({b.obj, b.gen}).second) continue;
        PictureRow r;
        // Skipped records make row numbers differ from list indexes; SetPictureCompression finds
        // its record through this index.
        r.picture = i;
        r.name = PageNames(b);
        r.stored = b.len;
        const bool decoded = b.di.poi != nullptr && b.di.pmi != nullptr;
        r.width = decoded ? b.di.pmi->bmiHeader.biWidth : b.width;
        // A DIB stored top-down has a negative biHeight.
        r.height = decoded ? std::abs(b.di.pmi->bmiHeader.biHeight) : b.height;
        r.bpp = decoded ? b.di.pmi->bmiHeader.biBitCount : b.bpp;
        // Widened before multiplying, as 10000 x 10000 at 24 bits already exceeds 32 bits. Row
        // padding is not counted.
        r.raw = static_cast<int64_t>(r.width) * r.height * r.bpp / 8;
        r.compression = CompressionName(b);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::u16string CompressionRatioText(int64_t stored, int64_t raw) {
    if (raw <= 0) return u"0%";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(stored) * 100 / static_cast<double>(raw));
    return FromUtf8(buf);
}

std::u16string KBytesText(Translation& translation, int64_t bytes) {
    // Integer division drops the remainder, so 1023 bytes show as 0.
    return FromUtf8(std::to_string(bytes / 1024)) + translation.LanguageMessage(91);
}

bool SetPictureCompression(DocumentState& doc, size_t row, PictureCompression compression, int32_t jpegEd,
                           int32_t jpeg2000Ed) {
    // The list is built again to turn the row into a record, so the row must come from a list of
    // the same, unchanged picture records. Setting a compression does not alter which records are
    // listed.
    const std::vector<PictureRow> rows = ListedPictures(doc);
    if (row >= rows.size()) return false;
    TBild& b = doc.pictures.bilder[rows[row].picture];
    b.changed = true;
    b.compressmode = static_cast<int32_t>(compression);
    DibSettings& library = doc.saveinputs.dibsettings;
    // The quality lives in the document's one dibsettings, not in the record: a later call with
    // another JPEG quality replaces the earlier one. Jbig2 touches neither quality.
    if (compression == PictureCompression::Jpeg) library.SetJPEGQual(jpegEd);
    if (compression == PictureCompression::Jpeg2000) library.SetJPEG2000Qual(jpeg2000Ed * 10);
    // The new compression is written by the next save: without the mark a plain close drops it.
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
