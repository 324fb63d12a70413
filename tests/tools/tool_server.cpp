// The serving loop of the test tools (tool_server.h).
#include "tool_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::testing {

namespace {

constexpr size_t kMostArguments = 4096;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
struct FreeLine {
    void operator()(char* p) const { std::free(p); }
};

// The next request's arguments; false at the end of the input or on a malformed request.
bool ReadRequest(FILE* in, std::vector<std::string>& args) {
    args.clear();
    char* raw = nullptr;
    size_t capacity = 0;
    ssize_t got = getline(&raw, &capacity, in);
    std::unique_ptr<char, FreeLine> line(raw);
    if (got <= 0) return false;
    size_t count = 0;
    const auto parsed = std::from_chars(line.get(), line.get() + got, count);
    if (parsed.ec != std::errc() || *parsed.ptr != '\n' || count > kMostArguments) return false;
    for (size_t i = 0; i < count; ++i) {
        raw = line.release();
        got = getdelim(&raw, &capacity, '\0', in);
        line.reset(raw);
        if (got <= 0 || line.get()[got - 1] != '\0') return false;
        args.emplace_back(line.get(), static_cast<size_t>(got - 1));
    }
    return true;
}

// Points the descriptor `fd` at `path`, emptied.
bool Redirect(int fd, const char* path) {
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return false;
    const bool done = dup2(file, fd) == fd;
    close(file);
    return done;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int Serve(char* program, const char* out, const char* err, ToolMain run) {
    // Requests and answers keep descriptors of their own; a run's standard input is empty.
    std::unique_ptr<FILE, FileCloser> requests(fdopen(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3), "r"));
    const int answers = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!requests || answers < 0 || empty < 0 || dup2(empty, STDIN_FILENO) != STDIN_FILENO) return 2;
    close(empty);

    std::vector<std::string> args;
    // The standard streams of the tools that use them write through stdio (no tool turns that
    // off), so flushing stdio's buffers flushes them too. This file names no stream: a stream
    // header would set up the standard library's locales in every tool, for every run.
    while (ReadRequest(requests.get(), args)) {
        std::fflush(stdout);
        std::fflush(stderr);
        if (!Redirect(STDOUT_FILENO, out) || !Redirect(STDERR_FILENO, err)) return 2;
        std::vector<char*> argv{program};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The status a process would end with.
        const int status = run(static_cast<int>(argv.size() - 1), argv.data()) & 0xff;
        std::fflush(stdout);
        std::fflush(stderr);
        if (!WriteAll(answers, std::to_string(status) + "\n")) return 2;
    }
    return 0;
}

}  // namespace

int ServeOrRun(int argc, char** argv, ToolMain run) {
    if (argc == 4 && std::string_view(argv[1]) == "--serve") return Serve(argv[0], argv[2], argv[3], run);
    return run(argc, argv);
}

}  // namespace halvora::testing
