#include "foundation/translation_exchange.h"

#include "foundation/ansi_code_page.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <vector>

namespace halvora {

namespace {

constexpr std::array<std::u16string_view, 20> kColumnNames = {
    u"English",  u"German",   u"Frensh",  u"Italian",  u"Japanese", u"Espannol", u"Norsk",
    u"Castella", u"Nederlands", u"Finnish", u"Serbisch", u"Romance", u"Czech",
    u"Chinese traditional", u"Chinese simplified", u"Portuguese", u"Swedish", u"Polski", u"Brazilian",
    u"Russian"};

std::u16string FlattenLineBreaks(std::u16string text) {
    for (char16_t& c : text) {
        if (c == u'\r' || c == u'\n') c = u' ';
    }
    return text;
}

std::u16string Wide(const std::filesystem::path& path) { return FromUtf8(path.string()); }

bool ValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        if (lead >= 0x80) {
            if ((lead >> 5) == 6) {
                extra = 1;
            } else if ((lead >> 4) == 14) {
                extra = 2;
            } else if ((lead >> 3) == 30) {
                extra = 3;
            } else {
                return false;
            }
        }
        if (bytes.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
        }
        i += extra + 1;
    }
    return true;
}

// The lines of a text file; nullopt when it cannot be read.
std::optional<std::vector<std::u16string>> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    std::string_view view = bytes;
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    const std::u16string text = ValidUtf8(view) ? FromUtf8(view) : AnsiToUnicode(view);
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::u16string TranslationColumnName(int32_t column) {
    if (column >= 0 && static_cast<size_t>(column) < kColumnNames.size()) {
        return std::u16string(kColumnNames[static_cast<size_t>(column)]);
    }
    const std::string number = std::to_string(column);
    return u"language" + std::u16string(number.begin(), number.end());
}

bool ExportUntranslated(const Translation& translation, const std::filesystem::path& folder, std::u16string& error) {
    for (int32_t language = 2; language <= 19; ++language) {
        std::string english, german;
        for (const TTranslationEntry& entry : translation.TranslationDictionary) {
            if (!entry.columns[static_cast<size_t>(language)].empty() || entry.columns[1].empty()) continue;
            english += UnicodeToAnsi(FlattenLineBreaks(entry.columns[0])) + "\r\n";
            german += UnicodeToAnsi(FlattenLineBreaks(entry.columns[1])) + "\r\n";
        }
        const std::string name = ToUtf8(TranslationColumnName(language)) + ".txt";
        const std::filesystem::path files[] = {folder / ("outtrans_" + name), folder / ("outtransger_" + name)};
        const std::string* texts[] = {&english, &german};
        for (int k = 0; k < 2; ++k) {
            if (!WriteFileAtomically(files[k], *texts[k])) {
                error = Wide(files[k]);
                return false;
            }
        }
    }
    return true;
}

bool ImportTranslation(Translation& translation, const std::filesystem::path& sourceFile,
                       const std::filesystem::path& translatedFile, int32_t column, std::u16string& error) {
    const auto sources = ReadLines(sourceFile);
    if (!sources) {
        error = Wide(sourceFile);
        return false;
    }
    const auto translated = ReadLines(translatedFile);
    if (!translated) {
        error = Wide(translatedFile);
        return false;
    }
    // The last line of a source text that appears twice wins, as it is met last.
    std::unordered_map<std::u16string, size_t> lineOf;
    const size_t lines = std::min(sources->size(), translated->size());
    for (size_t k = 0; k < lines; ++k) lineOf[(*sources)[k]] = k;
    for (uint32_t i = 0; i < translation.TranslationDictionary.count; ++i) {
        const auto found = lineOf.find(translation.TranslationDictionary[i].columns[0]);
        if (found != lineOf.end()) translation.SetEntryText(static_cast<int32_t>(i), column, (*translated)[found->second]);
    }
    translation.SaveTranslationFile();
    return true;
}

}  // namespace halvora
