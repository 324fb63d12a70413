// The ToUnicode pass of the font reading: every unread record's ToUnicode stream becomes its
// list of code ranges.
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/cmap_stream.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_reading.h"
#include "pdf/content/font_record.h"
#include "pdf/content/to_unicode.h"
#include "pdf/file/object_lookup.h"

#include <string>

namespace halvora {

namespace {

enum class BlockMode { None, Char, Range, Skip };

// The hexadecimal digits of a token as one number; other characters are skipped, and only the
// last eight digits survive in the 32 bits.
uint32_t HexTokenValue(const std::string& t) {
    uint32_t value = 0;
    for (const char c : t) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit >= 0) value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

void AddRange(TDynaArray<TToUnicodeRange>& ranges, uint32_t from, uint32_t to, uint32_t target) {
    TToUnicodeRange* r = ranges.Add();
    r->fromcode = static_cast<uint16_t>(from & 0xFFFF);
    r->tocode = static_cast<uint16_t>(to & 0xFFFF);
    r->target = target;
}

void ReadToUnicodeStream(DocumentState& doc, TPDFFont& font) {
    const auto pos = ObjectPosition(doc, font.tounicodeobj, font.tounicodegen);
    if (!pos) return;
    FileBuffer& fb = doc.fb;
    ParsedObjectStack& ps = doc.parse;
    fb.SetLexPos(*pos);
    ps.ParseDictionary(fb);
    TCMapStreamInfo info;
    for (const TDirEntry& e : ps.dirs) ReadCMapStreamEntry(doc, e, info);
    ps.FreeParsedObject();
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
    if (data.empty()) return;
    FileBuffer fb;
    fb.Point(data.data(), static_cast<int32_t>(std::min<size_t>(data.size(), FileBuffer::kMaxLength)));
    BlockMode mode = BlockMode::None;
    int count = 0;
    uint32_t previous = 0, beforeprevious = 0;
    while (fb.fpos < fb.flen && !(cancel && *cancel)) {
        const std::string t = fb.ReadToken();
        if (t == "beginbfchar" || t == "beginbfrange") {
            mode = t == "beginbfchar" ? BlockMode::Char : BlockMode::Range;
            count = 0;
        } else if (t == "endbfchar" || t == "endbfrange") {
            mode = BlockMode::None;
        } else if (mode == BlockMode::None) {
            continue;
        } else if (t == "[" && mode != BlockMode::Skip) {
            mode = BlockMode::Skip;
        } else if (t.size() > 1 && t[0] == '<') {
            const uint32_t value = HexTokenValue(t);
            ++count;
            if (mode == BlockMode::Char && count == 2) {
                AddRange(ranges, previous, previous, value);
                count = 0;
            } else if (mode == BlockMode::Range && count == 3) {
                AddRange(ranges, beforeprevious, previous, value);
                count = 0;
            }
            beforeprevious = previous;
            previous = value;
        }
    }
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
