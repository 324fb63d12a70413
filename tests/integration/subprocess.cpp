// posix_spawn with pipes for standard output and error, polled against a deadline.
#include "subprocess.h"

#include "reader_failures.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

// Starts a child, gathers its output until it ends or its time is up, and turns that ending into a
// ProcessResult. RunProcess answers a listed run with a made-up failure and passes the others to
// RunProcessEvenIfListed, which spawns, drains both pipes, reaps the child and hands the result to
// ReportIfFailed. One deadline, set after the spawn, covers both the reading and the wait for the
// exit. Concurrent calls keep their own pipes and results and share the mutex around the printed
// report.
extern char** environ;

namespace halvora::integration {

namespace {

// The cast cuts toward zero, so 0.9 ms left gives 0, which callers take as expired.
int64_t MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
}

// Both ends of a pipe, closed when it goes.
struct Pipe {
    int fd[2] = {-1, -1};
    // Close-on-exec keeps children spawned by other threads from inheriting a write end, which
    // would hold off end-of-file here.
    bool Open() { return pipe2(fd, O_CLOEXEC) == 0; }
    void Close(int end) {
        if (fd[end] >= 0) close(fd[end]);
        fd[end] = -1;
    }
    ~Pipe() {
        Close(0);
        Close(1);
    }
};

// Looks at the text alone, so a child that exits with 0 is still reported when it printed such a
// line.
bool SanitizerReport(const std::string& err) {
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

void ReportFailedChild(const std::vector<std::string>& argv, const ProcessResult& r) {
    static std::mutex printing;
    const std::lock_guard lock(printing);
    std::string command;
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
    const std::string how = r.timedout   ? "ran out of time"
                            : r.signaled ? "ended by signal " + std::to_string(r.signal)
                                         : "reported a sanitizer error";
    std::fprintf(stderr, "---- child %s: %s; its standard error:\n%s\n---- end of the child's standard error\n",
                 how.c_str(), command.c_str(), r.err.c_str());
    std::fflush(stderr);
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    const ReaderFailure* known = ListedReaderFailure(argv);
    if (known == nullptr) return RunProcessEvenIfListed(argv, limit);
    ProcessResult r;
    // Either signaled or timedout is set below, so Exited() is false for whatever code a caller
    // asks about.
    r.started = r.listed = true;
    r.signaled = known->crashes;
    r.signal = known->crashes ? SIGSEGV : 0;
    r.timedout = !known->crashes;
    r.err = std::string("not run: ") + known->reader + " is listed as failing on " + known->file + ": " + known->reason;
    return r;
}

ProcessResult RunProcessEvenIfListed(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    ProcessResult r;
    if (argv.empty()) return r;
    Pipe out, err;
    if (!out.Open() || !err.Open()) return r;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates at descriptors 1 and 2 lose the close-on-exec flag, so they alone survive
    // into the program.
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or read would never see end-of-file.
    out.Close(1);
    err.Close(1);
    if (rc != 0) return r;
    r.started = true;

    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[65536];
    int status = 0;
    bool exited = false;
    // Both pipes are read together: a child that fills one while the other is waited on would
    // stop. Once standard output closed and the child ended, what is left of its standard error is
    // read briefly: a process it left behind may hold that pipe open.
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        const int64_t left = MillisecondsLeft(deadline);
        if (left <= 0) {
            r.timedout = true;
            break;
        }
        if (out.fd[0] < 0 && !exited) exited = waitpid(pid, &status, WNOHANG) == pid;
        // With 5000 ms left, poll waits 1000 ms while standard output is open and 20 ms once it
        // has closed, so that the child's end is noticed soon.
        const int wait = exited ? 100 : static_cast<int>(std::min<int64_t>(left, out.fd[0] < 0 ? 20 : 1000));
        // A closed end is -1 here, an entry poll skips with revents 0.
        pollfd p[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
        const int n = poll(p, 2, wait);
        if (n == 0 && exited) break;
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        for (int k = 0; k < 2; ++k) {
            if (p[k].fd < 0 || p[k].revents == 0) continue;
            const ssize_t got = read(p[k].fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                (k == 0 ? out : err).Close(0);
                continue;
            }
            if (k == 0) {
                r.out.append(buf, static_cast<size_t>(got));
            } else if (r.err.size() < kErrorKept) {
                // Bytes past the cap are read and dropped, so the child never blocks on a full
                // pipe. With 1048000 bytes kept and 4096 read, 576 are added.
                r.err.append(buf, std::min(static_cast<size_t>(got), kErrorKept - r.err.size()));
            }
        }
    }
    out.Close(0);
    err.Close(0);

    if (!r.timedout && !exited) {
        // Output closed: the program ends now, or it closed its output and goes on; the limit holds.
        for (;;) {
            // WNOHANG instead of a blocking wait lets the deadline be checked between tries.
            const pid_t w = waitpid(pid, &status, WNOHANG);
            if (w == pid) break;
            if (w < 0 && errno != EINTR) return r;
            if (MillisecondsLeft(deadline) <= 0) {
                r.timedout = true;
                break;
            }
            usleep(2000);
        }
    }
    // After a timeout signaled stays false and exitcode -1, whatever status the kill leaves; the
    // blocking waitpid reaps the child.
    if (r.timedout) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFSIGNALED(status)) {
        r.signaled = true;
        r.signal = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        r.exitcode = WEXITSTATUS(status);
    }
    ReportIfFailed(argv, r);
    return r;
}

void ReportIfFailed(const std::vector<std::string>& argv, const ProcessResult& r) {
    // A nonzero exit code alone prints nothing: callers may expect it.
    if (r.timedout || r.signaled || SanitizerReport(r.err)) ReportFailedChild(argv, r);
}

}  // namespace halvora::integration
