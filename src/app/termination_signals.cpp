// SIGINT and SIGTERM handling: a pipe from the handler to a watcher thread that cleans up.
#include "app/termination_signals.h"

#include "foundation/temp_files.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace halvora {

namespace {

// The write end of the pipe; set once before the handlers are installed.
volatile sig_atomic_t signalPipe = -1;

void OnTerminationSignal(int signo) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signo);
    if (signalPipe >= 0) {
        [[maybe_unused]] const ssize_t written = write(signalPipe, &number, 1);
    }
    errno = saved;
}

[[noreturn]] void WatchForSignals(int readEnd) {
    unsigned char number = 0;
    for (;;) {
        const ssize_t got = read(readEnd, &number, 1);
        if (got == 1) break;
        if (got < 0 && errno == EINTR) continue;
        // The pipe cannot fail while the write end is open; should it, end as for SIGTERM.
        number = SIGTERM;
        break;
    }
    try {
        EraseLeftoverTempFiles();
    } catch (...) {
    }
    _exit(128 + number);
}

}  // namespace

bool InstallTerminationHandlers() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    try {
        std::thread(WatchForSignals, ends[0]).detach();
    } catch (...) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    signalPipe = ends[1];
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    const bool installed = sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
    return installed;
}

}  // namespace halvora
