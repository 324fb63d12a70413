// Bytes a FreeType face reads in place that no font record owns (an installed font file's shared
// mapping): the face keeps them, and they go after the face is closed (FtFaceHandle::reset).
#pragma once

#include <memory>

struct FT_FaceRec_;

namespace halvora {

// face must be one an FtFaceHandle is about to own, with nothing kept yet.
void KeepBytesWithFace(FT_FaceRec_* face, std::shared_ptr<const void> bytes);

}  // namespace halvora
