// Object streams and the cross-reference stream of a save whose loaded file held objects in object
// streams: those objects go back into compressed object streams, and the table that lists them is
// a compressed cross-reference stream carrying the trailer's entries.
#pragma once

#include "pdf/file/xref_stream_rows.h"
#include "pdf/writer/save_in_progress.h"

#include <string>
#include <vector>

namespace halvora {

// Objects per object stream.
inline constexpr size_t kObjectsPerStream = 100;

// Writes save.packed as object streams numbered above every other object, listing each member.
void WriteObjectStreams(SaveInProgress& save);

// The rows of a completed list (as CompleteXRefEntries gives it) as a cross-reference stream: its
// /Index pairs and its binary rows, with field widths wide enough for every value.
XRefStreamRows FormatXRefStreamRows(const std::vector<TNewXRefEntry>& table);

// Writes the cross-reference stream under the next unreserved number (its own row included) with
// /Size and the other trailer entries, and sets startxrefpos.
void WriteXRefStream(SaveInProgress& save, std::vector<TNewXRefEntry> list, const std::vector<std::string>& trailer);

}  // namespace halvora
