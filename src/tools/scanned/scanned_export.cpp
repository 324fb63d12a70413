/*
 * Renders the page through RenderAtOwnSize and saves it in the chosen file type.
 */
#include "tools/scanned/scanned_export.h"

#include "export/page_pictures.h"
#include "foundation/utf.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "tools/scanned/scanned_texts.h"

namespace halvora {

std::string ExportPicture(ScannedPage& page, const std::string& chosen, int32_t filterindex, bool blackWhite) {
    const std::string file = PictureFileName(chosen, filterindex);
    dib picture = page.RenderAtOwnSize();
    // RenderAtOwnSize has already shown its own message, so none is added here.
    if (picture.poi == nullptr) return {};
    if (blackWhite) DibDepthDownTo(picture, 1);
    // The range is tested before the save, so filters 1 to 13 become types 3 to 15.
    if (filterindex < 1 || filterindex > 13 || !SaveDib(picture, file, filterindex + 2)) {
        page.messages().show(MessageKind::Error, ScannedText(5) + FromUtf8(file));
        return {};
    }
    return file;
}

}  // namespace halvora
