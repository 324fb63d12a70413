// The command line as a request: which of the program's command-line forms the parameters make
// (a conversion that ends the program, opening a file, the viewer, or none), with its files and
// numbers. Keywords and extensions are compared upper-cased; only "language" and "-noconfig" are
// case-sensitive (they are read at start-up, not here).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

enum class CommandForm {
    None,          // no form: the program starts without a file
    ExportDXF,     // a.pdf b.dxf
    ImportCSV,     // a.pdf b.csv
    Open,          // a.pdf
    Viewer,        // VIEWER a.pdf [NOFILEMENU]
    Rotate,        // ROTATE a.pdf
    PDFA1,         // PDFA1 a.pdf out.pdf
    JavaScript,    // JAVASCRIPT a.pdf script
    WriteAllPics,  // WRITEALLPICS a.pdf folder
    ReadAllPics,   // READALLPICS a.pdf folder
    Shrink,        // SHRINK a.pdf out.pdf [jpeg2000 [reduceres]]
    Print,         // PRINT a.pdf
    PrintTo,       // PRINTTO a.pdf [device [driver [port]]]
    Decrypt,       // DECRYPT a.pdf
};

// Where a "Replace ... With ..." request replaces.
enum class ReplaceWhere { SourceCode, Text, TextFlow, FormFields };

struct ReplaceRequest {
    std::string search;
    std::string replacement;
    ReplaceWhere where = ReplaceWhere::SourceCode;
};

struct CommandLine {
    CommandForm form = CommandForm::None;
    // The input PDF file, completed with the program folder when it has no folder of its own.
    std::string input;
    // The second file: the DXF file, the CSV file (completed like the input), the output file,
    // the script file or the picture folder.
    std::string target;
    bool nofilemenu = false;                 // VIEWER ... NOFILEMENU
    std::optional<int32_t> Jpeg2000ED;       // SHRINK: file size in tenths of a percent
    std::optional<int32_t> ReduceResEd;      // SHRINK: resolution reduction in percent
    std::vector<std::string> printer;        // PRINTTO: device, driver, port as given
    std::optional<ReplaceRequest> replace;   // a.pdf Replace old With new [where]

    // Whether carrying it out ends the program (every conversion; not opening or viewing).
    bool EndsProgram() const;
};

// params: P1, P2, ...; progpath: the program folder.
CommandLine ParseCommandLine(const std::vector<std::string>& params, const std::filesystem::path& progpath);

// A name without a folder is taken from the program folder when it exists there, otherwise it
// stays as given (the current folder).
std::string CompleteInputName(const std::string& name, const std::filesystem::path& progpath);

// An optional sign and decimal digits that fit 32 bits; anything else is no integer.
std::optional<int32_t> ParseIntegerParameter(std::string_view text);

// The keyword of a form as written on the command line ("ROTATE", ...), or a short name.
std::string_view CommandFormName(CommandForm form);

}  // namespace halvora
