// Replacing a picture in all files of a folder.
#include "document/picture_replace.h"

#include "edit/objects/picture_maintenance.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace halvora {

namespace {

bool Within(const DibRgb& a, const DibRgb& b, int32_t tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool PdfName(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold in a non-ASCII name. "A.PDF" is accepted as well.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".pdf";
}

}  // namespace

bool PictureMatches(const dib& picture, const dib& search, int32_t tolerance) {
    if (picture.poi == nullptr || search.poi == nullptr) return false;
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    // Both pictures must have one size before the loops, since the same x and y index both of
    // them.
    if (w != DibWidth(search) || h != DibHeight(search)) return false;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (!Within(DibColourAt(picture, x, y), DibColourAt(search, x, y), tolerance)) return false;
    return true;
}

int32_t ReplaceMatchingPictures(DocumentState& doc, const dib& search, const dib& replacement, int32_t tolerance) {
    int32_t replaced = 0;
    for (uint32_t i = 0; i < doc.pictures.bilder.count; ++i) {
        TBild& b = doc.pictures.bilder[i];
        // The load stands last in the condition, so forms and pictures that are neither in the
        // file nor new are passed over without being decoded.
        if ((b.obj <= 0 && !b.toinclude) || b.isform || !LoadPictureOnDemand(doc, b)) continue;
        if (!PictureMatches(b.di, search, tolerance)) continue;
        // The copy is made before the old pixels are freed: when it fails, the picture keeps what
        // it had. Each match gets its own copy because the record's di is freed separately.
        dib copy = MakeDIBCopy(replacement);
        if (copy.poi == nullptr) continue;
        deldib(b.di);
        b.di = std::move(copy);
        // The record's size and depth have to follow the new pixels, which may differ from the old
        // ones in all three.
        b.width = DibWidth(b.di);
        b.height = DibHeight(b.di);
        b.bpp = DibBitCount(b.di);
        if (b.bpp > 2) b.imagemask = false;
        MarkPictureReplaced(b);
        ++replaced;
    }
    if (replaced > 0) SetStateToModified(doc);
    return replaced;
}

FolderReplaceResult ReplacePictureInFolder(Services services, const std::string& folder, const dib& search,
                                           const dib& replacement, int32_t tolerance) {
    FolderReplaceResult result;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code overload, a folder that cannot be opened yields an empty range instead
    // of an exception, and the result then has three empty lists.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code typeError;
        if (e.is_regular_file(typeError) && PdfName(e.path())) files.push_back(e.path());
    }
    // Directory order is unspecified, so sorting gives a repeatable order. Collecting the names
    // first also keeps the saves below from changing the folder while it is being iterated.
    std::sort(files.begin(), files.end());
    for (size_t i = 0; i < files.size(); ++i) {
        if (services.progress.cancelled()) break;
        services.progress.label(files[i].u16string());
        // Percent of files begun: three files report 0, 33 and 66.
        services.progress.step(static_cast<int>(i * 100 / files.size()));
        const std::string file = files[i].string();
        // A new document for each file is released at the end of its round, so no more than one
        // from this batch is held at a time.
        auto doc = std::make_unique<DocumentState>(services);
        // A file that does not open is never written over with what the failed opening left.
        if (!openthePDFnow(*doc, file) || doc->pages.count == 0) {
            result.failed.push_back(file);
            continue;
        }
        if (ReplaceMatchingPictures(*doc, search, replacement, tolerance) == 0) {
            result.unchanged.push_back(file);
            continue;
        }
        if (SavePDFNEW(*doc, file) == 1)
            result.changed.push_back(file);
        else
            result.failed.push_back(file);
    }
    // Also reached after a cancel. Files the batch did not get to are then in none of the three
    // lists.
    services.progress.step(0);
    return result;
}

}  // namespace halvora
