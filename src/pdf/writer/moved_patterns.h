// Patterns made anew by a move of the shapes they fill. Pattern space is the page's, which no
// "cm" in the content moves: a moved shape filled with a pattern is filled with a copy of it
// whose /Matrix carries the move, written as an object of its own, while the other shapes keep
// the loaded pattern.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPatternRec;

// The copies are the pattern records whose resource name starts so (a move gives each a free name
// of that form, unused by the file).
inline constexpr std::string_view kMovedPatternPrefix = "/MovedPattern";
bool IsMovedPattern(const TPatternRec& pattern);

// The body of the copy (the text after its object header, up to "endobj"): the loaded dictionary
// at pattern.pos with the record's matrix in place of its own, and a tiling pattern's stream data
// as loaded. Nothing when the dictionary, or a stream whose length leads to its "endstream",
// cannot be read.
std::optional<std::string> MovedPatternBody(DocumentState& doc, const TPatternRec& pattern);

// Numbering pass, after BuildOtherResources: a number for every moved pattern that the new
// content of a changed page names, entered in save.patternres.
void ReserveMovedPatterns(DocumentState& doc, SaveInProgress& save);

// Writing pass: those patterns in the order they were reserved.
void WriteMovedPatterns(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
