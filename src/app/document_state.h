// The open document and the state that the main window keeps about it. The GUI's main window
// owns one; command-line runs and tests create it alone. Subsystems keep their own parts of the
// state in the member objects below and add members here as they land.
#pragma once

#include "pdf/file/file_buffer.h"
#include "pdf/file/parsed_object_stack.h"
#include "pdf/file/xref_table.h"
#include "platform/services.h"

namespace halvora {

class DocumentState {
public:
    explicit DocumentState(Services services) : services_(services) {}
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;

    Services& services() { return services_; }

    // The file buffer and lexer (fi, flen, fpos, ofi, oflen, ofpos).
    FileBuffer fb;
    // The parsed-object stack (dirs, adir, er).
    ParsedObjectStack parse;
    // The cross-reference table and what the trailers name (objs, aobs, rootobj, infoobj, eobj...).
    XRefState xref;

    // Cancel flag of the opening dialog; long readers stop when it is set.
    bool BreakingNow = false;

private:
    Services services_;
};

}  // namespace halvora
