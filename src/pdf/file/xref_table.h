// The cross-reference table of the classic reader and the trailer chain: one entry per object
// number, built from the file's classic sections, checked against the bytes, and rebuilt by
// scanning the whole file when it does not fit. findobjstart is how every reader reaches an object.
#pragma once

#include "foundation/paged_table.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// Object numbers above this are treated as damage: the table never grows past it.
inline constexpr int32_t kMaxObjectNumber = 8388607;

struct TXRefEntry {
    int32_t newnr = 0;       // number in a file being written (set by the writer)
    int32_t offset = 0;      // position of the object's header in the file buffer
    int32_t generation = 0;
    int32_t kind = 0;        // 2: stored in an object stream (offset = the stream's number)
    bool defined = false;    // a newer section already set this entry
    bool inuse = false;
    bool listedfree = false;  // the section that set the entry lists it as free
    // An update freed the object an older section lists in use: its header, still in the file,
    // is no object any more, and no scan brings it back.
    bool freed = false;
    // The file the user opened held the object in an object stream (the plain copy read here
    // holds it as a classic object); a save packs it again.
    bool packed = false;
};

struct XRefState {
    PagedTable<TXRefEntry> objs;  // indexed by object number; entry 0 is never looked up
    int32_t aobs() const { return static_cast<int32_t>(objs.size()); }
    // The first number from n on that may hold an entry, or aobs() (see PagedTable::Next).
    int32_t Next(int32_t n) const { return static_cast<int32_t>(objs.Next(static_cast<size_t>(n))); }
    bool alreadyscanned = false;

    int32_t rootobj = 0, rootgen = 0;
    bool rootsetted = false;
    int32_t infoobj = 0, infogen = 0;
    bool infosetted = false;
    int32_t eobj = 0, egen = 0;
    bool encryptsetted = false;
    int32_t trailerpos = 0;
    // The /Prev of the trailer read last (the next older section of the chain).
    int64_t trailerprev = 0;
    bool trailerprevsetted = false;
    // A trailer names a cross-reference stream (/XRefStm, a hybrid file): the table lists only
    // part of the objects, so this reader leaves the file to the pre-pass.
    bool xrefstmsetted = false;

    void Reset() { *this = XRefState{}; }
    // Grows the table to hold `entries` entries (new ones zero), never past kMaxObjectNumber.
    void Grow(int64_t entries);
};

// The integer conversion the structure readers use for tokens: an optional sign and decimal
// digits that fit 32 bits; anything else (reals, overflow, empty) does not convert.
bool TokenToInt(std::string_view token, int32_t& value);
// The same conversion for callers that carry "no number" along.
std::optional<int32_t> TokenAsInt(std::string_view token);

// Places the lexer after the header ("n g obj") of object obj. obj == -9999 moves to position gen.
bool findobjstart(DocumentState& doc, int32_t obj, int32_t gen);
// Rebuilds the table from the object headers of the whole file, once per file; linear in its size.
void ScanneGanzeDatei(DocumentState& doc, bool uselastfoundobject);
void ReadXRefSection(DocumentState& doc);
void ReadTrailer(DocumentState& doc);
void CheckXRefTable(DocumentState& doc);
// Reads the sections along /Prev from the newest one at position p; sets parse.er on failure.
void ReadXRefChain(DocumentState& doc, int32_t p);

}  // namespace halvora
