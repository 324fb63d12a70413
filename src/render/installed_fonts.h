// Installed fonts for text whose font program is not in the document: the face name after the
// usual substitutions, the installed family most like it, and that family's file loaded into
// the font record as its FreeType face (the answer is kept per name).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;
struct TPDFFont;

// Edit distance with free adjacent transpositions, after common prefix and suffix are removed.
int EditDistance(std::u16string_view s, std::u16string_view t);
// 1 - distance / longer length (1 for two empty names); ASCII letters lower-cased with ignorecase.
double NameSimilarity(std::u16string_view a, std::u16string_view b, bool ignorecase);

// "Courier" -> "Courier New", "Helvetica" -> "Arial", "Times" -> "Times New Roman".
std::u16string SubstituteFaceName(const std::u16string& name);

// The most similar of the installed names (strictly better replaces, so the first listed wins a
// tie); name itself when none scores above 0. score gets the winner's similarity.
std::u16string ChooseInstalledFont(const std::u16string& name, const std::vector<std::u16string>& installed,
                                   double& score);

// The families fontconfig lists, in its order.
const std::vector<std::u16string>& InstalledFamilies();
// The families with TrueType font files (glyf outlines, which a simple TrueType font embeds),
// sorted without regard to case; fonts with CFF or Type 1 outlines are not among them.
std::vector<std::u16string> InstalledTrueTypeFamilies();

// Loads the installed font standing for the record into it (once: a failure is remembered).
void LoadInstalledFont(DocumentState& doc, TPDFFont& font);

}  // namespace halvora
