/*
 * Gives whole-document commands a temporary file to write to, a trial opening of the written copy
 * in a separate document state, and the real reopening in the open document, where success means
 * that the file opened and has at least one page.
 */
#include "document/temp_document.h"

#include "pdf/content/content_splice.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"

namespace halvora {

std::optional<TempFile> NewTempDocument(DocumentState& doc, const char* prefix) {
    try {
        return std::optional<TempFile>(std::in_place, prefix, ".pdf");
    } catch (const std::exception& e) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(e.what()));
        return std::nullopt;
    }
}

bool ReopenOwnCopy(DocumentState& doc, const std::string& file) {
    const SaveEncryptionOptions security = doc.saveoptions;
    const bool opened = OpenPDFFile(doc, file) && doc.pages.count > 0;
    // Put back whether or not the opening succeeded, so a failed one does not alter the settings
    // either.
    doc.saveoptions = security;
    return opened;
}

bool OwnCopyOpens(DocumentState& doc, const std::string& file) {
    DocumentState scratch(doc.services());
    scratch.program = doc.program;
    return OpenPDFFile(scratch, file) && scratch.pages.count > 0;
}

void ShowPageForWork(DocumentState& doc, int32_t n) {
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return;
    doc.view.pageed = n;
    // n counts from 1 while the page list and InterpretPageAgain count from 0.
    if (!doc.pages[static_cast<size_t>(n - 1)].interpreted) InterpretPageAgain(doc, n - 1);
}

}  // namespace halvora
