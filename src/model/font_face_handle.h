// Owners of the FreeType library instance and of the faces opened from it. A face keeps its
// library alive, so faces may outlive the document's reference to the library; the face reads the
// font program in place, so the buffer it was opened from must outlive it.
#pragma once

#include <memory>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace halvora {

// One FreeType library instance; FT_Done_FreeType when the last owner lets go.
class FtLibrary {
public:
    // Nothing when FreeType cannot start.
    static std::shared_ptr<FtLibrary> Create();
    ~FtLibrary();
    FtLibrary(const FtLibrary&) = delete;
    FtLibrary& operator=(const FtLibrary&) = delete;

    FT_LibraryRec_* get() const { return lib_; }

private:
    explicit FtLibrary(FT_LibraryRec_* lib) : lib_(lib) {}
    FT_LibraryRec_* lib_;
};

// An open face, or none. Reads as the FT_Face it holds (nullptr when none).
class FtFaceHandle {
public:
    FtFaceHandle() = default;
    FtFaceHandle(std::shared_ptr<FtLibrary> lib, FT_FaceRec_* face) : lib_(std::move(lib)), face_(face) {}
    ~FtFaceHandle() { reset(); }
    FtFaceHandle(FtFaceHandle&& other) noexcept : lib_(std::move(other.lib_)), face_(other.face_) {
        other.face_ = nullptr;
    }
    FtFaceHandle& operator=(FtFaceHandle&& other) noexcept {
        if (this != &other) {
            reset();
            lib_ = std::move(other.lib_);
            face_ = other.face_;
            other.face_ = nullptr;
        }
        return *this;
    }
    FtFaceHandle(const FtFaceHandle&) = delete;
    FtFaceHandle& operator=(const FtFaceHandle&) = delete;

    // Closes the face (FT_Done_Face) and lets go of the library.
    void reset();

    FT_FaceRec_* get() const { return face_; }
    operator FT_FaceRec_*() const { return face_; }
    FT_FaceRec_* operator->() const { return face_; }

private:
    std::shared_ptr<FtLibrary> lib_;
    FT_FaceRec_* face_ = nullptr;
};

}  // namespace halvora
