// The bytes of an installed font file, for faces that read them in place. They are read through a
// guarded mapping: another program cutting the file short leaves zeros where the font was, where
// FreeType reading the file itself would stop the process with a bus error. The faces opened on
// one file share its mapping (the guard keeps a limited number of them), which goes with the last
// of those faces.
#pragma once

#include "platform/installed_font_file.h"
#include "platform/mapped_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace halvora {

class InstalledFontBytes {
public:
    explicit InstalledFontBytes(MappedFile mapping) : mapping_(std::move(mapping)) {}
    explicit InstalledFontBytes(std::vector<uint8_t> copy) : copy_(std::move(copy)) {}

    const uint8_t* data() const { return mapping_.mapped() ? mapping_.data() : copy_.data(); }
    size_t size() const { return mapping_.mapped() ? mapping_.size() : copy_.size(); }
    bool mapped() const { return mapping_.mapped(); }

private:
    MappedFile mapping_;
    std::vector<uint8_t> copy_;  // a file the system would not map, read into memory instead
};

// The bytes of file while it is still the file stamped: those a face already holds, else a new
// mapping of the file, else (a file on a network file system, or no room left in the guard) a copy
// read into memory. Nothing when the file vanished, changed or cannot be read.
std::shared_ptr<const InstalledFontBytes> ShareInstalledFontBytes(const InstalledFontFile& file);

// How many installed font files are mapped for faces now.
size_t MappedInstalledFontFiles();

}  // namespace halvora
