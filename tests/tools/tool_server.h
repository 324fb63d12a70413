// A test tool runs once per start with its usual arguments, or, started as
//   TOOL --serve OUT ERR
// runs one request after another in the same process, so that a corpus test pays one program
// start per worker instead of one per file (under the sanitizers a start costs more than most
// files take). tests/integration/tool_worker.h is the other end.
//
// A request on the standard input is a line with the count of its arguments, then each argument
// ended by a NUL. Its run writes its standard output and error to the files OUT and ERR (emptied
// first); when the run returns, its exit status is written as one line to the standard output.
// A run that crashes or calls exit() ends the process: the caller sees no answer and takes the
// process's end as the run's.
#pragma once

namespace halvora::testing {

using ToolMain = int (*)(int argc, char** argv);

// run(argc, argv), or the serving loop when argv[1] is --serve.
int ServeOrRun(int argc, char** argv, ToolMain run);

}  // namespace halvora::testing
