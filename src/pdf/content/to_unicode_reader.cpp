// The ToUnicode pass of the font reading: every unread record's ToUnicode stream becomes its
// list of code ranges.
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/cmap_stream.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_reading.h"
#include "pdf/content/font_record.h"
#include "pdf/content/predefined_cmaps.h"
#include "pdf/content/to_unicode.h"
#include "pdf/file/object_lookup.h"

#include <string>

namespace halvora {

namespace {

enum class BlockMode { None, Char, Range };

// A used CMap may use another; past this depth the chain is taken as a loop.
constexpr int kMaxUseDepth = 4;

int HexDigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hexadecimal digits of a token; other characters are skipped.
std::string HexDigits(const std::string& t) {
    std::string digits;
    for (const char c : t) {
        if (HexDigitOf(c) >= 0) digits += c;
    }
    return digits;
}

// The digits as one number; only the last eight survive in the 32 bits.
uint32_t HexValue(std::string_view digits) {
    uint32_t value = 0;
    for (const char c : digits) value = value * 16 + static_cast<uint32_t>(HexDigitOf(c));
    return value;
}

bool IsHexToken(const std::string& t) { return t.size() > 1 && t[0] == '<' && t[1] != '<'; }

void AddRange(TDynaArray<TToUnicodeRange>& ranges, uint32_t from, uint32_t to, const std::string& target) {
    TToUnicodeRange* r = ranges.Add();
    r->fromcode = static_cast<uint16_t>(from & 0xFFFF);
    r->tocode = static_cast<uint16_t>(to & 0xFFFF);
    r->target = HexValue(target);
    if (target.size() > 8) {
        // Three or more UTF-16 units: the whole text, four digits a unit.
        const size_t skip = target.size() % 4;
        for (size_t i = skip; i + 4 <= target.size(); i += 4) {
            r->longtarget += static_cast<char16_t>(HexValue(std::string_view(target).substr(i, 4)));
        }
    }
}

void ParseInto(std::span<const uint8_t> data, TDynaArray<TToUnicodeRange>& ranges, const bool* cancel, int depth);

// The predefined CMap a map names with usecmap: its mappings come before the map's own, so that
// the map's own decide where both give one.
void AddUsedCMap(const std::string& name, TDynaArray<TToUnicodeRange>& ranges, const bool* cancel, int depth) {
    if (depth >= kMaxUseDepth || name.size() < 2) return;
    const std::vector<uint8_t> bytes = PredefinedCMapBytes(std::string_view(name).substr(1));
    ParseInto(bytes, ranges, cancel, depth + 1);
}

void ParseInto(std::span<const uint8_t> data, TDynaArray<TToUnicodeRange>& ranges, const bool* cancel, int depth) {
    if (data.empty()) return;
    FileBuffer fb;
    fb.Point(data.data(), static_cast<int32_t>(std::min<size_t>(data.size(), FileBuffer::kMaxLength)));
    BlockMode mode = BlockMode::None;
    std::vector<std::string> values;  // the hexadecimal operands of the current line
    std::string previous;
    bool inarray = false, arrayvalid = false;
    uint32_t arraycode = 0;
    while (fb.fpos < fb.flen && !(cancel && *cancel)) {
        const std::string t = fb.ReadToken();
        if (t == "beginbfchar" || t == "beginbfrange") {
            mode = t == "beginbfchar" ? BlockMode::Char : BlockMode::Range;
            values.clear();
            inarray = false;
        } else if (t == "endbfchar" || t == "endbfrange") {
            mode = BlockMode::None;
        } else if (t == "usecmap") {
            if (!previous.empty() && previous[0] == '/') AddUsedCMap(previous, ranges, cancel, depth);
        } else if (mode == BlockMode::Range && t == "[") {
            // An array of targets: one for each code of the range, in order.
            inarray = true;
            arrayvalid = values.size() == 2;
            if (arrayvalid) arraycode = HexValue(values[0]);
        } else if (inarray && t == "]") {
            inarray = false;
            values.clear();
        } else if (mode != BlockMode::None && IsHexToken(t)) {
            const std::string digits = HexDigits(t);
            if (inarray) {
                if (arrayvalid && arraycode <= HexValue(values[1])) AddRange(ranges, arraycode, arraycode, digits);
                ++arraycode;
            } else {
                values.push_back(digits);
                if (mode == BlockMode::Char && values.size() == 2) {
                    AddRange(ranges, HexValue(values[0]), HexValue(values[0]), values[1]);
                    values.clear();
                } else if (mode == BlockMode::Range && values.size() == 3) {
                    AddRange(ranges, HexValue(values[0]), HexValue(values[1]), values[2]);
                    values.clear();
                }
            }
        }
        previous = t;
    }
}

void ReadToUnicodeStream(DocumentState& doc, TPDFFont& font) {
    const auto pos = ObjectPosition(doc, font.tounicodeobj, font.tounicodegen);
    if (!pos) return;
    FileBuffer& fb = doc.fb;
    fb.SetLexPos(*pos);
    TCMapStreamInfo info;
    VisitDictionaryEntries(doc.parse, fb, [&](const TDirEntry& e) { ReadCMapStreamEntry(doc, e, info); });
    font.tounicodefilters = info.filters;
    font.tounicodehasfilters = info.hasfilters;
    if (info.lengthknown) {
        font.tounicodelength = info.length;
        font.tounicodelengthknown = true;
    }
    if (!font.tounicodelengthknown) return;
    auto data = ReadCMapStreamBytes(doc, info);
    font.tounicodefilters.clear();
    if (!data) return;
    if (!data->unsupported.empty()) {
        doc.services().progress.status(doc.translation.LanguageMessage(10) + Latin1ToUtf16(data->unsupported) + u" " +
                                       doc.translation.LanguageMessage(11));
        return;
    }
    ParseToUnicodeCMap(data->bytes, font.unicoderanges, &doc.BreakingNow);
}

}  // namespace

void ParseToUnicodeCMap(std::span<const uint8_t> data, TDynaArray<TToUnicodeRange>& ranges, const bool* cancel) {
    ParseInto(data, ranges, cancel, 0);
}

void ReadToUnicodeMaps(DocumentState& doc) {
    FontState& fs = doc.fontrecords;
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        TPDFFont& font = *fs.fonts.GetObject(i);
        if (font.readdone || !font.hastounicode) continue;
        ReportFontProgress(doc, i);
        ReadToUnicodeStream(doc, font);
    }
    doc.services().progress.step(0);
}

}  // namespace halvora
