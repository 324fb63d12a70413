#include "platform/scanner_sane.h"

#include "platform/dib/dib_library.h"

#include <cstring>

#if HALVORA_HAVE_SANE
#include <sane/sane.h>
#endif

namespace halvora {

bool ScanToDib(std::span<const uint8_t> data, int32_t pixelsPerLine, int32_t bytesPerLine, int32_t channels,
               int32_t depth, dib& picture) {
    picture.Release();
    if (pixelsPerLine <= 0 || bytesPerLine <= 0 || (channels != 1 && channels != 3) ||
        (depth != 1 && depth != 8 && depth != 16) || (depth == 1 && channels != 1))
        return false;
    const int64_t needed = (int64_t{pixelsPerLine} * channels * depth + 7) / 8;
    if (needed > bytesPerLine) return false;
    const auto lines = static_cast<int32_t>(data.size() / static_cast<size_t>(bytesPerLine));
    if (lines <= 0) return false;
    const int32_t bits = depth == 1 ? 1 : channels == 1 ? 8 : 24;
    newdib(picture, pixelsPerLine, lines, bits);
    if (picture.poi == nullptr) return false;
    const int bytes = depth / 8;
    for (int32_t y = 0; y < lines; ++y) {
        const uint8_t* in = data.data() + static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine);
        uint8_t* out = picture.TopRow(y);
        if (depth == 1) {
            // SANE's 1 is black; the picture's index 0 is black.
            for (int32_t i = 0; i < (pixelsPerLine + 7) / 8; ++i) out[i] = static_cast<uint8_t>(~in[i]);
            continue;
        }
        auto sample = [&](int32_t index) {
            if (bytes == 1) return in[index];
            uint16_t v = 0;
            std::memcpy(&v, in + 2 * index, 2);
            return static_cast<uint8_t>(v >> 8);
        };
        for (int32_t x = 0; x < pixelsPerLine; ++x) {
            if (channels == 1) {
                out[x] = sample(x);
            } else {
                out[3 * x] = sample(3 * x + 2);
                out[3 * x + 1] = sample(3 * x + 1);
                out[3 * x + 2] = sample(3 * x);
            }
        }
    }
    return true;
}

#if HALVORA_HAVE_SANE

namespace {

// sane_init and sane_exit around one use of the library.
class SaneSession {
public:
    SaneSession() { ok_ = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneSession() {
        if (ok_) sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

class SaneHandle {
public:
    explicit SaneHandle(SANE_Handle h) : h_(h) {}
    ~SaneHandle() {
        if (h_) {
            sane_cancel(h_);
            sane_close(h_);
        }
    }
    SaneHandle(const SaneHandle&) = delete;
    SaneHandle& operator=(const SaneHandle&) = delete;
    SANE_Handle get() const { return h_; }

private:
    SANE_Handle h_;
};

std::vector<ScannerDevice> ListDevices() {
    std::vector<ScannerDevice> devices;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) return devices;
    for (size_t i = 0; list[i] != nullptr; ++i) {
        const SANE_Device& d = *list[i];
        auto text = [](const char* s) { return std::string(s ? s : ""); };
        devices.push_back({text(d.name), text(d.vendor) + " " + text(d.model) + " (" + text(d.type) + ")"});
    }
    return devices;
}

class SaneScanner final : public Scanner {
public:
    bool available() const override { return true; }

    std::vector<ScannerDevice> Devices() override {
        SaneSession session;
        if (!session.ok()) return {};
        return ListDevices();
    }

    bool Scan(dib& picture, std::string& error, const std::function<bool()>& cancelled) override {
        SaneSession session;
        if (!session.ok()) {
            error = "The scanning library could not be started.";
            return false;
        }
        std::string name = chosen();
        if (name.empty()) {
            const std::vector<ScannerDevice> devices = ListDevices();
            if (devices.empty()) {
                error = "No scanner found.";
                return false;
            }
            name = devices.front().name;
        }
        SANE_Handle raw = nullptr;
        if (sane_open(name.c_str(), &raw) != SANE_STATUS_GOOD) {
            error = "The scanner " + name + " could not be opened.";
            return false;
        }
        SaneHandle handle(raw);
        SANE_Status status = sane_start(handle.get());
        SANE_Parameters p{};
        if (status == SANE_STATUS_GOOD) status = sane_get_parameters(handle.get(), &p);
        if (status != SANE_STATUS_GOOD) {
            error = std::string("Scanning failed: ") + sane_strstatus(status);
            return false;
        }
        if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) {
            error = "The scanner sends colours in separate passes, which is not supported.";
            return false;
        }
        std::vector<uint8_t> data;
        std::vector<uint8_t> buffer(1 << 16);
        while (true) {
            if (cancelled()) return false;
            SANE_Int length = 0;
            status = sane_read(handle.get(), buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
            if (status == SANE_STATUS_EOF) break;
            if (status != SANE_STATUS_GOOD) {
                error = std::string("Scanning failed: ") + sane_strstatus(status);
                return false;
            }
            if (length < 0 || static_cast<size_t>(length) > buffer.size()) {
                error = "The scanner sent more than it was asked for.";
                return false;
            }
            if (data.size() + static_cast<size_t>(length) > kMaxDibBytes) {
                error = "The scanned picture is too large.";
                return false;
            }
            data.insert(data.end(), buffer.begin(), buffer.begin() + length);
        }
        if (!ScanToDib(data, p.pixels_per_line, p.bytes_per_line, p.format == SANE_FRAME_RGB ? 3 : 1, p.depth, picture)) {
            error = "The scanner sent a picture that cannot be read.";
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Scanner> MakeSaneScanner() { return std::make_unique<SaneScanner>(); }

#endif

}  // namespace halvora
