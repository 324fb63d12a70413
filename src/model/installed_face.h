// Faces of installed font files. FreeType reading a file by its name maps it, and a file another
// program cuts short under such a face stops the process with a bus error at the next glyph. These
// faces read the bytes every face of that file shares instead, through a guarded mapping where a
// cut reads as zeros.
#pragma once

#include "platform/installed_font_file.h"

#include <cstdint>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace halvora {

// Face index of the file as it was stamped, or null when the file is no longer that one or
// FreeType cannot open the face. FT_Done_Face closes it and lets go of the file's bytes.
FT_FaceRec_* OpenInstalledFace(FT_LibraryRec_* library, const InstalledFontFile& file);

// Face index of the installed file at path as it is now (a fontconfig match); null as above.
FT_FaceRec_* OpenInstalledFace(FT_LibraryRec_* library, const std::string& path, int32_t index);

}  // namespace halvora
