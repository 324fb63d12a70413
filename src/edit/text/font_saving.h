// "Save font..." of the fonts list: the embedded font program of a font record, written to a
// file unchanged, and the save dialog's file type for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace halvora {

class DocumentState;

// The save dialog's file types, in the order of its filter list.
enum class FontFileType { OpenType = 0, TrueType = 1, CffType1 = 2 };

// The program that font i carries in the document (or will carry, for an added font that is
// embedded); empty for an index out of range, a font that is not embedded, and a font whose
// program could not be read.
std::span<const uint8_t> SavableFontProgram(const DocumentState& doc, int32_t i);

// The file type proposed for font i: CFF for a Type 1 font, OpenType otherwise.
FontFileType ProposedFontFileType(const DocumentState& doc, int32_t i);

// Writes the program of font i to file. Nothing is written for a font without a program; a file
// that cannot be created shows message 5 with its name. True when the file was written.
bool SaveFontProgram(DocumentState& doc, int32_t i, const std::filesystem::path& file);

}  // namespace halvora
