// FreeType library and face owners.
#include "model/font_face_handle.h"
#include "model/face_kept_bytes.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace halvora {

std::shared_ptr<FtLibrary> FtLibrary::Create() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || lib == nullptr) return nullptr;
    return std::shared_ptr<FtLibrary>(new FtLibrary(lib));
}

FtLibrary::~FtLibrary() { FT_Done_FreeType(lib_); }

// The kept bytes ride in the face's client field, which FreeType leaves to its user; no finalizer
// is set there, since FreeType calls it before it is done reading the face.
void KeepBytesWithFace(FT_FaceRec_* face, std::shared_ptr<const void> bytes) {
    face->generic.data = new std::shared_ptr<const void>(std::move(bytes));
}

void FtFaceHandle::reset() {
    if (face_ != nullptr) {
        const std::unique_ptr<std::shared_ptr<const void>> kept(static_cast<std::shared_ptr<const void>*>(face_->generic.data));
        FT_Done_Face(face_);
    }
    face_ = nullptr;
    lib_.reset();
}

}  // namespace halvora
