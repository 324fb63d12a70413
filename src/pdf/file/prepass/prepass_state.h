// The state the pre-pass keeps between LoadAndDecryptPDF and RewritePDFFile: the whole file in
// the pre-pass buffer, the object table with one plain byte copy per object, the catalog and
// information references, the trailer's /ID, the encryption state and the pass's flags.
#pragma once

#include "foundation/paged_table.h"
#include "pdf/file/prepass/prepass_buffer.h"
#include "pdf/file/prepass/prepass_dict.h"
#include "pdf/file/security/standard_security.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

// Object numbers above this are refused; it also bounds the object table (2^23 entries).
inline constexpr int32_t kMaxPrepassObjectNumber = 8388607;

// One entry of the object table, indexed by object number.
struct TPrepassObj {
    int32_t offset = 0;   // file offset; for a compressed object the number of its object stream
    int32_t gen = 0;      // generation; for a compressed object its index in the stream (unused)
    int32_t kind = 0;     // 2 compressed; else the type of a cross-reference stream entry, 0 classic
    bool defined = false; // set by the newest cross-reference section that lists the object
    bool inuse = false;   // the object exists and is to be written
    bool unpacked = false;  // the copy was cut out of an object stream
    std::vector<uint8_t> data;  // the object's plain copy, from its header to its "endobj"
};

class PrepassState final : public SecurityDictSource {
public:
    PrepassState();

    // The numbered user-interface texts the pass shows (5, 10, 26, 27, 56). English by default;
    // the application points this at its translation.
    std::function<std::u16string(int)> languageMessage;

    PrepassBuffer buffer;
    PrepassDict dict;                 // the entries of the dictionary parsed last
    PagedTable<TPrepassObj> objs;     // the object table; its size is the count

    bool rootFound = false;
    int32_t rootNum = 0, rootGen = 0;
    bool infoFound = false;
    int32_t infoNum = 0, infoGen = 0;
    bool idFound = false;
    std::string idToken;              // the raw first element of the trailer's /ID
    // Where a trailer gives the catalog as a dictionary of its own instead of a reference: the
    // position after its /Root key in the file; -1 when none did.
    int32_t directRootPos = -1;

    EncryptionState security;
    SecurityResults results;          // what the open sequence reads after a successful pass

    bool damaged = false;
    bool passwordRefused = false;     // the file is encrypted and no password given opened it
    bool ciphersMissing = false;      // the file is encrypted and the cipher library is missing
    bool busy = false;
    bool ready = false;               // a pass succeeded and its table waits for the rewriter

    int32_t count() const { return static_cast<int32_t>(objs.size()); }
    // The first number from n on that may hold an object (numbers of blocks never written are
    // skipped), or count(): loops over the table visit what the file holds, not every number.
    int32_t Next(int32_t n) const { return static_cast<int32_t>(objs.Next(static_cast<size_t>(n))); }
    // Grows the table to n entries (new entries all zero); false when n passes the cap.
    bool GrowTable(int64_t n);
    // Frees the copies, the table, the references and the buffer.
    void Clear();

    // Parses the dictionary at the buffer position into dict; sets damaged when there is none.
    bool PrepassParseDict();
    // Moves past the header of object n in the current buffer ("n g obj"); false when n is not a
    // plain object of the table whose offset lies in the buffer.
    bool PrepassGotoObject(int64_t n);

    // For the security handler, over the whole-file buffer.
    std::optional<int32_t> GotoObject(int32_t objnum) override;
    std::vector<SecurityDictEntry> ParseDictAt(int32_t pos) override;

    std::u16string Text(int n) const;
};

}  // namespace halvora
