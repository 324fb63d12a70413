// The cross-reference table of the classic reader and the trailer chain: one entry per object
// number, built from the file's classic sections, checked against the bytes, and rebuilt by
// scanning the whole file when it does not fit. findobjstart is how every reader reaches an object.
#pragma once

#include "model/xref_state.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;
class FileWindow;

// The integer conversion the structure readers use for tokens: an optional sign and decimal
// digits that fit 32 bits; anything else (reals, overflow, empty) does not convert.
bool TokenToInt(std::string_view token, int32_t& value);
// The same conversion for callers that carry "no number" along.
std::optional<int32_t> TokenAsInt(std::string_view token);

// Places the lexer after the header ("n g obj") of object obj. obj == -9999 moves to position gen.
bool findobjstart(DocumentState& doc, int32_t obj, int32_t gen);
// The same, with the header read through window over the file, for passes that look objects up
// all over a long file and read nothing behind their headers.
bool findobjstart(DocumentState& doc, int32_t obj, int32_t gen, FileWindow& window);
// Rebuilds the table from the object headers of the whole file, once per file; linear in its size.
void ScanneGanzeDatei(DocumentState& doc, bool uselastfoundobject);
void ReadXRefSection(DocumentState& doc);
void ReadTrailer(DocumentState& doc);
void CheckXRefTable(DocumentState& doc);
// Reads the sections along /Prev from the newest one at position p; sets parse.er on failure.
void ReadXRefChain(DocumentState& doc, int32_t p);

}  // namespace halvora
