// The window program's entry (`halvora` hands runs that show a window or print over to it): the
// termination handlers first, then the run with the command line, with the main window unless the
// command line is a conversion that ends the program.
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/headless_run.h"
#include "app/program_folder.h"
#include "app/termination_signals.h"
#include "gui/print_job.h"
#include "gui/window_run.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    halvora::InstallTerminationHandlers();
    const std::vector<std::string> params(argv + 1, argv + argc);
    const std::filesystem::path progpath = halvora::ProgramFolder();
    if (!halvora::ParseCommandLine(params, progpath).EndsProgram() && halvora::DisplayAvailable())
        return halvora::RunWithWindow(params, progpath);
    return halvora::RunWithoutWindow(params, progpath, halvora::PrintFromCommandLine);
}
