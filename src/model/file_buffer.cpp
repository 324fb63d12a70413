// Ownership and pointing of the lexer's buffer, and the raw reads that take bytes from it without
// tokenising. Every read is bounded by flen; positions outside the buffer read as the end marker.
#include "model/file_buffer.h"

#include <algorithm>
#include <cstring>

namespace halvora {

namespace {

int32_t ClampLength(int64_t length) {
    return static_cast<int32_t>(std::clamp<int64_t>(length, 0, FileBuffer::kMaxLength));
}

}  // namespace

void FileBuffer::Load(std::vector<uint8_t> bytes) {
    file_ = std::move(bytes);
    Point(file_.data(), ClampLength(static_cast<int64_t>(file_.size())));
}

void FileBuffer::Point(const uint8_t* data, int32_t length, int32_t position) {
    fi = data;
    flen = data ? ClampLength(length) : 0;
    fpos = position;
}

void FileBuffer::SaveAndPoint(const uint8_t* data, int32_t length) {
    ofi = fi;
    oflen = flen;
    ofpos = fpos;
    Point(data, length);
}

void FileBuffer::Restore() {
    fi = ofi;
    flen = oflen;
    fpos = ofpos;
}

void FileBuffer::Free() {
    if (!file_.empty()) {
        const uint8_t* owned = file_.data();
        if (fi == owned) Point(nullptr, 0);
        if (ofi == owned) {
            ofi = nullptr;
            oflen = 0;
            ofpos = 0;
        }
    }
    std::vector<uint8_t>().swap(file_);
}

void FileBuffer::Advance(int64_t n) {
    fpos = static_cast<int32_t>(std::clamp<int64_t>(int64_t{fpos} + n, INT32_MIN, INT32_MAX));
}

void FileBuffer::ReadLexBytes(uint8_t* destination, int32_t count) {
    if (count <= 0) return;
    if (destination) {
        // Only the part of [fpos, fpos + count) that lies inside the buffer is copied.
        const int64_t from = std::max<int64_t>(fpos, 0);
        const int64_t to = std::min<int64_t>(int64_t{fpos} + count, flen);
        std::memset(destination, 0, static_cast<size_t>(count));
        if (from < to) std::memcpy(destination + (from - fpos), fi + from, static_cast<size_t>(to - from));
    }
    Advance(count);
}

std::string FileBuffer::ReadLexChars(int32_t count) {
    std::string chars;
    if (count <= 0) return chars;
    chars.resize(static_cast<size_t>(count), static_cast<char>(kEndMarker));
    const int64_t from = std::max<int64_t>(fpos, 0);
    const int64_t to = std::min<int64_t>(int64_t{fpos} + count, flen);
    if (from < to) std::memcpy(chars.data() + (from - fpos), fi + from, static_cast<size_t>(to - from));
    Advance(count);
    return chars;
}

bool FileBuffer::MatchLexString(std::string_view text) {
    bool equal = true;
    for (size_t i = 0; i < text.size() && equal; ++i) {
        const int64_t p = int64_t{fpos} + static_cast<int64_t>(i);
        const uint8_t c = p >= 0 && p < flen ? fi[p] : kEndMarker;
        equal = c == static_cast<uint8_t>(text[i]);
    }
    Advance(static_cast<int64_t>(std::min<size_t>(text.size(), INT32_MAX)));
    return equal;
}

}  // namespace halvora
