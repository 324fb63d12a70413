// The one way the program opens a PDF file: the classic reader first, and when it gives up
// (cross-reference streams, object streams, encryption, an unreadable table) the pre-pass reads
// the file, asking for the password, and writes a plain classic copy that the classic reader
// opens in its place. The document keeps the name of the file the user chose.
#pragma once

#include "pdf/file/open_document.h"

#include <string>

namespace halvora {

class DocumentState;

// True when a document was opened; the file then heads the recent-files list.
bool openthePDFnow(DocumentState& doc, const std::string& s, PageListRows rows = PageListRows::Fill);

// The same opening without touching the recent-files list: for files the program wrote itself.
bool OpenPDFFile(DocumentState& doc, const std::string& s, PageListRows rows = PageListRows::Fill);

}  // namespace halvora
