// The end of the program: the close handler (stops running work, writes the options) and the
// destruction of the document state. Temporary files go first, in a step of their own, so that
// no failure later in the release can leave them behind.
#pragma once

namespace halvora {

class DocumentState;
struct ProgramState;

// Closing the main window: sets isinclosemode, writes the options (also in a run started with
// "-noconfig"), sets breaknow.
void FormClose(DocumentState& doc);

// Erases the files named in tempfiles and every temporary file of the process still on record.
// Failures are ignored.
void EraseTemporaryFiles(ProgramState& program);

// Releases the whole document state after erasing the temporary files. Errors end the release
// quietly; the process ends all the same.
void FormDestroy(DocumentState& doc);

}  // namespace halvora
