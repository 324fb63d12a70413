// Runs a program with an argument list (no shell) and a time limit, collecting its standard output
// and error, so that one file that crashes or hangs a program cannot take the test run with it.
// A child that crashes, runs out of time or reports a sanitizer error has its standard error
// printed to the test's, so that the report reaches the log.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace halvora::integration {

inline constexpr size_t kErrorKept = 1 << 20;

struct ProcessResult {
    bool started = false;
    bool timedout = false;  // killed after the time limit
    bool listed = false;    // not run: a reader listed as failing on its file (reader_failures.h)
    bool signaled = false;  // ended by a signal (a crash, or the kill after the time limit)
    int signal = 0;
    int exitcode = -1;      // when it exited normally
    std::string out;        // standard output
    std::string err;        // standard error (its first kErrorKept bytes)

    bool Exited(int code) const { return started && !signaled && !timedout && exitcode == code; }
};

// argv[0] is looked up in PATH when it holds no '/'. A reader listed as failing on the corpus file
// it is given is not started: the result is its listed failure (a crash, or the time limit spent).
ProcessResult RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// RunProcess, also when the reader is listed as failing on its file.
ProcessResult RunProcessEvenIfListed(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// Prints the standard error of a run of argv that crashed, ran out of time or reported a sanitizer
// error to the test's, in one piece even when threads run children.
void ReportIfFailed(const std::vector<std::string>& argv, const ProcessResult& r);

}  // namespace halvora::integration
