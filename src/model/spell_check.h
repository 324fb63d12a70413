// The spelling test of one word against the correct words ("words.dat" and the user's
// "wordlist.txt"), compared without regard to case; words found wrong are collected once each so
// that the user can add them to his list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct ProgramState;

// The correct words, case-folded and sorted for look-up.
struct SpellIndex {
    std::vector<std::u16string> words;
};
SpellIndex MakeSpellIndex(const std::vector<std::string>& wortliste);

// A word of a list file: UTF-8 when valid, else Windows-1252, without a byte-order mark.
std::u16string WordListEntry(std::string_view bytes);

// True when s counts as a spelling error: it is not among the correct words (ignoring case), not
// empty and not made only of digits and the signs , . : + - = ( ) { } [ ] ; ? ! * #. An error is
// added to the program's falscheworter unless that already holds it. index is made from the
// program's wortliste; the second form makes it for this one word.
bool istrechtschreibfehler(ProgramState& program, const SpellIndex& index, std::u16string_view s);
bool istrechtschreibfehler(ProgramState& program, std::u16string_view s);

// Whether the character ends a word of a shown text (blank, punctuation, quotes, code 0).
bool IsWordSeparator(char16_t c);

}  // namespace halvora
