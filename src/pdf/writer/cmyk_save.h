// The CMYK save variants: every colour and picture converted to CMYK, or only the pictures. The
// file is written to the chosen name; the document keeps its content, name and modified state.
#pragma once

#include <string>

namespace halvora {

class DocumentState;

// "Save as PDF file and convert everything to CMYK colors...": every page regenerated with CMYK
// colours and the pictures stored as CMYK. True when the file was written.
bool SaveasCMYKBtnExecute(DocumentState& doc, const std::string& name);

// "Save as PDF file and convert only pictures to CMYK colors...".
bool SavePicturesAsCMYK(DocumentState& doc, const std::string& name);

}  // namespace halvora
