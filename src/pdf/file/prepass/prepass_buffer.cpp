// The pre-pass buffer: the block being lexed, its position and the byte-level reads.
#include "pdf/file/prepass/prepass_buffer.h"

#include <algorithm>
#include <cstring>

namespace halvora {

void PrepassBuffer::LoadFile(std::vector<uint8_t> bytes) {
    file_ = std::move(bytes);
    hasFile_ = true;
    InstallFile();
}

void PrepassBuffer::FreeFile() {
    std::vector<uint8_t>().swap(file_);
    hasFile_ = false;
    data_ = nullptr;
    length_ = 0;
    pos_ = 0;
}

void PrepassBuffer::InstallFile() { Install(file_); }

void PrepassBuffer::Install(uint8_t* data, int32_t length) {
    data_ = data;
    length_ = data ? std::max<int32_t>(length, 0) : 0;
    pos_ = 0;
}

void PrepassBuffer::Install(std::vector<uint8_t>& block) {
    Install(block.data(), static_cast<int32_t>(std::min<size_t>(block.size(), INT32_MAX)));
}

void PrepassBuffer::Restore(const Saved& saved) {
    data_ = saved.data;
    length_ = saved.length;
    pos_ = saved.pos;
}

void PrepassBuffer::PrepassSetPos(int32_t position) { pos_ = std::clamp<int32_t>(position, 0, length_); }

std::vector<uint8_t> PrepassBuffer::PrepassReadBytes(int32_t count) {
    const int32_t available = length_ - pos_;
    const int32_t n = std::clamp<int32_t>(count, 0, std::max<int32_t>(available, 0));
    std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return out;
}

int PrepassBuffer::PrepassReadChar() {
    if (pos_ >= length_) return kEndMarker;
    return data_[pos_++];
}

std::string PrepassBuffer::PrepassReadChars(int32_t count) {
    std::string out;
    for (int32_t i = 0; i < count; ++i) {
        const int c = PrepassReadChar();
        if (c == kEndMarker) break;
        out += static_cast<char>(c);
    }
    return out;
}

bool PrepassBuffer::PrepassMatchText(std::string_view text) {
    const int64_t end = int64_t{pos_} + static_cast<int64_t>(text.size());
    const bool match = end <= length_ && std::memcmp(data_ + pos_, text.data(), text.size()) == 0;
    pos_ = static_cast<int32_t>(std::min<int64_t>(end, length_));
    return match;
}

void PrepassBuffer::PrepassBackWord() {
    auto isBreak = [](uint8_t c) { return c == '\n' || c == '\r' || c == ' '; };
    int32_t p = std::min(pos_, length_);
    while (p > 0 && isBreak(data_[p - 1])) --p;
    while (p > 0 && !isBreak(data_[p - 1])) --p;
    if (p > 0 && data_[p - 1] == ' ') --p;
    pos_ = p;
}

}  // namespace halvora
