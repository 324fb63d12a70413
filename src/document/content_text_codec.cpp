// The "#ooo" / "##" escapes of the page content editor.
#include "document/content_text_codec.h"

#include <algorithm>

namespace halvora {

namespace {

// Whether positions, asked in rising order, lie in one of the ranges: linear in both.
class RangeCursor {
public:
    // The ranges merged into disjoint ones in order.
    explicit RangeCursor(std::span<const ContentByteRange> ranges) {
        std::vector<ContentByteRange> sorted(ranges.begin(), ranges.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const ContentByteRange& a, const ContentByteRange& b) { return a.from < b.from; });
        for (const ContentByteRange& r : sorted) {
            // Sorted by start, a range can only overlap the last one kept: 0-5 and 3-9 become 0-9.
            // The result is disjoint and rising, which Holds depends on because it never steps
            // back.
            if (!ranges_.empty() && r.from <= ranges_.back().to) {
                ranges_.back().to = std::max(ranges_.back().to, r.to);
            } else {
                ranges_.push_back(r);
            }
        }
    }
    // Ranges that end before p are dropped for good, so a position lower than an earlier one may
    // get a wrong answer. Callers scan the content once from front to back.
    bool Holds(int32_t p) {
        while (next_ < ranges_.size() && ranges_[next_].to < p) ++next_;
        return next_ < ranges_.size() && ranges_[next_].from <= p;
    }

private:
    std::vector<ContentByteRange> ranges_;
    size_t next_ = 0;
};

bool IsWhite(uint8_t b) { return b == ' ' || b == '\n' || b == '\r' || b == '\t' || b == '\f' || b == 0; }

// The operator "ID" at p: a word of its own followed by the one whitespace byte before the data.
bool InlineDataAt(std::span<const uint8_t> content, int32_t p) {
    const auto at = static_cast<size_t>(p);
    // Requiring a byte after "ID" means one at the very end of the content starts no data, and the
    // caller can step three bytes on without passing the end.
    return at + 2 < content.size() && content[at] == 'I' && content[at + 1] == 'D' && IsWhite(content[at + 2]) &&
           (at == 0 || IsWhite(content[at - 1]));
}

}  // namespace

std::vector<ContentByteRange> LiteralDataRanges(std::span<const uint8_t> content,
                                                std::span<const ContentByteRange> skip) {
    std::vector<ContentByteRange> strings;
    RangeCursor skipped(skip);
    const auto end = static_cast<int32_t>(content.size());
    int32_t p = 0;
    while (p < end) {
        // Tested before the byte is looked at, so a "(" or "%" inside picture data opens neither a
        // string nor a comment.
        if (skipped.Holds(p)) {
            ++p;
            continue;
        }
        const uint8_t b = content[static_cast<size_t>(p)];
        // A parenthesis in a comment must not open a string. The line end itself is left for the
        // next round, which passes it as an ordinary byte.
        if (b == '%') {
            while (p < end && content[static_cast<size_t>(p)] != '\r' && content[static_cast<size_t>(p)] != '\n') ++p;
            continue;
        }
        if (b == 'I' && InlineDataAt(content, p)) {
            // To the whitespace before the first "EI" that stands as a word, or the end.
            const int32_t from = p;
            // Past "ID" and its one whitespace byte. The look back at p - 1 then starts on that
            // whitespace, so an "EI" that follows at once, with no data between, is still found.
            p += 3;
            while (p < end && !(p + 1 < end && content[static_cast<size_t>(p)] == 'E' &&
                                content[static_cast<size_t>(p + 1)] == 'I' && IsWhite(content[static_cast<size_t>(p - 1)]) &&
                                (p + 2 == end || IsWhite(content[static_cast<size_t>(p + 2)])))) {
                ++p;
            }
            // The range is inclusive and stops at the byte before "EI", or at the last byte of the
            // content when no "EI" was found.
            strings.push_back({from, p - 1});
            continue;
        }
        if (b != '(') {
            ++p;
            continue;
        }
        // Balanced parentheses nest; a backslash takes the byte after it.
        const int32_t from = p++;
        int32_t depth = 1;
        while (p < end && depth > 0) {
            const uint8_t c = content[static_cast<size_t>(p++)];
            if (c == '\\') {
                // The escaped byte is not looked at, so in "(a\)b)" the first ")" leaves the depth
                // at 1 and the last one closes the string. A backslash as the last byte takes p
                // one past the end.
                ++p;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            }
        }
        // p stands after the closing parenthesis, hence the - 1. The minimum covers a string left
        // open by a trailing backslash, where p is end + 1.
        strings.push_back({from, std::min(p, end) - 1});
    }
    return strings;
}

std::u16string ContentToEditText(std::span<const uint8_t> content, std::span<const ContentByteRange> keep) {
    std::u16string text;
    text.reserve(content.size() + content.size() / 16);
    RangeCursor kept(keep);
    for (size_t p = 0; p < content.size(); ++p) {
        const uint8_t b = content[p];
        // CR and LF stay real line ends unless they lie in a kept range: there byte 10 becomes
        // "#012". Holds is asked only for these two, still in rising order.
        if (b < 32 && ((b != 13 && b != 10) || kept.Holds(static_cast<int32_t>(p)))) {
            text += u'#';
            text += static_cast<char16_t>(u'0' + b / 64);
            text += static_cast<char16_t>(u'0' + (b / 8) % 8);
            text += static_cast<char16_t>(u'0' + b % 8);
        } else if (b == '#') {
            text += u"##";
        } else {
            text += static_cast<char16_t>(b);
        }
    }
    return text;
}

std::u16string WithCrLfLines(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 2);
    size_t p = 0;
    while (p < text.size()) {
        const char16_t c = text[p++];
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair counts as one line end; without this it would come out as two.
            if (c == u'\r' && p < text.size() && text[p] == u'\n') ++p;
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    // "a" becomes "a" with CR LF, while an empty text stays empty.
    if (!out.empty() && !out.ends_with(u"\r\n")) out += u"\r\n";
    return out;
}

std::vector<uint8_t> EditTextToContent(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    bool inescape = false;
    int32_t digits = 0, value = 0;
    for (const char16_t c : text) {
        // The first "#" opens an escape, and a second one closes it and yields a single "#".
        // Digits read in between are dropped.
        if (c == u'#') {
            if (inescape) bytes.push_back('#');
            inescape = !inescape;
            digits = value = 0;
        } else if (inescape) {
            // Every character counts towards the three, but only digits change the value: "#012"
            // runs 0, 1, 10 and gives LF. Values above 255 keep their low byte, so "#777" (511)
            // gives 255.
            if (c >= u'0' && c <= u'9') value = value * 8 + (c - u'0');
            if (++digits == 3) {
                bytes.push_back(static_cast<uint8_t>(value & 0xFF));
                inescape = false;
            }
        } else {
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        }
    }
    return bytes;
}

}  // namespace halvora
