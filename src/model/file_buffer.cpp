// Ownership and pointing of the lexer's buffer, and the raw reads that take bytes from it without
// tokenising. Every read is bounded by flen; positions outside the buffer read as the end marker.
#include "model/file_buffer.h"

#include <algorithm>
#include <cstring>

namespace halvora {

namespace {

// Takes 64 bits so that a size above the int32 range is cut to kMaxLength instead of wrapping to a
// negative length.
int32_t ClampLength(int64_t length) {
    return static_cast<int32_t>(std::clamp<int64_t>(length, 0, FileBuffer::kMaxLength));
}

}  // namespace

void FileBuffer::Load(std::vector<uint8_t> bytes) {
    Free();
    file_ = std::move(bytes);
    Point(file_.data(), FileLength());
}

bool FileBuffer::LoadWithRoom(std::span<const uint8_t> bytes) {
    if (bytes.size() > static_cast<size_t>(kMaxLength)) return false;
    ReservedBytes block;
    // The lexer's whole reach: nothing it can read is ever beyond the block.
    if (!block.Reserve(static_cast<size_t>(kMaxLength)) || !block.Append(bytes)) return false;
    // The old file goes only after the new block is filled, so a failed reservation changes
    // nothing and bytes may even view the file owned until now.
    Free();
    grown_ = std::move(block);
    Point(grown_.data(), FileLength());
    return true;
}

std::optional<int32_t> FileBuffer::AppendToFile(std::span<const uint8_t> bytes) {
    if (!grown_.reserved() || grown_.size() + bytes.size() > static_cast<size_t>(kMaxLength)) return std::nullopt;
    const auto at = static_cast<int32_t>(grown_.size());
    if (!grown_.Append(bytes)) return std::nullopt;
    // The block does not move, so only the lengths go stale; the saved buffer is refreshed too,
    // for appends made while the lexer reads a stream.
    if (fi == grown_.data()) flen = FileLength();
    if (ofi == grown_.data()) oflen = FileLength();
    return at;
}

void FileBuffer::LoadMapped(MappedFile file) {
    Free();
    mapped_ = std::move(file);
    Point(mapped_.data(), FileLength());
}

std::vector<uint8_t> FileBuffer::TakeFile() {
    std::vector<uint8_t> bytes;
    // A file loaded with room is not handed over: the result is empty and the buffer stays loaded.
    if (grown_.reserved()) return bytes;
    if (mapped_.mapped()) {
        bytes.assign(mapped_.data(), mapped_.data() + mapped_.size());
        Free();
        return bytes;
    }
    // Both pointers are compared before the swap, since file_.data() no longer gives the old
    // address afterwards.
    if (fi == file_.data()) Point(nullptr, 0);
    if (ofi == file_.data()) {
        ofi = nullptr;
        oflen = 0;
        ofpos = 0;
    }
    bytes.swap(file_);
    return bytes;
}

int32_t FileBuffer::FileLength() const { return ClampLength(static_cast<int64_t>(FileBytes().size())); }

void FileBuffer::Point(const uint8_t* data, int32_t length, int32_t position) {
    fi = data;
    flen = !data ? 0 : data == FileBytes().data() ? FileLength() : ClampLength(length);
    fpos = position;
}

void FileBuffer::SaveAndPoint(const uint8_t* data, int32_t length) {
    // There is one save slot: a second call before Restore overwrites the first saved buffer.
    ofi = fi;
    oflen = flen;
    ofpos = fpos;
    Point(data, length);
}

void FileBuffer::Restore() { Point(ofi, oflen, ofpos); }

void FileBuffer::Free() {
    // Only pointers to the start of the owned file are cleared, before its memory goes; a lexer on
    // foreign bytes keeps its place.
    const uint8_t* owned = FileBytes().data();
    if (owned) {
        if (fi == owned) Point(nullptr, 0);
        if (ofi == owned) {
            ofi = nullptr;
            oflen = 0;
            ofpos = 0;
        }
    }
    // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
    std::vector<uint8_t>().swap(file_);
    grown_.Release();
    mapped_ = MappedFile();
}

void FileBuffer::Advance(int64_t n) {
    fpos = static_cast<int32_t>(std::clamp<int64_t>(int64_t{fpos} + n, INT32_MIN, INT32_MAX));
}

void FileBuffer::ReadLexBytes(uint8_t* destination, int32_t count) {
    if (count <= 0) return;
    if (destination) {
        // Only the part of [fpos, fpos + count) that lies inside the buffer is copied.
        const int64_t from = std::max<int64_t>(fpos, 0);
        // With flen 10, fpos 8 and count 5, bytes 8 and 9 are copied and three zeros remain. With
        // fpos -2, bytes 0 to 2 land at destination + 2. A null destination only skips.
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
    // The whole text is consumed even when the comparison stopped at an early mismatch, so callers
    // wanting to retry must set the position back.
    Advance(static_cast<int64_t>(std::min<size_t>(text.size(), INT32_MAX)));
    return equal;
}

}  // namespace halvora
