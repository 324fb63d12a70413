// The SANE library driven in this process (by the scanning helper), and scanned frames as pictures.
#include "platform/scanner_sane.h"

#include "platform/dib/dib_library.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#if HALVORA_HAVE_SANE
#include "platform/lazy_library.h"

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

// The functions of the scanning library, which is opened at the first scan (it loads the USB and
// device libraries, which no other run needs); all set, or the library is taken as missing.
struct SaneFunctions {
    decltype(&sane_init) init = nullptr;
    decltype(&sane_exit) exit = nullptr;
    decltype(&sane_get_devices) getDevices = nullptr;
    decltype(&sane_open) open = nullptr;
    decltype(&sane_close) close = nullptr;
    decltype(&sane_cancel) cancel = nullptr;
    decltype(&sane_get_option_descriptor) getOptionDescriptor = nullptr;
    decltype(&sane_control_option) controlOption = nullptr;
    decltype(&sane_get_parameters) getParameters = nullptr;
    decltype(&sane_start) start = nullptr;
    decltype(&sane_read) read = nullptr;
    decltype(&sane_strstatus) strstatus = nullptr;
    bool complete = false;
};

const SaneFunctions& Sane() {
    static const SaneFunctions functions = [] {
        static LazyLibrary library("libsane.so.1");
        SaneFunctions f;
        f.complete = library.Load(f.init, "sane_init") && library.Load(f.exit, "sane_exit") &&
                     library.Load(f.getDevices, "sane_get_devices") && library.Load(f.open, "sane_open") &&
                     library.Load(f.close, "sane_close") && library.Load(f.cancel, "sane_cancel") &&
                     library.Load(f.getOptionDescriptor, "sane_get_option_descriptor") &&
                     library.Load(f.controlOption, "sane_control_option") &&
                     library.Load(f.getParameters, "sane_get_parameters") && library.Load(f.start, "sane_start") &&
                     library.Load(f.read, "sane_read") && library.Load(f.strstatus, "sane_strstatus");
        return f;
    }();
    return functions;
}

// sane_init and sane_exit around one use of the library.
class SaneSession {
public:
    SaneSession() { ok_ = Sane().complete && Sane().init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneSession() {
        if (ok_) Sane().exit();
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
            Sane().cancel(h_);
            Sane().close(h_);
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
    if (Sane().getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr) return devices;
    for (size_t i = 0; list[i] != nullptr; ++i) {
        const SANE_Device& d = *list[i];
        auto text = [](const char* s) { return std::string(s ? s : ""); };
        devices.push_back({text(d.name), text(d.vendor) + " " + text(d.model) + " (" + text(d.type) + ")"});
    }
    return devices;
}

// Sets one option by its name; the value is text converted to the option's type.
bool SetOption(SANE_Handle h, const std::string& name, const std::string& value, std::string& error) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = Sane().getOptionDescriptor(h, i);
        if (d == nullptr) break;
        if (d->name == nullptr || name != d->name) continue;
        if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) {
            error = "The scanner option " + name + " cannot be set.";
            return false;
        }
        SANE_Int info = 0;
        SANE_Status status = SANE_STATUS_INVAL;
        try {
            if (d->type == SANE_TYPE_STRING) {
                std::vector<char> text(std::max<size_t>(static_cast<size_t>(std::max<SANE_Int>(d->size, 0)), value.size() + 1), '\0');
                std::copy(value.begin(), value.end(), text.begin());
                status = Sane().controlOption(h, i, SANE_ACTION_SET_VALUE, text.data(), &info);
            } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_BOOL) {
                SANE_Word w = value == "yes" || value == "true" ? 1 : value == "no" || value == "false" ? 0 : std::stoi(value);
                status = Sane().controlOption(h, i, SANE_ACTION_SET_VALUE, &w, &info);
            } else if (d->type == SANE_TYPE_FIXED) {
                SANE_Word w = SANE_FIX(std::stod(value));
                status = Sane().controlOption(h, i, SANE_ACTION_SET_VALUE, &w, &info);
            }
        } catch (const std::exception&) {
            status = SANE_STATUS_INVAL;
        }
        if (status != SANE_STATUS_GOOD) {
            error = "The scanner option " + name + " cannot be set to " + value + ": " + Sane().strstatus(status);
            return false;
        }
        return true;
    }
    error = "The scanner has no option " + name + ".";
    return false;
}

