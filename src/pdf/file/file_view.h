// The lexer pointed at the file's bytes for a while, wherever it pointed before.
#pragma once

#include "model/file_buffer.h"

#include <algorithm>
#include <cstdint>

namespace halvora {

// Points the lexer at the file for its lifetime, wherever it pointed before (a content stream
// being interpreted), and puts it back.
class FileView {
public:
    explicit FileView(FileBuffer& fb)
        : redirect_(fb, fb.FileBytes().empty() ? fb.fi : fb.FileBytes().data(),
                    fb.FileBytes().empty() ? fb.flen
                                           : static_cast<int32_t>(std::min<size_t>(fb.FileBytes().size(), FileBuffer::kMaxLength))) {}

private:
    LexerRedirect redirect_;
};

}  // namespace halvora
