// Writing and reading the scanning helper's records.
#include "platform/scan_channel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace halvora {

namespace {

// A pipe may take only part of the bytes in one write, so the loop goes on with the rest. An empty
// span succeeds without a write.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(wrote));
    }
    return true;
}

bool WriteHeader(int fd, ScanRecordKind kind, uint64_t length) {
    // Refused before any byte goes out, because the reader would treat the longer record as a
    // broken stream.
    if (length > kMaxScanRecordPayload) return false;
    uint8_t header[5];
    header[0] = static_cast<uint8_t>(kind);
    const auto size = static_cast<uint32_t>(length);
    std::memcpy(header + 1, &size, 4);
    return WriteAll(fd, header);
}

bool KnownKind(uint8_t tag) {
    for (ScanRecordKind k : {ScanRecordKind::Device, ScanRecordKind::Progress, ScanRecordKind::Frame,
                             ScanRecordKind::Error, ScanRecordKind::Done})
        if (tag == static_cast<uint8_t>(k)) return true;
    return false;
}

// The caller makes sure that at + 4 lies within bytes. Copying avoids reading an int32_t from an
// unaligned address.
int32_t NumberAt(std::span<const uint8_t> bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

}  // namespace

bool WriteScanRecord(int fd, ScanRecordKind kind, std::span<const uint8_t> payload) {
    return WriteHeader(fd, kind, payload.size()) && WriteAll(fd, payload);
}

bool WriteScanText(int fd, ScanRecordKind kind, const std::string& text) {
    return WriteScanRecord(fd, kind, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The header announces 16 bytes more than the samples, so the three writes form one record without
// joining them in a buffer first.
bool WriteScanFrame(int fd, const ScanFrame& frame) {
    const int32_t numbers[4] = {frame.pixelsPerLine, frame.bytesPerLine, frame.channels, frame.depth};
    uint8_t head[sizeof numbers];
    std::memcpy(head, numbers, sizeof numbers);
    return WriteHeader(fd, ScanRecordKind::Frame, sizeof head + frame.data.size()) && WriteAll(fd, head) &&
           WriteAll(fd, frame.data);
}

void ScanRecordReader::Append(std::span<const uint8_t> bytes) {
    // What was handed out goes once it is most of the buffer, so a long stream keeps no copy.
    if (consumed_ > 0 && consumed_ * 2 >= pending_.size()) {
        // With 60 of 100 bytes handed out, the other 40 move to the front; with 40 handed out,
        // nothing moves yet.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

std::optional<ScanRecord> ScanRecordReader::Next() {
    if (broken_) return std::nullopt;
    const size_t left = pending_.size() - consumed_;
    if (left < 5) return std::nullopt;
    const uint8_t* at = pending_.data() + consumed_;
    uint32_t length = 0;
    std::memcpy(&length, at + 1, 4);
    // Checked before waiting for the payload, so a bad length cannot keep the reader waiting. Once
    // set, broken_ stays set.
    if (!KnownKind(at[0]) || length > kMaxScanRecordPayload) {
        broken_ = true;
        return std::nullopt;
    }
    // With 12 bytes left and a length of 10, 7 < 10: consumed_ stays put, and the next call reads
    // the same header again.
    if (left - 5 < length) return std::nullopt;
    ScanRecord record{static_cast<ScanRecordKind>(at[0]), std::vector<uint8_t>(at + 5, at + 5 + length)};
    consumed_ += 5 + length;
    return record;
}

// Splits at the first zero byte, so the label may be empty; without a zero, device stays
// unchanged.
bool ReadScanDevice(std::span<const uint8_t> payload, ScannerDevice& device) {
    const auto zero = std::find(payload.begin(), payload.end(), uint8_t{0});
    if (zero == payload.end()) return false;
    device.name.assign(payload.begin(), zero);
    device.label.assign(zero + 1, payload.end());
    return true;
}

bool ReadScanFrame(std::span<const uint8_t> payload, dib& picture) {
    // Covers the four numbers read at offsets 0 to 12. The line count is not sent: ScanToDib
    // derives it from the sample size.
    if (payload.size() < 16) return false;
    return ScanToDib(payload.subspan(16), NumberAt(payload, 0), NumberAt(payload, 4), NumberAt(payload, 8),
                     NumberAt(payload, 12), picture);
}

}  // namespace halvora
