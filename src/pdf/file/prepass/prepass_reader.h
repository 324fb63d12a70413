// The security pre-pass: reads any PDF file (classic tables, cross-reference streams, object
// streams, a damaged table, standard encryption) into the object table of PrepassState, one
// plain byte copy per object, ready for RewritePDFFile.
#pragma once

#include "pdf/file/prepass/prepass_state.h"
#include "pdf/file/prepass/prepass_steps.h"
#include "platform/services.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

// 1 when the object table is ready for the rewriter; 0 when the file cannot be opened, is
// unusable or no password was accepted (a message was shown), or at once while a pre-pass runs.
// The password is asked through services.prompter; the results are in state.results.
int LoadAndDecryptPDF(PrepassState& state, Services services, const std::string& filename);

// The same on bytes already in memory (a document saved to memory before it is encrypted), so
// that no plain copy has to go to disk. name is used in messages only.
int LoadAndDecryptPDFBytes(PrepassState& state, Services services, std::vector<uint8_t> bytes,
                           const std::string& name);

// The first steps of LoadAndDecryptPDF for a file the classic reader opens in place: its
// cross-reference data read into the table (offsets into bytes, which the state keeps) and, for
// each object stream that holds objects in use, where its object stands in the file (streams).
// No object is copied: the reader cuts an object stream's objects out when one of them is first
// asked for. 1 when the table can be used as it stands; 0 when the file is encrypted, needs a
// repair, gives its catalog in place or holds an object in use whose object stream is itself
// compressed or names no object (the whole pre-pass then reads it). Shows no message of its own.
int ReadTableInPlace(PrepassState& state, Services services, std::vector<uint8_t> bytes,
                     std::map<int32_t, ObjectStreamPlace>& streams);

// The security handler of an encrypted file with its file key, read again for a save that
// encrypts with it: the file's cross-reference data and encryption dictionary only, opened with
// the user password (UTF-8 as typed). Nothing when the file is not encrypted, cannot be read or
// the password does not open it. Shows no message.
struct SourceHandler {
    EncryptionState security;
    SecurityResults results;  // the permissions and the key length found
};
std::optional<SourceHandler> ReadSourceHandler(Services services, const std::string& filename,
                                               const std::string& userPassword);

}  // namespace halvora
