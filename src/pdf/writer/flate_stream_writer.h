// Generated streams of the save: zlib-compressed data written after its dictionary, with a
// /Length that counts the compressed bytes and the line feed written after them.
#pragma once

#include "foundation/zlib_compress.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

class SaveInProgress;

// "stream" + LF, the bytes, LF, "endstream", "endobj".
void WriteStreamBody(SaveInProgress& save, std::string_view bytes);

// "<< /Length L+1 /Filter /FlateDecode", ">>" and the compressed stream.
void WriteFlateStream(SaveInProgress& save, std::string_view data);

// A font program: "<< /Length L+1 /Length1 P /Filter /FlateDecode", ">>" and the stream.
void WriteFontProgramStream(SaveInProgress& save, std::string_view program);
// The same with the entries that follow "/Length L+1" given (a Type 1 program's three lengths,
// a bare CFF program's /Subtype).
void WriteFontProgramStream(SaveInProgress& save, std::string_view program, const std::string& entries);

}  // namespace halvora
