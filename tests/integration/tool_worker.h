// Runs a test tool that serves many requests in one process (tests/tools/tool_server.h): the
// result of RunProcess(argv, limit) for that one run, without a program start per file.
//
// Each thread keeps one serving process per tool (argv[0]) and sends it its requests in turn.
// The limit holds for each request. A request that crashes the process, or runs out of time and
// has it killed, gets that result with its own standard output and error, and its command line is
// reported like a failed child's; the next request starts a new process. With
// HALVORA_ONE_START_PER_RUN set, every run is a process of its own (RunProcess).
#pragma once

#include "subprocess.h"

#include <chrono>
#include <string>
#include <vector>

namespace halvora::integration {

ProcessResult RunTool(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace halvora::integration