// The threads of this process, as the system counts them (0 when it cannot be read).
int ThreadCount() {
    FILE* stat = std::fopen("/proc/self/stat", "r");
    if (stat == nullptr) return 0;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[n] = '\0';
    // The command's name in parentheses may hold spaces; the fields after it are fixed:
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime
    // cstime priority nice num_threads.
    const char* at = std::strrchr(text, ')');
    if (at == nullptr) return 0;
    int field = 0;
    for (++at; *at != '\0'; ++at) {
        if (*at != ' ') continue;
        if (++field == 18) return std::atoi(at + 1);
    }
    return 0;
}

// Backends built on the library's reader threads cancel their reader asynchronously when the read
// that ends a frame returns. A reader cancelled while it frees its buffer or ends leaves the
// allocator locked, and the next allocation of the program waits for ever. So before the read
// that may end the frame (all that is left fits into the reader's pipe, so the reader can finish),
// wait a moment for the threads the scan started to end by themselves.
void LetReaderFinish(int threadsBefore) {
    if (threadsBefore <= 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (ThreadCount() > threadsBefore && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Reads the frame that sane_start began; threadsBefore is the process's thread count before
// sane_start.
bool ReadFrame(SANE_Handle h, ScanFrame& frame, const std::function<void(int)>& onProgress, std::string& error,
               int threadsBefore) {
    SANE_Parameters p{};
    const SANE_Status got = Sane().getParameters(h, &p);
    if (got != SANE_STATUS_GOOD) {
        error = std::string("Scanning failed: ") + Sane().strstatus(got);
        return false;
    }
    if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) {
        error = "The scanner sends colours in separate passes, which is not supported.";
        return false;
    }
    const int64_t expected = p.lines > 0 && p.bytes_per_line > 0 ? int64_t{p.lines} * p.bytes_per_line : 0;
    std::vector<uint8_t>& data = frame.data;
    std::vector<uint8_t> buffer(1 << 16);
    int shown = -1;
    bool waited = false;
    while (true) {
        if (!waited && expected > 0 && static_cast<int64_t>(data.size() + buffer.size()) >= expected) {
            LetReaderFinish(threadsBefore);
            waited = true;
        }
        SANE_Int length = 0;
        const SANE_Status status = Sane().read(h, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) {
            error = std::string("Scanning failed: ") + Sane().strstatus(status);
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
        if (expected > 0 && onProgress) {
            const int percent = static_cast<int>(std::min<int64_t>(100, static_cast<int64_t>(data.size()) * 100 / expected));
            if (percent != shown) onProgress(shown = percent);
        }
    }
    frame.pixelsPerLine = p.pixels_per_line;
    frame.bytesPerLine = p.bytes_per_line;
    frame.channels = p.format == SANE_FRAME_RGB ? 3 : 1;
    frame.depth = p.depth;
    return true;
}

}  // namespace

std::vector<ScannerDevice> SaneDevices() {
    SaneSession session;
    if (!session.ok()) return {};
    return ListDevices();
}

bool SaneScanFrames(const std::string& device, const ScanSettings& settings,
                    const std::function<void(ScanFrame&&)>& onFrame, const std::function<void(int)>& onProgress,
                    std::string& error) {
    SaneSession session;
    if (!session.ok()) {
        error = "The scanning library could not be started.";
        return false;
    }
    std::string name = device;
    if (name.empty()) {
        const std::vector<ScannerDevice> devices = ListDevices();
        if (devices.empty()) {
            error = "No scanner found.";
            return false;
        }
        name = devices.front().name;
    }
    SANE_Handle raw = nullptr;
    if (Sane().open(name.c_str(), &raw) != SANE_STATUS_GOOD) {
        error = "The scanner " + name + " could not be opened.";
        return false;
    }
    SaneHandle handle(raw);
    for (const auto& [option, value] : settings.options)
        if (!SetOption(handle.get(), option, value, error)) return false;
    for (int sheet = 0;; ++sheet) {
        const int threadsBefore = ThreadCount();
        const SANE_Status status = Sane().start(handle.get());
        // An empty feeder ends a multiple scan; before the first sheet it is a failure.
        if (status == SANE_STATUS_NO_DOCS && sheet > 0) return true;
        if (status != SANE_STATUS_GOOD) {
            error = std::string("Scanning failed: ") + Sane().strstatus(status);
            return false;
        }
        ScanFrame frame;
        if (!ReadFrame(handle.get(), frame, onProgress, error, threadsBefore)) return false;
        onFrame(std::move(frame));
        if (!settings.multiple) return true;
    }
}

#endif

}  // namespace halvora
