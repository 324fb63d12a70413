// Interruption (SIGINT) and termination (SIGTERM) end the program without leaving temporary files:
// a watcher thread erases every temporary file still on record and ends the process with status
// 128 + the signal's number. The signal handler itself only writes the number into a pipe.
#pragma once

namespace halvora {

// Call once, early in main. False when the handlers could not be installed (the signals then
// keep their default action).
bool InstallTerminationHandlers();

}  // namespace halvora
