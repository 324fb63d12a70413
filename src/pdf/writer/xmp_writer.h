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

// The loaded metadata stream is copied as it is, not rebuilt: the file had one and an information
// dictionary, and the information page still holds what that dictionary gave it (the six texts
// and every date it stated), so a rebuilt packet would say nothing new and only lose what the
// packet alone holds (conformance claims, language, document IDs, other schemas). Never for PDF/A.
bool LoadedMetadataKept(const DocumentState& doc);

// Numbering pass: the number of the metadata stream and the catalog entry for a new one.
void ReserveMetadataEntry(DocumentState& doc, SaveInProgress& save);
void WriteXMPMetadata(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
