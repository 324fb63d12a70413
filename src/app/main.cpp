// The program's entry for every run. A command-line conversion runs here, without the window
// libraries; a run that shows the main window or prints becomes the window program (the same
// process, the same arguments).
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/headless_run.h"
#include "app/program_folder.h"
#include "app/termination_signals.h"
#include "app/window_program.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> params(argv + 1, argv + argc);
    const std::filesystem::path progpath = halvora::ProgramFolder();
    const halvora::CommandLine cmd = halvora::ParseCommandLine(params, progpath);
    const bool prints = cmd.form == halvora::CommandForm::Print || cmd.form == halvora::CommandForm::PrintTo;
    // "-noconfig" alone asks for the start-up only (scripts run it to write the program's data
    // files): no window, so that such a run ends on a desktop too.
    const bool startuponly = params.size() == 1 && params.front() == "-noconfig";
    // Decided before the termination handlers start their watcher: the hand-over replaces the
    // process, and the window program installs its own.
    if (prints || (!startuponly && !cmd.EndsProgram() && halvora::DisplayAvailable())) {
        return halvora::RunWindowProgram(argv);
    }
    halvora::InstallTerminationHandlers();
    return halvora::RunWithoutWindow(params, progpath);
}
