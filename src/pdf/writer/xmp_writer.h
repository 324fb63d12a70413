// The XMP metadata stream written on save from the information page, with the PDF/A-1b
// identification when the document is saved as PDF/A.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct DocumentInfoState;

// The text as UTF-8 with the XML special characters escaped and the characters XML cannot
// hold (controls other than tab, line feed, carriage return; lone surrogates) left out.
std::string XMLEscapedUtf8(std::u16string_view text);

// The packet: lines separated by carriage returns, no line end after the last.
std::string BuildXMPPacket(const DocumentInfoState& info, int32_t bias, bool createpdfa);

// Numbering pass: the number of the metadata stream and the catalog entry for a new one.
void ReserveMetadataEntry(DocumentState& doc, SaveInProgress& save);
void WriteXMPMetadata(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
