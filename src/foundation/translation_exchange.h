// Exchange of the dictionary with translators: the English texts a language still lacks go out
// as plain text files, one a line (with the German text beside them in a second file), and a
// returned file of translated lines comes back into one language column.
#pragma once

#include "foundation/translation.h"

#include <filesystem>
#include <string>

namespace halvora {

// The editor's column titles: "English", "German", ... "Russian", then "language20" ... "language29".
std::u16string TranslationColumnName(int32_t column);

// For each language 2 ... 19 writes "outtrans_<name>.txt" (the English texts of the entries
// whose German text is there and whose text in that language is not) and "outtransger_<name>.txt"
// (their German texts) into folder, line k of both belonging to the same entry; line breaks
// inside a text become blanks. Windows-1252 with CR LF line ends. On a failure error names the
// file and false is returned; files written before stay.
bool ExportUntranslated(const Translation& translation, const std::filesystem::path& folder, std::u16string& error);

// Every entry whose English text equals line k of `sourceFile` gets line k of `translatedFile` in
// `column`; the dictionary is then saved. Files are UTF-8 (with or without a byte-order mark) or
// else Windows-1252. On a failure error names the file and nothing changes.
bool ImportTranslation(Translation& translation, const std::filesystem::path& sourceFile,
                       const std::filesystem::path& translatedFile, int32_t column, std::u16string& error);

// The import's fixed pair: "outtrans_Russian.txt" and its translation "intrans_Russian.txt".
inline constexpr int32_t kImportColumn = 19;
inline constexpr char kImportSourceName[] = "outtrans_Russian.txt";
inline constexpr char kImportTranslatedName[] = "intrans_Russian.txt";

}  // namespace halvora
