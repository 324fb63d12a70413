// The windows and printing (Qt Widgets, PrintSupport) live in a program of their own beside
// `halvora`, so that the command-line forms start without the window libraries, as fast as a
// command-line tool. `halvora` hands a run that shows a window or prints over to it.
#pragma once

namespace halvora {

// The window program's file name; it sits beside `halvora`.
inline constexpr const char* kWindowProgramName = "halvora_window";

// Replaces the running process by the window program with the same arguments (argv as main got
// it) and environment. Returns only when that failed, with the reason on stderr: the exit
// status to end with.
int RunWindowProgram(char** argv);

}  // namespace halvora
