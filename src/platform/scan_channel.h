// The records the scanning helper sends the program over a pipe: one tag byte, the payload's
// length (4 bytes, machine order) and the payload.
#pragma once

#include "platform/scanner.h"
#include "platform/scanner_sane.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvora {

enum class ScanRecordKind : uint8_t {
    Device = 'D',    // a scanner: its name, a zero byte, its label
    Progress = 'P',  // one byte: percent of the current frame
    Frame = 'F',     // four 4-byte numbers (pixels a line, bytes a line, channels, depth), then the samples
    Error = 'E',     // the scan failed: the message
    Done = 'K',      // the request ended well
};

struct ScanRecord {
    ScanRecordKind kind{};
    std::vector<uint8_t> payload;
};

// The largest payload a record may have: a frame of the largest picture and its numbers.
inline constexpr uint64_t kMaxScanRecordPayload = kMaxDibBytes + 16;

// Writes whole records to a file descriptor; false once a write failed (the program is gone).
bool WriteScanRecord(int fd, ScanRecordKind kind, std::span<const uint8_t> payload);
bool WriteScanText(int fd, ScanRecordKind kind, const std::string& text);
bool WriteScanFrame(int fd, const ScanFrame& frame);

// Collects the bytes read from the helper and hands out its records one by one.
class ScanRecordReader {
public:
    void Append(std::span<const uint8_t> bytes);
    // The next whole record, or nothing when more bytes are needed. A record of an unknown kind or
    // a length beyond kMaxScanRecordPayload makes the stream broken.
    std::optional<ScanRecord> Next();
    bool broken() const { return broken_; }
    // Bytes of a record not yet complete.
    bool pending() const { return pending_.size() > consumed_; }

private:
    std::vector<uint8_t> pending_;
    size_t consumed_ = 0;
    bool broken_ = false;
};

// The payloads read back; false when the payload does not have the record's shape (a frame: also
// when its samples do not make a picture).
bool ReadScanDevice(std::span<const uint8_t> payload, ScannerDevice& device);
bool ReadScanFrame(std::span<const uint8_t> payload, dib& picture);

}  // namespace halvora
