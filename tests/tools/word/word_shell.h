// Running the word tool and outside readers from the word tests: command lines made of fixed
// words and paths inside the test's own folder.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace halvora::word::testing {

struct ShellRun {
    int exitcode = -1;
    std::string out;
};

// Standard error is discarded unless errfile names where to keep it.
inline ShellRun Shell(const std::string& commandline, const std::string& errfile = "/dev/null") {
    ShellRun r;
    FILE* pipe = popen((commandline + " 2>" + errfile).c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool Installed(const std::string& name) { return Shell("command -v " + name).exitcode == 0; }

inline std::filesystem::path TempDir(const std::string& name) {
    const char* tmp = std::getenv("HALVORA_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / ("word_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace halvora::word::testing
