/*
 * Looks a word up by binary search in a lower-cased, sorted copy of the correct words. List
 * entries and looked-up words go through the same folding, or matches would be missed. A word that
 * fails is recorded in the program as UTF-8.
 */
#include "model/spell_check.h"

#include "foundation/ansi_code_page.h"
#include "foundation/text_file_encoding.h"
#include "foundation/utf.h"
#include "model/program_state.h"

#include <algorithm>
#include <cwctype>

namespace halvora {

namespace {

std::u16string Folded(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        // Surrogate halves are left alone: neither is a character by itself.
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return out;
}

bool NeverWrong(char16_t c) {
    static constexpr std::u16string_view kSigns = u",.:+-=(){}[];?!*#";
    return (c >= u'0' && c <= u'9') || kSigns.find(c) != std::u16string_view::npos;
}

}  // namespace

std::u16string WordListEntry(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return IsValidUtf8(bytes) ? FromUtf8(bytes) : AnsiToUnicode(bytes);
}

SpellIndex MakeSpellIndex(const std::vector<std::string>& wortliste) {
    SpellIndex index;
    index.words.reserve(wortliste.size());
    for (const std::string& w : wortliste) index.words.push_back(Folded(WordListEntry(w)));
    // Sorted only after folding, since lowering can change the order the binary search relies on.
    std::sort(index.words.begin(), index.words.end());
    return index;
}

bool istrechtschreibfehler(ProgramState& program, std::u16string_view s) {
    // Folds and sorts the whole list on each call; loops over many words should share one index.
    return istrechtschreibfehler(program, MakeSpellIndex(program.wortliste), s);
}

bool istrechtschreibfehler(ProgramState& program, const SpellIndex& index, std::u16string_view s) {
    const std::vector<std::u16string>& words = index.words;
    if (std::binary_search(words.begin(), words.end(), Folded(s))) return false;
    // An empty s passes here too, as all_of holds for no characters; "3-5" passes, "3a" does not.
    if (std::all_of(s.begin(), s.end(), NeverWrong)) return false;
    const std::string word = ToUtf8(s);
    // Case counts here: "Teh" and "teh" become two entries.
    if (std::find(program.falscheworter.begin(), program.falscheworter.end(), word) == program.falscheworter.end())
        program.falscheworter.push_back(word);
    return true;
}

bool IsWordSeparator(char16_t c) {
    // Hyphen and apostrophe are absent, so "don't" stays one word.
    static constexpr std::u16string_view kSeparators = u"\uFFFF .;,!?()[]{}:\u00BB\u00AB\"\u201E\u201C";
    return kSeparators.find(c) != std::u16string_view::npos;
}

}  // namespace halvora
