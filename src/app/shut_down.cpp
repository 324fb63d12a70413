// The close handler and the release of the document state at the end of the run.
#include "app/shut_down.h"

#include "model/clear_all.h"
#include "model/document_state.h"
#include "app/program_options.h"
#include "foundation/temp_files.h"
#include "pdf/file/name_tree.h"

namespace halvora {

void FormClose(DocumentState& doc) {
    doc.flags.isinclosemode = true;
    SaveProgramOptions(doc);
    doc.flags.breaknow = true;
}

void EraseTemporaryFiles(ProgramState& program) {
    try {
        for (const std::string& name : program.tempfiles) EraseTempFile(name);
        program.tempfiles.clear();
    } catch (...) {
    }
    try {
        EraseLeftoverTempFiles();
    } catch (...) {
    }
}

void FormDestroy(DocumentState& doc) {
    EraseTemporaryFiles(doc.program);
    try {
        doc.opening.inopenfile = true;
        ClearAll(doc);
        ClearDestNames(doc);
        ClearEmbeddedFiles(doc);
        ClearJava(doc);
        doc.outlines.oldouts.Clear();
        doc.outlines.bookmarks.Clear();
        doc.fb.Free();
        doc.xref.Reset();
        doc.program.lastopen.clear();
        doc.program.wortliste.clear();
        doc.program.falscheworter.clear();
    } catch (...) {
    }
}

}  // namespace halvora
