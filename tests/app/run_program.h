// Runs the built program as a child process with its own environment and collects its standard
// error and exit status, with a time limit so that a hanging run cannot stall the tests.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvora::testing {

struct ProgramRun {
    bool started = false;
    bool timedout = false;
    bool signaled = false;  // ended by a signal that it did not handle
    int exitcode = -1;
    std::string err;        // standard error
};

// The program next to the test's build folder (build/<dir>/halvora for build/<dir>/tests/test_app).
std::string ProgramPath();

// env replaces the whole environment. whileRunning, when given, is called with the child's
// process id once it has started; the run then waits for the child as usual.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds limit = std::chrono::seconds(60),
                      const std::function<void(int pid)>& whileRunning = {});

}  // namespace halvora::testing
