// One serving process per thread and tool, with the two files its runs write their output to.
#include "tool_worker.h"

#include "corpus_files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

extern char** environ;

namespace halvora::integration {
namespace tool_worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int64_t MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
}

// The first `most` bytes of a file.
std::string ReadAtMost(const fs::path& file, size_t most) {
    std::ifstream in(file, std::ios::binary);
    std::string text(most, '\0');
    in.read(text.data(), static_cast<std::streamsize>(most));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

class ServingTool {
public:
    explicit ServingTool(std::string program) : program_(std::move(program)) {}
    ServingTool(const ServingTool&) = delete;
    ServingTool& operator=(const ServingTool&) = delete;
    ~ServingTool() {
        Stop();
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }

    ProcessResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
        std::string request = std::to_string(argv.size() - 1) + "\n";
        for (size_t i = 1; i < argv.size(); ++i) request.append(argv[i]).push_back('\0');
        ProcessResult r;
        // A process that ended between requests (it cannot, short of being killed from outside)
        // is replaced once rather than blamed on this request.
        if (!Running() || !WriteAll(requests_, request)) {
            Stop();
            if (!Start() || !WriteAll(requests_, request)) {
                Stop();
                return r;
            }
        }
        r.started = true;
        Await(r, std::chrono::steady_clock::now() + limit);
        r.out = ReadBytes(folder_ / "out");
        r.err = ReadAtMost(folder_ / "err", kErrorKept);
        ReportIfFailed(argv, r);
        return r;
    }

private:
    bool Running() const { return pid_ > 0; }

    bool Start() {
        // A request written to a process that just ended must fail, not end the test with SIGPIPE.
        static const bool ignored = (signal(SIGPIPE, SIG_IGN), true);
        (void)ignored;
        if (folder_.empty()) folder_ = ScratchFolder("serving-" + fs::path(program_).filename().string());
        if (folder_.empty()) return false;
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (pipe2(in, O_CLOEXEC) != 0) return false;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string outFile = (folder_ / "out").string();
        const std::string errFile = (folder_ / "err").string();
        std::vector<std::string> args{program_, "--serve", outFile, errFile};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (rc != 0) {
            close(in[1]);
            close(out[0]);
            return false;
        }
        pid_ = pid;
        requests_ = in[1];
        answers_ = out[0];
        return true;
    }

    // The answer to the request just sent: its exit status, or how the process ended.
    void Await(ProcessResult& r, std::chrono::steady_clock::time_point deadline) {
        std::string line;
        char buf[64];
        for (;;) {
            const int64_t left = MillisecondsLeft(deadline);
            if (left <= 0) {
                r.timedout = true;
                Kill();
                return;
            }
            pollfd p{answers_, POLLIN, 0};
            const int n = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) continue;
            const ssize_t got = read(answers_, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            line.append(buf, static_cast<size_t>(got));
            if (const size_t end = line.find('\n'); end != std::string::npos) {
                r.exitcode = std::atoi(line.substr(0, end).c_str());
                return;
            }
        }
        // No answer: the run ended the process; its end is the run's.
        int status = 0;
        bool ended = false;
        while (!ended && MillisecondsLeft(deadline) > 0) {
            const pid_t w = waitpid(pid_, &status, WNOHANG);
            if (w == pid_) {
                ended = true;
            } else if (w < 0 && errno != EINTR) {
                break;
            } else {
                usleep(2000);
            }
        }
        if (!ended) {
            r.timedout = true;
            Kill();
            return;
        }
        if (WIFSIGNALED(status)) {
            r.signaled = true;
            r.signal = WTERMSIG(status);
        } else if (WIFEXITED(status)) {
            r.exitcode = WEXITSTATUS(status);
        }
        pid_ = -1;
        Stop();
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        Stop();
    }

    // Ends the process: the end of its requests lets it return; one that does not is killed.
    void Stop() {
        if (requests_ >= 0) close(requests_);
        requests_ = -1;
        if (answers_ >= 0) close(answers_);
        answers_ = -1;
        if (pid_ <= 0) return;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (MillisecondsLeft(deadline) <= 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            usleep(2000);
        }
        pid_ = -1;
    }

    std::string program_;
    fs::path folder_;
    pid_t pid_ = -1;
    int requests_ = -1;  // its standard input
    int answers_ = -1;   // its standard output
};

}  // namespace
}  // namespace tool_worker

ProcessResult RunTool(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    if (argv.empty()) return {};
    // A fresh process per run, as before the tools served: for comparing the two, or for
    // following one run alone in a debugger.
    static const bool alone = std::getenv("HALVORA_ONE_START_PER_RUN") != nullptr;
    if (alone) return RunProcess(argv, limit);
    thread_local std::map<std::string, std::unique_ptr<tool_worker::ServingTool>> tools;
    std::unique_ptr<tool_worker::ServingTool>& tool = tools[argv[0]];
    if (!tool) tool = std::make_unique<tool_worker::ServingTool>(argv[0]);
    return tool->Run(argv, limit);
}

}  // namespace halvora::integration
