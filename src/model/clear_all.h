// Emptying the open document before another file is read and when it is closed: everything the
// document's lists own is released, and the lists stay ready for the next file.
#pragma once

namespace halvora {

class DocumentState;

// Leaves the file buffer, the program's data (options, recent files, word lists, temporary
// files), the outlines, the name trees and the work lists alone.
void ClearAll(DocumentState& doc);

}  // namespace halvora
