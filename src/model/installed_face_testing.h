// For tests of a font file cut short under its faces: while one lives, a face asked for by an
// installed file's name is opened on file instead, and opened runs as soon as that face is open,
// before any glyph was read from it (a test cuts the file there).
#pragma once

#include <functional>
#include <string>

namespace halvora {

class InstalledFacesForTesting {
public:
    InstalledFacesForTesting(std::string file, std::function<void()> opened);
    ~InstalledFacesForTesting();
    InstalledFacesForTesting(const InstalledFacesForTesting&) = delete;
    InstalledFacesForTesting& operator=(const InstalledFacesForTesting&) = delete;

    const std::string& file() const { return file_; }
    void Opened() const {
        if (opened_) opened_();
    }

private:
    std::string file_;
    std::function<void()> opened_;
};

}  // namespace halvora
