// The stages of the pre-pass reader, shared by its source files: finding the start of the
// cross-reference data, the classic sections, the cross-reference streams, the table check and
// rebuild, the object copies and the objects of object streams.
#pragma once

#include "pdf/file/prepass/prepass_state.h"
#include "platform/services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// A chain of /Prev longer than this is taken as hostile and ends there.
inline constexpr int kMaxPrepassSections = 4096;

// Where an object stream's object stands in the file: from its header to after its "endobj".
struct ObjectStreamPlace {
    int32_t begin = 0;
    int32_t end = 0;
};

struct PrepassRun {
    PrepassState& st;
    Services services;
    int32_t startOffset = 0;
    bool startIsXRefStream = false;
    int32_t lastXRefStreamObj = -1;  // the cross-reference stream object read last, or -1
};

// Finds "%%EOF" (or "%%EO") and the "startxref" offset before it; false when either is missing.
bool FindStartOffset(PrepassRun& run);
void ReadClassicSections(PrepassRun& run);
// The cross-reference phase: the classic sections or the cross-reference streams along /Prev,
// with the table checked against the file (and rebuilt from the headers where it does not fit).
void ReadCrossReference(PrepassRun& run);
void ReadXRefStreams(PrepassRun& run);
// The cross-reference stream that a classic trailer names in /XRefStm (a hybrid file): its rows
// fill the objects that the newer sections and the section's own table left undefined.
void ReadHybridXRefStream(PrepassRun& run, int32_t offset);
// Whether a classic section ("xref" within the first tokens) starts at offset; the position is
// then just after "xref".
bool StartsClassicSection(PrepassState& st, int32_t offset);
// Reads the classic section whose "xref" was just read: its rows, its trailer's entries and the
// stream its /XRefStm names. Returns the trailer's /Prev; marks the state damaged when the rows
// do not end with "trailer".
std::optional<int32_t> ReadClassicSectionHere(PrepassRun& run, std::set<int32_t>& visited);

// Checks that each plain object's offset holds its number (rebuilding the table by scanning
// when one does not) and drops compressed objects whose object stream is unusable.
void CheckObjectTable(PrepassState& st);
// Rebuilds the plain entries from the "n g obj" headers of the whole file.
void RescanWholeFile(PrepassState& st);

// Whether the cross-reference data left the pass without a usable table: damage, no object in
// use, or no catalog.
bool NeedsRepair(const PrepassState& st);
// Rebuilds the table from the object headers and takes the trailer entries from every trailer
// of the file, the newest first.
void RepairByScanning(PrepassRun& run);
// Makes a catalog that a trailer gave as a dictionary into an object of its own and names it.
void AddDirectCatalog(PrepassState& st);
// Makes each page-tree child that a /Kids array holds as a dictionary in place (instead of a
// reference) an object of its own after the others, and puts the reference in its place.
void AddPageKidsWrittenInPlace(PrepassState& st);

// Takes /Root, /Info, /ID and /Encrypt from the dictionary parsed last (a trailer or a
// cross-reference stream). With idReplaces every /ID found replaces the one kept before.
void NoteTrailerEntries(PrepassState& st, bool idReplaces);
// The /Prev of the dictionary parsed last, when it is a usable offset into the buffer.
std::optional<int32_t> PrevOffset(const PrepassState& st);
// The /XRefStm of the dictionary parsed last, when it is a usable offset into the buffer.
std::optional<int32_t> XRefStmOffset(const PrepassState& st);

// Applies the filter names in order (the four the pre-pass knows); false, after a status line
// for an unknown filter, when the data cannot be used.
bool DecodePrepassStream(PrepassRun& run, std::vector<uint8_t>& data, const std::vector<std::string>& filters);
// The same with the status line's text given (the pre-pass's text 10) and shown on progress.
bool DecodeStreamFilters(Progress& progress, const std::function<std::u16string()>& unsupportedText,
                         std::vector<uint8_t>& data, const std::vector<std::string>& filters);
// Undoes predictor 2 (TIFF) or 10 and above (PNG) of a cross-reference stream, one byte a sample.
void UndoXRefPredictor(std::vector<uint8_t>& data, int32_t predictor, int32_t columns);
uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c);

// Where the data of a stream ends: "endstream" is searched from start in the block; nullopt
// when there is none. declared is the object's /Length, or -1 when it is unknown.
struct StreamExtent {
    int32_t length = 0;          // the data length (may be 0 or less for a degenerate stream)
    int32_t afterEndstream = 0;  // the position after "endstream"
    int32_t distance = 0;        // L: from start to after "endstream"
};
std::optional<StreamExtent> FindStreamExtent(const uint8_t* data, int32_t size, int32_t start, int32_t declared);
// The integer that the object whose header starts at offset holds ("n g obj" then the value);
// nullopt when there is no such header or no plain integer after it.
std::optional<int64_t> IntegerObjectValue(const uint8_t* data, int64_t size, int64_t offset);
// First occurrence of pattern in data[from, to); -1 when none.
int64_t FindPattern(const uint8_t* data, int64_t from, int64_t to, std::string_view pattern);

// Copies and normalises every plain object (strings re-encoded and decrypted, streams decrypted).
void CopyObjects(PrepassRun& run);
// Leaves out the plain entries that name no object to copy, as CopyObjects does (object 0, the
// cross-reference stream read last, offsets outside the file), then finds where each object
// stream that objects in use are stored in stands in the file: the bytes CopyObjects would copy.
// A stream that is compressed itself or out of use is not listed.
std::map<int32_t, ObjectStreamPlace> FindObjectStreams(PrepassRun& run);
// Gives every compressed object a plain copy from its object stream, then drops the streams.
void ResolveCompressedObjects(PrepassRun& run);
// Decrypts the attached files under /EFF: the streams that attachment entries name in /EF,
// whether or not they say /Type /EmbeddedFile. Runs once every object has a plain copy.
void DecryptAttachmentStreams(PrepassRun& run);
// Copies the listed plain objects from the file again and decrypts their streams as attached
// files (their own /Crypt filter, else /EFF).
void CopyAttachmentsAgain(PrepassRun& run, const std::set<int32_t>& numbers);

// The progress label ("Loop 1::", s, ";", count) and, every 1000 objects, the bar.
void ShowLoopProgress(Progress& progress, std::u16string_view loop, int32_t s, int32_t count);
// Whether a loop over the table shows its progress at entry s: at objects in use, every 1000th
// entry and the last. Numbers without an object cost nothing, so one high number does not make
// millions of label updates.
inline bool ShowsProgress(const TPrepassObj& obj, int32_t s, int32_t count) {
    return obj.inuse || s % 1000 == 0 || s + 1 == count;
}

}  // namespace halvora
