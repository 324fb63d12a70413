// What the program keeps for the whole run beside the open document: its folder and command
// line, the settings of the options file, the recent files and favourite folders, the word lists
// and the temporary files to erase at the end. Filled at start-up, released at shut-down.
#pragma once

#include "model/dxf_options.h"
#include "foundation/options_file.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvora {

// Local time plus Bias gives universal time, in minutes.
struct TTimeZoneInformation {
    int32_t Bias = 0;
};

struct ProgramState {
    // The command-line parameters P1, P2, ... (without the program name).
    std::vector<std::string> params;
    // The program folder, ending in a separator: "translate.dat", "words.dat" and input files
    // named without a folder are looked up here.
    std::filesystem::path progpath;
    TOptions options;

    // Favourite folders (the list PrefListBox), each ending in a separator, newest first.
    std::vector<std::string> PrefListBox;
    // Recent files, newest first.
    std::vector<std::string> lastopen;
    // The file last opened from the file browser.
    std::string lastfilename;
    // The folder the file browser shows first.
    std::filesystem::path foldertoselect;

    // Correctly spelled words and words marked as misspelled, as the files hold them.
    std::vector<std::string> wortliste;
    std::vector<std::string> falscheworter;
    // The spell-check actions (ShowSpellErrorsCheck, AddwordAction) are shown: "words.dat" loaded.
    bool spellcheckactionsvisible = false;

    // Temporary files that must not outlive the run, erased at shut-down.
    std::vector<std::string> tempfiles;

    int64_t starttime = 0;  // steady-clock milliseconds at start-up
    TTimeZoneInformation timezone;
    bool ZeigerBtnchecked = true;  // the pointer tool is the active tool

    // Default annotation colours (blue in the high byte).
    int32_t defaultcommentcolor = 0x00FFFF;   // notes, fields, links, shapes: yellow
    int32_t defaultcommentcolor4 = 0x0000FF;  // strikeout: red
    int32_t defaultcommentcolor5 = 0x00FFFF;  // highlight: yellow
    int32_t defaultcommentcolor6 = 0x008000;  // underline: green

    // The DXF panel's options (the DXF export reads them; the window shows and keeps them).
    DxfExportOptions dxfexport;
};

}  // namespace halvora
