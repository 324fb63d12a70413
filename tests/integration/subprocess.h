// Runs a program with an argument list (no shell) and a time limit, collecting its standard output,
// so that one file that crashes or hangs a program cannot take the test run with it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace halvora::integration {

struct ProcessResult {
    bool started = false;
    bool timedout = false;  // killed after the time limit
    bool signaled = false;  // ended by a signal (a crash, or the kill after the time limit)
    int signal = 0;
    int exitcode = -1;      // when it exited normally
    std::string out;        // standard output; standard error is discarded

    bool Exited(int code) const { return started && !signaled && !timedout && exitcode == code; }
};

// argv[0] is looked up in PATH when it holds no '/'.
ProcessResult RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace halvora::integration
