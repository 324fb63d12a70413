// The scanner that runs each request in the scanning helper and reads its records.
#include "platform/scanner_child.h"

#include "platform/scan_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace halvora {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path DefaultHelper() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return kScanHelperName;
    const fs::path beside = exe.parent_path() / kScanHelperName;
    if (fs::exists(beside, error)) return beside;
    return exe.parent_path().parent_path() / kScanHelperName;
}

// One run of the helper: its process and the read end of its records. However the run ends, the
// process is ended and reaped.
class HelperRun {
public:
    HelperRun() = default;
    HelperRun(const HelperRun&) = delete;
    HelperRun& operator=(const HelperRun&) = delete;
    ~HelperRun() { End(0ms); }

    bool Start(const fs::path& helper, const std::vector<std::string>& args, std::string& error) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            error = std::string("The scanning helper could not be started: ") + std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        const std::string program = helper.string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // A group of its own: a cancel ends the helper together with any reader process a backend
        // started.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(ends[0]);
            error = "The scanning helper " + program + " could not be started: " + std::strerror(rc);
            return false;
        }
        fd_ = ends[0];
        return true;
    }

    // Reads what the helper sent within `wait` into reader; false once its output has ended.
    bool Read(ScanRecordReader& reader, std::chrono::milliseconds wait) {
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (n <= 0) return n == 0 || errno == EINTR;
        uint8_t buffer[1 << 16];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        reader.Append({buffer, static_cast<size_t>(got)});
        return true;
    }

    // Ends the run: the helper may take `grace` to end by itself (closing the scanner politely),
    // then it is killed.
    void End(std::chrono::milliseconds grace) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (pid_ <= 0) return;
        const pid_t pid = std::exchange(pid_, -1);
        if (Reaped(pid, grace)) return;
        ::kill(-pid, SIGKILL);
        if (Reaped(pid, 500ms)) return;
        // A process killed inside a device driver's call ends when the call returns; the program
        // does not wait for that.
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    }

    // How the helper's output ended, for a message: its exit status or signal.
    std::string Ending() {
        if (pid_ <= 0) return "";
        int status = 0;
        if (!Reaped(pid_, 1s, &status)) return "";
        pid_ = -1;
        if (WIFSIGNALED(status)) return " (ended by signal " + std::to_string(WTERMSIG(status)) + ")";
        if (WIFEXITED(status)) return " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
        return "";
    }

private:
    static bool Reaped(pid_t pid, std::chrono::milliseconds within, int* status = nullptr) {
        const auto until = std::chrono::steady_clock::now() + within;
        while (true) {
            const pid_t done = ::waitpid(pid, status, WNOHANG);
            if (done == pid || (done < 0 && errno == ECHILD)) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(2ms);
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
};

// How often a scan asks whether it was cancelled while the helper works.
constexpr auto kCancelPoll = 20ms;
// How long a helper that has answered may take to close the scanner and end.
constexpr auto kClosingGrace = 2s;

class ChildScanner final : public Scanner {
public:
    explicit ChildScanner(fs::path helper) : helper_(std::move(helper)) {}

    bool available() const override { return true; }

    std::vector<ScannerDevice> Devices() override {
        std::vector<ScannerDevice> devices;
        HelperRun run;
        std::string error;
        if (!run.Start(helper_, {"devices"}, error)) return devices;
        ScanRecordReader reader;
        for (bool open = true; open;) {
            open = run.Read(reader, 1s);
            while (std::optional<ScanRecord> record = reader.Next()) {
                if (record->kind == ScanRecordKind::Done) {
                    run.End(kClosingGrace);
                    return devices;
                }
                ScannerDevice device;
                if (record->kind == ScanRecordKind::Device && ReadScanDevice(record->payload, device))
                    devices.push_back(std::move(device));
            }
            if (reader.broken()) break;
        }
        return {};
    }

    bool Scan(dib& picture, std::string& error, const std::function<bool()>& cancelled) override {
        bool got = false;
        const bool ok = ScanPictures({}, [&](dib d) { picture = std::move(d), got = true; }, {}, error, cancelled);
        return ok && got;
    }

    bool ScanPictures(const ScanSettings& settings, const std::function<void(dib)>& onPicture,
                      const std::function<void(int)>& onProgress, std::string& error,
                      const std::function<bool()>& cancelled) override {
        // A scan cancelled before it began starts nothing.
        if (cancelled()) return false;
        std::vector<std::string> args{"scan"};
        if (!chosen().empty()) args.insert(args.end(), {"--device", chosen()});
        if (settings.multiple) args.push_back("--multiple");
        for (const auto& [option, value] : settings.options) args.insert(args.end(), {"--option", option, value});
        HelperRun run;
        if (!run.Start(helper_, args, error)) return false;
        ScanRecordReader reader;
        while (true) {
            if (cancelled()) return false;  // the run's end kills the helper
            const bool open = run.Read(reader, kCancelPoll);
            while (std::optional<ScanRecord> record = reader.Next()) {
                if (cancelled()) return false;
                switch (record->kind) {
                case ScanRecordKind::Progress:
                    if (onProgress && record->payload.size() == 1) onProgress(record->payload[0]);
                    break;
                case ScanRecordKind::Frame: {
                    dib picture;
                    if (!ReadScanFrame(record->payload, picture)) {
                        error = "The scanner sent a picture that cannot be read.";
                        return false;
                    }
                    onPicture(std::move(picture));
                    break;
                }
                case ScanRecordKind::Error:
                    error.assign(record->payload.begin(), record->payload.end());
                    run.End(kClosingGrace);
                    return false;
                case ScanRecordKind::Done:
                    run.End(kClosingGrace);
                    return true;
                case ScanRecordKind::Device:
                    break;
                }
            }
            if (reader.broken()) {
                error = "The scanning helper sent data that cannot be read.";
                return false;
            }
            if (!open) {
                error = "The scanning helper ended before the scan was finished" + run.Ending() + ".";
                return false;
            }
        }
    }

private:
    fs::path helper_;
};

}  // namespace

std::unique_ptr<Scanner> MakeChildScanner(fs::path helper) {
    return std::make_unique<ChildScanner>(helper.empty() ? DefaultHelper() : std::move(helper));
}

}  // namespace halvora
