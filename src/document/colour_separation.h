// "Separate to cyan, magenta, yellow and black...": the open document becomes a new, untitled
// document of four grey plates: every page as the cyan plate, then as the magenta, the yellow and
// the black plate, each grey level 255 minus the plate's ink.
#pragma once

namespace halvora {

class DocumentState;

// True when the merged plates are the document (untitled, not modified). On any failure the
// document from before is read again under its own name and marked modified; the user's file is
// never written and no temporary file remains.
bool SeparateBtnExecute(DocumentState& doc);

}  // namespace halvora
