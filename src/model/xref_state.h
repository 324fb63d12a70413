// The cross-reference table of the open file and what its trailers name: one entry per object
// number, filled by the readers of the sections and by the scan that rebuilds the table.
#pragma once

#include "foundation/paged_table.h"

#include <cstdint>
#include <unordered_map>

namespace halvora {

// Object numbers above this are treated as damage: the table never grows past it.
inline constexpr int32_t kMaxObjectNumber = 8388607;

struct TXRefEntry {
    int32_t newnr = 0;       // number in a file being written (set by the writer)
    int32_t offset = 0;      // position of the object's header in the file buffer
    int32_t generation = 0;
    // 2: stored in an object stream not cut out yet (offset = the stream's number); a look-up
    // cuts the stream's objects out and makes them plain entries
    int32_t kind = 0;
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

// An object stream of a file read in place whose objects are cut out when one of them is first
// asked for: where the stream object stands in the file buffer.
struct TPendingObjectStream {
    int32_t begin = 0;
    int32_t end = 0;
    int32_t members = 0;  // the entries in use that the table gives to it
};

struct XRefState {
    PagedTable<TXRefEntry> objs;  // indexed by object number; entry 0 is never looked up
    int32_t aobs() const { return static_cast<int32_t>(objs.size()); }
    // The first number from n on that may hold an entry, or aobs() (see PagedTable::Next).
    int32_t Next(int32_t n) const { return static_cast<int32_t>(objs.Next(static_cast<size_t>(n))); }
    bool alreadyscanned = false;  // the table was rebuilt by scanning the file (it was damaged)
    // Every object of the file is in the table (a file read in place): a number it lacks is in no
    // header either, so a look-up of it sends for no scan.
    bool complete = false;
    // The object streams not cut out yet, by number, and the length of the file's own bytes (the
    // objects cut out of object streams follow them).
    std::unordered_map<int32_t, TPendingObjectStream> pendingstreams;
    int32_t filebytes = 0;
    // An object stream did not decode or did not give every object the table gives to it.
    bool cutfailed = false;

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

}  // namespace halvora
