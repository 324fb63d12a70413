#include "app/new_picture.h"

#include "model/document_state.h"
#include "model/picture_record.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "foundation/utf.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

namespace halvora {

namespace {

constexpr int32_t kEmptyPictureHeight = 1024;

bool NameTaken(const DocumentState& doc, const std::u16string& name) {
    for (const TBild& b : doc.pictures.bilder) {
        if (b.toinclude) {
            if (b.toincludename == name) return true;
            continue;
        }
        for (const TPicPage& p : b.picpages) {
            if (p.name == name) return true;
        }
    }
    return false;
}

void ShowCannotOpen(DocumentState& doc, std::string_view file) {
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(70) + u" " + FromUtf8(file));
}

}  // namespace

std::array<int32_t, 6> ColourKeyValues(const TransparentColour& key) {
    const auto t = static_cast<int32_t>(std::min<uint32_t>(key.tolerance, 255));
    std::array<int32_t, 6> values{};
    for (int c = 0; c < 3; ++c) {
        const auto v = static_cast<int32_t>((key.colour >> (8 * c)) & 0xFF);
        values[static_cast<size_t>(2 * c)] = std::clamp(v - t, 0, 255);
        values[static_cast<size_t>(2 * c + 1)] = std::clamp(v + t, 0, 255);
    }
    return values;
}

std::u16string PictureNameOfFile(std::string_view filename) {
    const std::string base = std::filesystem::path(filename).filename().string();
    std::u16string name = u"/";
    for (const char c : base) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += static_cast<char16_t>(c);
    }
    return name.size() == 1 ? u"/Pic" : name;
}

bool PictureTargetPageValid(DocumentState& doc) {
    const double page = std::isfinite(doc.view.pageed) ? std::trunc(doc.view.pageed) : 0;
    if (page >= 1 && page <= static_cast<double>(doc.pages.count)) return true;
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(69));
    return false;
}

uint32_t AddPictureRecordFor(DocumentState& doc, dib bitmap, std::string_view lastfilename,
                             const std::optional<TransparentColour>& key) {
    std::u16string name = PictureNameOfFile(lastfilename);
    std::uniform_int_distribution<int> digit(0, 9);
    while (NameTaken(doc, name)) name += static_cast<char16_t>(u'0' + digit(doc.objectedit.namerandom));

    const uint32_t index = AddPictureRecord(doc);
    TBild& b = doc.pictures.bilder[index];
    b.istransparent = key.has_value();
    if (key) {
        const std::array<int32_t, 6> values = ColourKeyValues(*key);
        std::copy(values.begin(), values.end(), b.transmask.begin());
        b.transmaskvalues = 6;
    }
    b.toincludename = std::move(name);
    b.width = DibWidth(bitmap);
    b.height = DibHeight(bitmap);
    b.bpp = DibBitCount(bitmap);
    b.toinclude = true;
    b.isimage = true;
    b.di = std::move(bitmap);
    return index;
}

std::optional<uint32_t> AddNewEmptyPicNow(DocumentState& doc, double d, std::string_view lastfilename) {
    if (!PictureTargetPageValid(doc)) return std::nullopt;
    const double width = std::trunc(d * kEmptyPictureHeight);
    dib white;
    if (std::isfinite(width) && width >= 1 && width <= 65535)
        newdib(white, static_cast<int32_t>(width), kEmptyPictureHeight, 24);
    if (!white.poi) {
        ShowCannotOpen(doc, lastfilename);
        return std::nullopt;
    }
    std::fill_n(white.poi, static_cast<size_t>(white.bytew) * kEmptyPictureHeight, uint8_t{255});
    return AddPictureRecordFor(doc, std::move(white), lastfilename, std::nullopt);
}

std::optional<uint32_t> AddNewDIBPicNow(DocumentState& doc, const dib& di, bool istrans, uint32_t transcol,
                                        uint32_t tolval, std::string_view lastfilename) {
    if (!PictureTargetPageValid(doc)) return std::nullopt;
    dib copy = MakeDIBCopy(di);
    if (!copy.poi) {
        ShowCannotOpen(doc, lastfilename);
        return std::nullopt;
    }
    std::optional<TransparentColour> key;
    if (istrans) key = TransparentColour{transcol, tolval};
    return AddPictureRecordFor(doc, std::move(copy), lastfilename, key);
}

std::optional<uint32_t> AddPictureFileNow(DocumentState& doc, const std::string& file, std::string_view lastfilename,
                                          const std::optional<TransparentColour>& key) {
    if (!PictureTargetPageValid(doc)) return std::nullopt;
    dib picture;
    OpenDib(picture, file, 0);
    if (!picture.poi) {
        ShowCannotOpen(doc, file);
        return std::nullopt;
    }
    // 16- and 32-bit pictures are written as true colour.
    if (DibBitCount(picture) == 16 || DibBitCount(picture) == 32) DepthUpTo(picture, 24);
    return AddPictureRecordFor(doc, std::move(picture), lastfilename, key);
}

}  // namespace halvora
