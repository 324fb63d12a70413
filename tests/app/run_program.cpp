// Starting the built program with fork and execve, reading its standard error.
#include "run_program.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace halvora::testing {

std::string ProgramPath() {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "halvora").string();
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                      std::chrono::milliseconds limit, const std::function<void(int pid)>& whileRunning) {
    ProgramRun run;
    const std::string program = ProgramPath();
    std::vector<std::string> argstrings{program};
    argstrings.insert(argstrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argstrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envstrings;
    for (const auto& [k, v] : env) envstrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& e : envstrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    int errpipe[2];
    if (pipe2(errpipe, O_CLOEXEC) != 0) return run;
    const pid_t pid = fork();
    if (pid < 0) {
        close(errpipe[0]);
        close(errpipe[1]);
        return run;
    }
    if (pid == 0) {
        dup2(errpipe[1], STDERR_FILENO);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(errpipe[1]);
    run.started = true;
    if (whileRunning) whileRunning(pid);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedout = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{errpipe[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t got = read(errpipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        run.err.append(buffer, static_cast<size_t>(got));
    }
    close(errpipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitcode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signaled = true;
    return run;
}

}  // namespace halvora::testing
