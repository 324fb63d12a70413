// Helpers of the pre-pass tests.
#include "prepass_test_support.h"
#include "test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

namespace halvora::prepass_test {

std::string FixturePath(const std::string& name) { return std::string(HALVORA_FIXTURES_DIR) + "/prepass/" + name; }

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

ScratchDir::ScratchDir() {
    const char* base = std::getenv("HALVORA_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "prepass-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool HaveTool(const std::string& name) {
    return RunTool({"/bin/sh", "-c", "command -v " + name + " >/dev/null 2>&1"}) == 0;
}

int RunTool(const std::vector<std::string>& argv, std::string* output) {
    int pipefd[2];
    // Close-on-exec, so that a child started by another thread does not hold this pipe open.
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    posix_spawn_file_actions_addclose(&actions, pipefd[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawn, not fork: forking a process under the address sanitizer copies its huge maps.
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipefd[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
    ::close(pipefd[0]);
    if (output) *output = text;
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ClassicFile::Build() {
    std::string out = "%PDF-1.4\n";
    offsets.clear();
    int size = 1;
    for (const auto& [num, body] : objects) {
        offsets[num] = out.size();
        out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
        size = std::max(size, num + 1);
    }
    xrefOffset = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    for (int num = 1; num < size; ++num) {
        char line[32];
        const auto it = offsets.find(num);
        std::snprintf(line, sizeof line, "%010zu %05d %c \n", it == offsets.end() ? size_t{0} : it->second, 0,
                      it == offsets.end() ? 'f' : 'n');
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " " + trailer + " >>\nstartxref\n" +
           std::to_string(xrefOffset) + "\n%%EOF\n";
    return out;
}

std::vector<uint8_t> RewritePlain(std::vector<uint8_t> bytes, std::deque<std::string> passwords) {
    PassRun run(std::move(passwords));
    if (run.Load(std::move(bytes)) != 1) return {};
    return run.Plain();
}

}  // namespace halvora::prepass_test
