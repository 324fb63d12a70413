// Printing the document: each page rendered by the page painter at the zoom the print settings
// give and stretched onto the printer (Qt PrintSupport over CUPS), and the command-line print
// forms. HALVORA_PRINT_TO_PDF=FILE sends the job to Qt's PDF output in FILE instead of a
// printer, each sheet the size of its page (a hook for tests).
#pragma once

#include <cstdint>
#include <string>

class QPrinter;

namespace halvora {

class DocumentState;
struct CommandLine;

// Prints pages first .. last (1-based, clamped to the document) with the document's print
// settings. Pages whose box has no area are skipped with a message. The number of pages printed;
// -1 when the job could not start.
int32_t PrintPages(DocumentState& doc, QPrinter& printer, int32_t first, int32_t last);

// PRINT a.pdf (the default printer) and PRINTTO a.pdf [printer] without a window: exit status 0
// only when every page was printed. The driver and port of PRINTTO mean nothing under CUPS.
int PrintFromCommandLine(DocumentState& doc, const CommandLine& cmd);

}  // namespace halvora
