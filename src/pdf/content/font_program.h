// The embedded data of font records: font programs (/FontFile, /FontFile2, /FontFile3), CIDSet
// and CIDToGIDMap streams, read through their filters into the record.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct TPDFFont;

// The dictionary entries of an embedded stream that its reading needs.
struct TEmbeddedStreamInfo {
    std::vector<std::string> filters;
    bool hasfilters = false;
    int32_t length = 0;
    bool lengthknown = false;
};

enum class EmbeddedStreamStatus {
    Read,           // bytes holds the decoded stream (possibly empty)
    NoLength,       // no usable /Length
    NoStream,       // "stream" does not follow the dictionary
    FilterStopped,  // a filter we cannot undo, or one whose output grew too large
};

struct TEmbeddedStream {
    EmbeddedStreamStatus status = EmbeddedStreamStatus::NoLength;
    std::vector<uint8_t> bytes;
    int32_t subtype = 0;  // from the dictionary's /Subtype when asked for: 1 Type1, 2 TrueType, 3 Type3, 4 Type0
};

// Reads the stream whose dictionary starts at the lexer: /Filter and /Length (direct or by
// reference), the bytes after "stream" (no more than the buffer holds) and the filters undone.
// A filter outside the table adds the status line "This compression is not supported: <name>
// Can not read the font: <fontnumber>". wantsubtype: also read /Subtype (font programs).
TEmbeddedStream ReadEmbeddedStream(DocumentState& doc, TEmbeddedStreamInfo& info, int32_t fontnumber,
                                   bool wantsubtype = false);

// The font program's /Subtype value as a font subtype number; 0 for values that set none.
int32_t FontProgramSubtype(const std::string& value);

// The reading pass's steps (declared with the other readers in font_detail_readers.h):
// LoadEmbeddedFontData and ReadCIDToGIDMapStream. Per record:
void LoadCIDSet(DocumentState& doc, TPDFFont& font, int32_t fontnumber);
void LoadFontProgram(DocumentState& doc, TPDFFont& font, int32_t fontnumber);
void LoadCIDToGIDMap(DocumentState& doc, TPDFFont& font, int32_t fontnumber);

}  // namespace halvora
