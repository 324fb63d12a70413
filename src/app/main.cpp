// The program's entry: the termination handlers first, then the run with the command line.
#include "app/headless_run.h"
#include "app/program_folder.h"
#include "app/termination_signals.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    halvora::InstallTerminationHandlers();
    const std::vector<std::string> params(argv + 1, argv + argc);
    return halvora::RunWithoutWindow(params, halvora::ProgramFolder());
}
