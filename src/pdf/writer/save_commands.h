// The save commands of the main window without their dialogs: Save, Save as (the dialog's file
// name is passed in; an empty name means the dialog was cancelled) and the encrypted save, which
// writes the plain save into memory, reads it through the security pre-pass and writes the
// encrypted target through a temporary file in the target's folder.
#pragma once

#include <functional>
#include <string>

namespace halvora {

class DocumentState;

// "Save": Save as for a document that was never saved.
void SaveActionExecute(DocumentState& doc, const std::string& saveAsName = {});
// "Save as...": name is the file chosen in the dialog; empty does nothing.
void SaveBtnClick(DocumentState& doc, const std::string& name);
// The encrypted save to target with the security tab's settings; true when written. On success
// the document takes the target's name and is not modified; otherwise it keeps nameBefore and is
// marked modified. source is the encrypted file the document was opened from (empty: its file
// name): while the settings are those it was opened with, its own handler encrypts the target.
bool SaveEncrypted(DocumentState& doc, const std::string& target, const std::string& nameBefore, bool backup,
                   const std::string& source = {});

// The document written to target as the Save command writes it: encrypted when the security
// settings say so (with the handler of source, by default the document's file, while they are
// unchanged), else plain. True when written. The command-line forms that save use it, so that a
// file the user did not ask to decrypt keeps its encryption.
bool SaveWithSecuritySettings(DocumentState& doc, const std::string& target, const std::string& source = {});

// "Save as PDF file and embed all TrueType Fonts...": Save as to name with every font embedded
// whose program the installed fonts provide.
void SaveandEmbedAllFontsBtnExecute(DocumentState& doc, const std::string& name);
// "Save as PDF file with CMYK colors and embed all TrueType Fonts...": saveAsCMYK is the "convert
// everything to CMYK" save, run with every font embedded.
void SaveCMYKEmbeddedFontsBtnExecute(DocumentState& doc, const std::function<void(DocumentState&)>& saveAsCMYK);
// The PDF/A-1b save to name (ConvertAndSavePDFA): false when nothing was written, with every
// reason shown.
bool MarkAsPDFAcompilantBtnExecute(DocumentState& doc, const std::string& name);
// "Save all pictures as...": folder is the text confirmed in the folder dialog; an empty text
// shows message 158 and writes nothing. Otherwise the folder is created with its parents and
// saveAllPicturesIn (the document's picture export) writes every picture into it. False when
// nothing was handed to it.
bool SaveAllPicturesBtnExecute(DocumentState& doc, const std::string& folder,
                               const std::function<void(DocumentState&, const std::string&)>& saveAllPicturesIn);

}  // namespace halvora
