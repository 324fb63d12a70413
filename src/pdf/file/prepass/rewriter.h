// The rewriter: writes the object table of a successful pre-pass as a classic PDF file (header,
// every object copy in number order, an optional encryption dictionary, a classic
// cross-reference table and a trailer), plain, RC4-encrypted with permissions, or encrypted again
// with the handler of the file that was opened (RC4, AES-128 or AES-256).
#pragma once

#include "pdf/file/prepass/prepass_state.h"
#include "platform/services.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

struct RewriteOptions {
    bool encrypt = false;
    std::string userpw;   // as typed (UTF-8); never stored or shown
    std::string ownerpw;  // empty: the user password stands for it
    bool print = false, modify = false, copy = false, annotate = false;
    bool fillin = false, accessibility = false, assemble = false, highquality = false;
    bool use128 = false;  // 128-bit key (/V 2 /R 3); else 40-bit (/V 1 /R 2)
    bool aes256 = false;  // AES-256 (/V 5 /R 6) in place of RC4
    int pdfVersionIndex = -1;  // the version box: 0..5 = "%PDF-1.2" .. "%PDF-1.7", else "%PDF-1.3"
    // With encrypt: the opened file's handler, used as it is in place of the settings above
    // (its revision, method, /O, /U, /P and file key, and the first /ID element they hang on).
    const EncryptionState* keep = nullptr;
};

// Writes filename through a temporary file in its folder, renamed over it when complete; an
// existing file is replaced only then. 1 when the file is complete; 0 when it cannot be created
// or written (a message was shown; the target is untouched) or when no pre-pass is ready. After
// a success the pre-pass's file buffer is freed: a second rewrite needs a new pre-pass.
int RewritePDFFile(PrepassState& state, Services services, const std::string& filename,
                   const RewriteOptions& options);

// The same output into memory, for a plain copy that the classic reader can load without a file
// on disk. idName takes the file name's place in the document ID. The pre-pass is used up: its
// file buffer and the copies written go while the output is made (the object table stays).
int RewritePDFToMemory(PrepassState& state, Services services, std::vector<uint8_t>& out,
                       const RewriteOptions& options, const std::string& idName = {});

}  // namespace halvora
