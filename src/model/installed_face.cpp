#include "model/installed_face.h"

#include "model/installed_face_testing.h"
#include "platform/installed_font_bytes.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <limits>
#include <memory>
#include <optional>

namespace halvora {

namespace {

// A stream over the shared bytes that holds them until FreeType closes it, which FT_Done_Face
// does last, after the font driver let go of the face (so the bytes outlive every read of them).
struct SharedBytesStream {
    FT_StreamRec stream{};
    std::shared_ptr<const InstalledFontBytes> bytes;
};

void CloseSharedBytesStream(FT_Stream stream) { delete static_cast<SharedBytesStream*>(stream->descriptor.pointer); }

const InstalledFacesForTesting* redirectedInstalledFaces = nullptr;

}  // namespace

FT_FaceRec_* OpenInstalledFace(FT_LibraryRec_* library, const InstalledFontFile& file) {
    if (library == nullptr || file.index < 0) return nullptr;
    std::shared_ptr<const InstalledFontBytes> bytes = ShareInstalledFontBytes(file);
    if (!bytes || bytes->size() == 0 || bytes->size() > static_cast<size_t>(std::numeric_limits<FT_Long>::max())) {
        return nullptr;
    }
    auto owner = std::make_unique<SharedBytesStream>();
    // No read function: FreeType reads the bytes in place, as it does a face opened from memory.
    FT_StreamRec& stream = owner->stream;
    stream.base = const_cast<unsigned char*>(bytes->data());
    stream.size = static_cast<unsigned long>(bytes->size());
    stream.descriptor.pointer = owner.get();
    stream.close = CloseSharedBytesStream;
    owner->bytes = std::move(bytes);

    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    FT_Face face = nullptr;
    // From here FreeType owns the stream: it closes it when the face cannot be opened, or with it.
    const FT_Error error = FT_Open_Face(library, &args, file.index, &face);
    static_cast<void>(owner.release());
    return error == 0 ? face : nullptr;
}

FT_FaceRec_* OpenInstalledFace(FT_LibraryRec_* library, const std::string& path, int32_t index) {
    std::optional<InstalledFontFile> file = StampFontFile(redirectedInstalledFaces ? redirectedInstalledFaces->file() : path, index);
    FT_Face face = file ? OpenInstalledFace(library, *file) : nullptr;
    if (face != nullptr && redirectedInstalledFaces) redirectedInstalledFaces->Opened();
    return face;
}

InstalledFacesForTesting::InstalledFacesForTesting(std::string file, std::function<void()> opened)
    : file_(std::move(file)), opened_(std::move(opened)) {
    redirectedInstalledFaces = this;
}

InstalledFacesForTesting::~InstalledFacesForTesting() { redirectedInstalledFaces = nullptr; }

}  // namespace halvora
