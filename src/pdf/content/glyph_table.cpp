// The look-ups of the glyph tables, built once from the character-set rows and the glyph list.
#include "pdf/content/glyph_table.h"

#include "pdf/content/glyph_list.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace halvora {

namespace {

uint16_t ParseCode(const std::string& word) {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value > 0xFFFF) return 0;
    return static_cast<uint16_t>(value);
}

GlyphTables BuildGlyphTables() {
    GlyphTables t;
    for (int i = 0; i < kCharsetRows; ++i) {
        std::string line(LatinCharsetTable[static_cast<size_t>(i)]);
        std::string name = CutFirstWord(line);
        t.CharsetCodeTable[kUnicodeColumn][static_cast<size_t>(i)] = GlyphNameToUnicode(name);
        t.CharsetGlyphNames[static_cast<size_t>(i)] = std::move(name);
        for (size_t e = 0; e < 4; ++e) {
            const std::string decimal = CutFirstWord(line);
            CutFirstWord(line);  // the octal form says the same
            t.CharsetCodeTable[e][static_cast<size_t>(i)] = decimal == "#" ? 0 : ParseCode(decimal);
        }
    }
    return t;
}

bool ValidEncoding(int32_t e) { return e >= 0 && e <= kUnicodeColumn; }

// For each encoding, the first row of each code, built once: every character shown looks its
// code up, and a scan of the rows per character made text showing several times slower. The
// one-byte codes, which nearly every look-up asks for, are a plain table.
struct FirstRows {
    std::array<std::array<int16_t, 256>, kUnicodeColumn + 1> low;
    std::array<std::unordered_map<uint16_t, int32_t>, kUnicodeColumn + 1> high;
};

const FirstRows& FirstRowByCode(const GlyphTables& t) {
    static const FirstRows rows = [&t] {
        FirstRows r;
        for (auto& column : r.low) column.fill(-1);
        for (size_t e = 0; e < r.low.size(); ++e) {
            for (int32_t i = 0; i < kCharsetRows; ++i) {
                const uint16_t code = t.CharsetCodeTable[e][static_cast<size_t>(i)];
                if (code >= 256) {
                    r.high[e].try_emplace(code, i);
                } else if (r.low[e][code] < 0) {
                    r.low[e][code] = static_cast<int16_t>(i);
                }
            }
        }
        return r;
    }();
    return rows;
}

// The first row whose code in encoding e is code; -1 when none. Code 0 marks "not encoded".
int32_t FindRowByCode(const GlyphTables& t, uint16_t code, int32_t e) {
    if (code == 0 || !ValidEncoding(e)) return -1;
    const FirstRows& rows = FirstRowByCode(t);
    if (code < 256) return rows.low[static_cast<size_t>(e)][code];
    const auto& column = rows.high[static_cast<size_t>(e)];
    const auto it = column.find(code);
    return it == column.end() ? -1 : it->second;
}

// Unicode value to the first name of the glyph list with it (the list is in name order).
const std::unordered_map<uint16_t, std::string_view>& FirstNameByUnicode() {
    static const auto map = [] {
        std::unordered_map<uint16_t, std::string_view> m;
        for (const TGlyphUnicodePair& p : GlyphUnicodeList) m.emplace(p.unicode, p.name);
        return m;
    }();
    return map;
}

}  // namespace

const GlyphTables& InitGlyphTables() {
    static const GlyphTables tables = BuildGlyphTables();
    return tables;
}

void FreeGlyphTables() {}

std::string CutFirstWord(std::string& line) {
    const size_t blank = line.find(' ');
    std::string word;
    if (blank == std::string::npos) {
        word = std::move(line);
        line.clear();
    } else {
        word = line.substr(0, blank);
        line.erase(0, blank + 1);
    }
    return word;
}

uint16_t TranslateCharCode(uint16_t code, int32_t from, int32_t to) {
    const GlyphTables& t = InitGlyphTables();
    const int32_t row = FindRowByCode(t, code, from);
    if (row < 0 || !ValidEncoding(to)) return code;
    const uint16_t result = t.CharsetCodeTable[static_cast<size_t>(to)][static_cast<size_t>(row)];
    return result != 0 ? result : code;
}

bool CodeIsEncoded(uint16_t code, int32_t encoding) { return FindRowByCode(InitGlyphTables(), code, encoding) >= 0; }

std::u16string CharCodeToGlyphName(uint16_t code, int32_t encoding) {
    const GlyphTables& t = InitGlyphTables();
    const int32_t row = FindRowByCode(t, code, encoding);
    if (row < 0) return std::u16string(1, static_cast<char16_t>(code));
    const std::string& name = t.CharsetGlyphNames[static_cast<size_t>(row)];
    return std::u16string(name.begin(), name.end());
}

int32_t CharsetRowOfGlyphName(std::string_view name) {
    const GlyphTables& t = InitGlyphTables();
    for (int32_t i = 0; i < kCharsetRows; ++i) {
        if (t.CharsetGlyphNames[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

uint16_t GlyphNameToCharCode(std::string_view name, int32_t encoding) {
    if (!ValidEncoding(encoding)) return 0;
    const int32_t row = CharsetRowOfGlyphName(name);
    if (row < 0) return 0;
    return InitGlyphTables().CharsetCodeTable[static_cast<size_t>(encoding)][static_cast<size_t>(row)];
}

uint16_t GlyphNameToUnicode(std::string_view name) {
    const auto it = std::lower_bound(GlyphUnicodeList.begin(), GlyphUnicodeList.end(), name,
                                     [](const TGlyphUnicodePair& p, std::string_view n) { return p.name < n; });
    if (it == GlyphUnicodeList.end() || it->name != name) return 0;
    return it->unicode;
}

std::string UnicodeToGlyphName(uint16_t value) {
    const auto& map = FirstNameByUnicode();
    const auto it = map.find(value);
    return it == map.end() ? std::string() : std::string(it->second);
}

}  // namespace halvora
