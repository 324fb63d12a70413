// The document information dictionary written on save from the information page, and the two
// date forms that it and the metadata packet use.
#pragma once

#include "pdf/file/document_info.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;

std::string PadTo4Digits(int32_t n);
std::string PadTo2Digits(int32_t n);

// bias: minutes to add to local time for universal time (negative east of Greenwich).
// "2024-01-02T03:04:05+01:00"
std::string XMPDateText(const TInfoDate& date, const TInfoTime& time, int32_t bias);
// "D:20240102030405+01'00'"
std::string PDFDateText(const TInfoDate& date, const TInfoTime& time, int32_t bias);

// The bias to write a date under: the loaded entry's own zone while the page still shows the
// loaded date and time, so that a save does not move a stored moment into this machine's zone;
// otherwise fallback (this machine's bias).
int32_t DateBias(const DocumentInfoState& info, std::string_view key, const TInfoDate& date, const TInfoTime& time,
                 int32_t fallback);

// The loaded information dictionary is written anew under its own number (and not copied).
bool InfoDictionaryWrittenAnew(const DocumentState& doc);

void WriteInfoDictionary(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
