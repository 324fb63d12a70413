// FreeType library and face owners.
#include "model/font_face_handle.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace halvora {

std::shared_ptr<FtLibrary> FtLibrary::Create() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || lib == nullptr) return nullptr;
    return std::shared_ptr<FtLibrary>(new FtLibrary(lib));
}

FtLibrary::~FtLibrary() { FT_Done_FreeType(lib_); }

void FtFaceHandle::reset() {
    // The face must close before the library reference goes: if this was the last owner,
    // lib_.reset() runs FT_Done_FreeType, which destroys the faces still open.
    if (face_ != nullptr) FT_Done_Face(face_);
    face_ = nullptr;
    lib_.reset();
}

}  // namespace halvora
