// Carrying out the command line in a run without the main window. Conversions never wait for a
// user: their messages go to the message sink (stderr), and only a conversion that succeeded ends
// with status 0. Forms that need the main window, or a subsystem this build lacks, say so and
// end with a non-zero status.
#pragma once

#include "app/command_line.h"

#include <functional>

namespace halvora {

class DocumentState;

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitNotAvailable = 2;
// A replacement that found nothing to replace: the file was left as it was.
inline constexpr int kExitNothingReplaced = 3;

// Returns the process's exit status.
// print carries out PRINT and PRINTTO when given.
int CarryOutWithoutWindow(DocumentState& doc, const CommandLine& cmd,
                          const std::function<int(DocumentState&, const CommandLine&)>& print = {});

}  // namespace halvora
