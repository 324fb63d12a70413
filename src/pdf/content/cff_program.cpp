/*
 * Parses a bare CFF font into byte positions and writes a new copy of it with one more glyph at
 * the end. Read follows the tables from the header on, checks their bounds and keeps a copy of the
 * bytes with spans into it. WithGlyph relies on those checks: it indexes the copy without testing
 * bounds again. It first builds the enlarged tables, then works out where each will lie, and
 * writes them in that same order. The object itself does not change, so growing a font by a second
 * glyph means calling Read on the first result.
 */
#include "pdf/content/cff_program.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

namespace halvora {

namespace {

constexpr int32_t kCharset = 15, kEncoding = 16, kCharStrings = 17, kPrivate = 18, kSubrs = 19;
// These two and kSubrs are looked for in the Private dictionary; the other operators here are
// looked for in the top dictionary.
constexpr int32_t kDefaultWidthX = 20, kNominalWidthX = 21;
constexpr int32_t kEscape = 1200;  // two-byte operators: 12 b1 -> 1200 + b1
constexpr int32_t kCharstringType = kEscape + 6, kFontMatrix = kEscape + 7, kSyntheticBase = kEscape + 20;
constexpr int32_t kRos = kEscape + 30;
// String numbers (SIDs) below 391 mean the strings that the CFF standard predefines, so the font's
// own string i has SID 391 + i.
constexpr uint32_t kStandardStrings = 391;

// Reads a big-endian number of up to four bytes. It does no bounds check, so callers must first
// make sure that at + size lies within the data.
uint32_t Card(std::span<const uint8_t> d, size_t at, size_t size) {
    uint32_t v = 0;
    for (size_t i = 0; i < size; ++i) v = v << 8 | d[at + i];
    return v;
}

// Writes the low size bytes of v, highest first; higher bytes are dropped, so size must be large
// enough for v.
void PutCard(std::vector<uint8_t>& out, uint32_t v, size_t size) {
    for (size_t i = size; i-- > 0;) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An offset operand in its five-byte form, so that a dictionary's size does not depend on it.
void PutOffset(std::vector<uint8_t>& out, size_t v) {
    // Byte 29 announces a four-byte integer, which ReadDict reads back in its branch for 29.
    out.push_back(29);
    PutCard(out, static_cast<uint32_t>(v), 4);
}

// Reverses the numbering of ReadDict: 1207 becomes the bytes 12 and 7, while 17 stays a single
// byte.
void PutOperator(std::vector<uint8_t>& out, int32_t op) {
    if (op >= kEscape) {
        out.push_back(12);
        out.push_back(static_cast<uint8_t>(op - kEscape));
    } else {
        out.push_back(static_cast<uint8_t>(op));
    }
}

void PutIndex(std::vector<uint8_t>& out, const std::vector<std::vector<uint8_t>>& items) {
    PutCard(out, static_cast<uint32_t>(items.size()), 2);
    // An empty index is its two-byte zero count alone, without offset size or offsets, which is
    // also how ReadIndex takes it.
    if (items.empty()) return;
    // Offsets count from 1, so total ends as the last and largest offset, and that one decides the
    // offset size: 300 bytes of items give 301, which needs two bytes.
    size_t total = 1;
    for (const auto& item : items) total += item.size();
    const size_t offsize = total <= 0xFF ? 1 : total <= 0xFFFF ? 2 : total <= 0xFFFFFF ? 3 : 4;
    out.push_back(static_cast<uint8_t>(offsize));
    size_t offset = 1;
    PutCard(out, static_cast<uint32_t>(offset), offsize);
    for (const auto& item : items) PutCard(out, static_cast<uint32_t>(offset += item.size()), offsize);
    for (const auto& item : items) out.insert(out.end(), item.begin(), item.end());
}

// Builds the index and measures it, so the size cannot drift from what PutIndex writes.
size_t IndexSize(const std::vector<std::vector<uint8_t>>& items) {
    std::vector<uint8_t> out;
    PutIndex(out, items);
    return out.size();
}

}  // namespace

// Turns the offset table into one absolute span per item. whole covers the index from its count to
// its last data byte, so whole.to is where a table that follows directly begins. Nothing is
// returned when the index runs past the data or its offsets are malformed.
std::optional<CffProgram::Index> CffProgram::ReadIndex(std::span<const uint8_t> d, size_t at) {
    Index index;
    if (at + 2 > d.size()) return std::nullopt;
    const uint32_t count = Card(d, at, 2);
    if (count == 0) {
        index.whole = {at, at + 2};
        return index;
    }
    if (at + 3 > d.size()) return std::nullopt;
    const size_t offsize = d[at + 2];
    if (offsize < 1 || offsize > 4) return std::nullopt;
    // There is one more offset than there are items, since each item ends where the next begins
    // and the last needs an end too.
    const size_t offsets = at + 3, table = size_t{count + 1} * offsize;
    if (offsets + table > d.size()) return std::nullopt;
    // With at = 100, two items and one-byte offsets, the offsets start at 103 and the data at 106;
    // base is 105, so that offset 1 gives 106.
    const size_t base = offsets + table - 1;  // offsets count from 1
    size_t previous = Card(d, offsets, offsize);
    if (previous != 1) return std::nullopt;
    index.items.reserve(count);
    for (uint32_t i = 1; i <= count; ++i) {
        const size_t next = Card(d, offsets + i * offsize, offsize);
        // Equal offsets are allowed and make an empty item; falling ones would give a span that
        // ends before it starts.
        if (next < previous || base + next > d.size()) return std::nullopt;
        index.items.push_back({base + previous, base + next});
        previous = next;
    }
    index.whole = {at, base + previous};
    return index;
}

// Collects operands until an operator closes the entry, as operands come first in a CFF
// dictionary. raw records the bytes of the whole entry, which lets WithGlyph copy entries without
// encoding their numbers again.
std::optional<std::vector<CffProgram::Entry>> CffProgram::ReadDict(std::span<const uint8_t> d, Span span) {
    if (span.from > span.to || span.to > d.size()) return std::nullopt;
    std::vector<Entry> entries;
    Entry e;
    e.raw.from = span.from;
    for (size_t i = span.from; i < span.to;) {
        const uint8_t b = d[i];
        // A number cut off by the end of the dictionary fails this test and falls through to the
        // last branch, which rejects the dictionary.
        const auto need = [&](size_t n) { return i + n <= span.to; };
        if (b <= 21) {
            int32_t op = b;
            if (b == 12) {
                if (!need(2)) return std::nullopt;
                op = kEscape + d[i + 1];
                i += 2;
            } else {
                ++i;
            }
            e.op = op;
            e.raw.to = i;
            entries.push_back(std::move(e));
            // The moved-from entry is replaced by a fresh one whose raw bytes start right after
            // the operator.
            e = Entry{};
            e.raw.from = i;
        } else if (b == 28 && need(3)) {
            e.operands.push_back(static_cast<int16_t>(Card(d, i + 1, 2)));
            i += 3;
        } else if (b == 29 && need(5)) {
            e.operands.push_back(static_cast<int32_t>(Card(d, i + 1, 4)));
            i += 5;
        } else if (b == 30) {
            // A real number as nibbles: digits, point, exponents, minus, ending with 0xF.
            std::string text;
            bool end = false;
            // Leaving the loop after the end nibble still advances i, so it then stands on the
            // byte after the number.
            for (++i; i < span.to && !end; ++i) {
                for (const int n : {d[i] >> 4, d[i] & 0xF}) {
                    if (end) break;
                    if (n <= 9) text += static_cast<char>('0' + n);
                    else if (n == 0xA) text += '.';
                    else if (n == 0xB) text += 'E';
                    else if (n == 0xC) text += "E-";
                    else if (n == 0xE) text += '-';
                    else if (n == 0xF) end = true;
                    else return std::nullopt;
                }
            }
            if (!end) return std::nullopt;
            char* stop = nullptr;
            e.operands.push_back(std::strtod(text.c_str(), &stop));
        } else if (b >= 32 && b <= 246) {
            // One byte covers -107 to 107: byte 139 is 0 and byte 239 is 100.
            e.operands.push_back(b - 139);
            ++i;
        } else if (b >= 247 && b <= 250 && need(2)) {
            // Two bytes cover 108 to 1131: 247 followed by 0 is 108, and 250 followed by 255 is
            // 768 + 255 + 108 = 1131. The next branch mirrors this for -108 to -1131.
            e.operands.push_back((b - 247) * 256 + d[i + 1] + 108);
            i += 2;
        } else if (b >= 251 && b <= 254 && need(2)) {
            e.operands.push_back(-(b - 251) * 256 - d[i + 1] - 108);
            i += 2;
        } else {
            // Reached by bytes that start no operand or operator (22 to 27, 31 and 255) and by
            // truncated numbers.
            return std::nullopt;
        }
        // 48 is the operand limit the CFF format sets for a dictionary entry.
        if (e.operands.size() > 48) return std::nullopt;
    }
    // Operands left over without an operator mean a damaged or cut-off dictionary.
    if (!e.operands.empty()) return std::nullopt;
    return entries;
}

// Fills p step by step and returns it only after the last check has passed, so a caller gets a
// complete program or nothing. The top dictionary has to be read first, because it holds the
// offsets of the charstrings, charset, encoding and Private dictionary.
std::optional<CffProgram> CffProgram::Read(std::span<const uint8_t> d) {
    CffProgram p;
    if (d.size() < 4 || d[0] != 1 || d[2] < 4) return std::nullopt;
    p.headersize_ = d[2];
    // These four tables have no offsets of their own: each starts where the one before ends. A
    // failure passes down the chain, so testing gsubrs below covers all four.
    std::optional<Index> names = ReadIndex(d, p.headersize_);
    std::optional<Index> tops = names ? ReadIndex(d, names->whole.to) : std::nullopt;
    std::optional<Index> strings = tops ? ReadIndex(d, tops->whole.to) : std::nullopt;
    std::optional<Index> gsubrs = strings ? ReadIndex(d, strings->whole.to) : std::nullopt;
    if (!gsubrs || tops->items.size() != 1 || names->items.size() != 1) return std::nullopt;
    p.names_ = *names;
    p.topdicts_ = *tops;
    p.strings_ = *strings;
    p.globalsubrs_ = *gsubrs;
    std::optional<std::vector<Entry>> top = ReadDict(d, tops->items[0]);
    if (!top) return std::nullopt;
    p.top_ = std::move(*top);
    size_t charsetoffset = 0, charstrings = 0, privatesize = 0, privateoffset = 0;
    bool hasprivate = false;
    for (const Entry& e : p.top_) {
        // An offset or size within the data (a damaged one may be any real number).
        const auto within = [&](double v) { return v >= 0 && v <= static_cast<double>(d.size()); };
        // Takes the operand next to the operator, and writes v only when that lies within the
        // data, which also makes the cast to size_t valid.
        const auto first = [&](size_t& v) {
            if (e.operands.empty() || !within(e.operands.back())) return false;
            v = static_cast<size_t>(e.operands.back());
            return true;
        };
        switch (e.op) {
            case kRos:
            case kSyntheticBase:
                return std::nullopt;  // CID-keyed and synthetic fonts are not grown here
            case kCharstringType:
                if (e.operands.size() != 1 || e.operands[0] != 2) return std::nullopt;
                break;
            case kCharset:
                if (!first(charsetoffset)) return std::nullopt;
                break;
            case kEncoding:
                if (!first(p.encodingoffset_)) return std::nullopt;
                break;
            case kCharStrings:
                if (!first(charstrings)) return std::nullopt;
                break;
            case kPrivate:
                if (e.operands.size() != 2 || !within(e.operands[0]) || !within(e.operands[1])) return std::nullopt;
                privatesize = static_cast<size_t>(e.operands[0]);
                privateoffset = static_cast<size_t>(e.operands[1]);
                hasprivate = true;
                break;
            case kFontMatrix:
                // Glyph units of a sixteenth to a sixteen-thousandth of an em, as fonts have them.
                if (e.operands.size() != 6 || !(std::fabs(e.operands[0]) >= 1.0 / 16384 && std::fabs(e.operands[0]) <= 1.0 / 16)) {
                    return std::nullopt;
                }
                // A matrix that starts with 0.001 gives 1000 units per em; the sign is ignored.
                p.unitsperem_ = 1.0 / std::fabs(e.operands[0]);
                break;
            default:
                break;
        }
    }
    // privateoffset is compared with the data size first, since the subtraction after it is
    // unsigned and would wrap around for a larger offset.
    if (!hasprivate || charstrings == 0 || privateoffset > d.size() || privatesize > d.size() - privateoffset) {
        return std::nullopt;
    }
    std::optional<Index> glyphs = ReadIndex(d, charstrings);
    if (!glyphs || glyphs->items.empty()) return std::nullopt;
    p.charstrings_ = *glyphs;
    p.privatedict_ = {privateoffset, privateoffset + privatesize};
    std::optional<std::vector<Entry>> priv = ReadDict(d, p.privatedict_);
    if (!priv) return std::nullopt;
    p.private_ = std::move(*priv);
    for (const Entry& e : p.private_) {
        if (e.operands.size() != 1) continue;
        const double v = e.operands[0];
        // Bounding the value first keeps lround and the cast within range, and the negated form
        // catches NaN.
        if ((e.op == kDefaultWidthX || e.op == kNominalWidthX) && !(std::fabs(v) <= 65535)) return std::nullopt;
        if (e.op == kDefaultWidthX) p.defaultwidth_ = static_cast<int32_t>(std::lround(v));
        if (e.op == kNominalWidthX) p.nominalwidth_ = static_cast<int32_t>(std::lround(v));
        if (e.op == kSubrs) {
            if (!(v >= 0 && v <= static_cast<double>(d.size()))) return std::nullopt;
            // The Subrs offset counts from the start of the Private dictionary, not from the start
            // of the font.
            p.localsubrs_ = ReadIndex(d, privateoffset + static_cast<size_t>(e.operands[0]));
            if (!p.localsubrs_) return std::nullopt;
        }
    }
    // The charset: predefined ISOAdobe (SID = glyph index), or formats 0, 1 and 2.
    const size_t count = glyphs->items.size();
    // Glyph 0 is .notdef with SID 0; the charset table leaves it out, so the entry is put in here.
    // From then on charset_ grows to exactly one SID per charstring.
    p.charset_.assign(1, 0);
    if (charsetoffset == 0) {
        // ISOAdobe names the glyphs 1 to 228, which with .notdef makes 229 at most.
        if (count > 229) return std::nullopt;
        for (uint32_t g = 1; g < count; ++g) p.charset_.push_back(g);
    } else if (charsetoffset <= 2 || charsetoffset >= d.size()) {
        return std::nullopt;
    } else {
        const uint8_t format = d[charsetoffset];
        size_t at = charsetoffset + 1;
        while (p.charset_.size() < count) {
            if (format == 0) {
                if (at + 2 > d.size()) return std::nullopt;
                p.charset_.push_back(Card(d, at, 2));
                at += 2;
            } else if (format == 1 || format == 2) {
                const size_t left = format == 1 ? 1 : 2;
                if (at + 2 + left > d.size()) return std::nullopt;
                const uint32_t sid = Card(d, at, 2), more = Card(d, at + 2, left);
                // A range is its first SID and the number that follow it: 34 with 2 more gives 34,
                // 35 and 36. The size test cuts off a range that reaches beyond the last glyph.
                for (uint32_t k = 0; k <= more && p.charset_.size() < count; ++k) p.charset_.push_back(sid + k);
                at += 2 + left;
            } else {
                return std::nullopt;
            }
        }
    }
    // A custom encoding: format 0 (codes) or 1 (ranges), with supplements after the high bit.
    if (p.encodingoffset_ > 1) {
        const size_t at = p.encodingoffset_;
        if (at + 2 > d.size()) return std::nullopt;
        const uint8_t format = d[at];
        size_t end = 0;
        if ((format & 0x7F) == 0) {
            // Format byte, count byte, then one byte per code: 10 codes take 12 bytes. Format 1
            // spends two bytes on each range, its first code and the number that follow.
            end = at + 2 + d[at + 1];
        } else if ((format & 0x7F) == 1) {
            end = at + 2 + size_t{d[at + 1]} * 2;
        } else {
            return std::nullopt;
        }
        if (format & 0x80) {
            if (end + 1 > d.size()) return std::nullopt;
            // A supplement is three bytes, a code and a two-byte SID, after a count byte of its
            // own.
            end += 1 + size_t{d[end]} * 3;
        }
        if (end > d.size()) return std::nullopt;
        p.encoding_ = {at, end};
    }
    p.data_.assign(d.begin(), d.end());
    return p;
}

// Builds the new glyph's entry in each table, then assembles the font in two passes: sizes first,
// to learn the offsets, then the bytes. Nothing is returned when a table is full, the name is
// already among the font's own strings, or the code cannot be added.
std::optional<std::vector<uint8_t>> CffProgram::WithGlyph(const std::string& name, const GlyphOutline& outline,
                                                          std::optional<uint8_t> code) const {
    const std::span<const uint8_t> d(data_);
    const auto bytes = [&](Span s) { return std::vector<uint8_t>(d.begin() + static_cast<ptrdiff_t>(s.from), d.begin() + static_cast<ptrdiff_t>(s.to)); };
    const auto items = [&](const Index& index) {
        std::vector<std::vector<uint8_t>> out;
        for (const Span& s : index.items) out.push_back(bytes(s));
        return out;
    };
    // The glyph and string counts are stored in two bytes and each grows by one here; the new SID
    // must fit in two bytes as well.
    if (charstrings_.items.size() >= 0xFFFF || strings_.items.size() + kStandardStrings >= 0xFFFF) return std::nullopt;
    for (const Span& s : strings_.items) {
        if (std::string(d.begin() + static_cast<ptrdiff_t>(s.from), d.begin() + static_cast<ptrdiff_t>(s.to)) == name) {
            return std::nullopt;
        }
    }
    // The encoding with the code added as a supplement (code -> the new name's SID).
    const uint32_t sid = kStandardStrings + static_cast<uint32_t>(strings_.items.size());
    std::vector<uint8_t> encoding;
    if (code) {
        if (!HasOwnEncoding()) return std::nullopt;
        const uint8_t format = d[encoding_.from];
        std::set<uint32_t> used;
        const size_t n = d[encoding_.from + 1];
        size_t at = encoding_.from + 2;
        if ((format & 0x7F) == 0) {
            for (size_t k = 0; k < n; ++k) used.insert(d[at + k]);
            at += n;
        } else {
            for (size_t k = 0; k < n; ++k) {
                // c is wider than a byte, so a range that runs past 255 still ends instead of
                // wrapping around.
                for (uint32_t c = d[at + 2 * k]; c <= uint32_t{d[at + 2 * k]} + d[at + 2 * k + 1]; ++c) used.insert(c);
            }
            at += 2 * n;
        }
        size_t sups = 0;
        if (format & 0x80) {
            sups = d[at];
            for (size_t k = 0; k < sups; ++k) used.insert(d[at + 1 + 3 * k]);
        }
        // The count of supplements is a single byte, so 255 of them leave no room for another.
        if (used.count(*code) || sups >= 0xFF) return std::nullopt;
        // Copies the table up to, but not including, any old supplement count. The high bit, the
        // new count, the old supplements and the new one then follow.
        encoding.assign(d.begin() + static_cast<ptrdiff_t>(encoding_.from), d.begin() + static_cast<ptrdiff_t>(at));
        encoding[0] |= 0x80;
        encoding.push_back(static_cast<uint8_t>(sups + 1));
        if (sups) encoding.insert(encoding.end(), d.begin() + static_cast<ptrdiff_t>(at + 1), d.begin() + static_cast<ptrdiff_t>(encoding_.to));
        encoding.push_back(*code);
        PutCard(encoding, sid, 2);
    } else if (HasOwnEncoding()) {
        // Without a new code the table keeps its bytes but still has to be written again, as its
        // position changes.
        encoding = bytes(encoding_);
    }
    // Whatever format the charset had, it is written as format 0, which takes a further glyph
    // without any merging of ranges.
    std::vector<uint8_t> charset{0};  // format 0: a SID for each glyph after .notdef
    for (size_t g = 1; g < charset_.size(); ++g) PutCard(charset, charset_[g], 2);
    PutCard(charset, sid, 2);
    std::vector<std::vector<uint8_t>> strings = items(strings_), glyphs = items(charstrings_);
    strings.emplace_back(name.begin(), name.end());
    // The charstring lands at the same index as the SID just added to the charset; that shared
    // position is what ties glyph to name. The font's two widths are passed because a Type 2
    // charstring gives its width as a difference from the nominal one, or leaves it out when it
    // equals the default.
    glyphs.push_back(Type2Charstring(outline, defaultwidth_, nominalwidth_));

    // The Private dictionary with its local subroutines right after it.
    std::vector<uint8_t> priv;
    for (const Entry& e : private_) {
        // The old Subrs offset is dropped because the subroutines move; a new one is written
        // below.
        if (e.op == kSubrs) continue;
        const std::vector<uint8_t> raw = bytes(e.raw);
        priv.insert(priv.end(), raw.begin(), raw.end());
    }
    if (localsubrs_) {
        // The offset operand takes five bytes and its operator one, so the dictionary ends six
        // bytes from here, and the subroutines start there.
        PutOffset(priv, priv.size() + 6);
        PutOperator(priv, kSubrs);
    }
    // The top dictionary with its offsets in the five-byte form: its size is known before them.
    const auto topdict = [&](size_t encodingat, size_t charsetat, size_t charstringsat, size_t privateat) {
        std::vector<uint8_t> t;
        for (const Entry& e : top_) {
            // Entries whose offsets change are left out here and written anew below. An Encoding
            // entry that names a predefined encoding is kept as it is.
            if (e.op == kCharset || e.op == kCharStrings || e.op == kPrivate || (e.op == kEncoding && !encoding.empty())) continue;
            const std::vector<uint8_t> raw = bytes(e.raw);
            t.insert(t.end(), raw.begin(), raw.end());
        }
        if (!encoding.empty()) {
            PutOffset(t, encodingat);
            PutOperator(t, kEncoding);
        }
        PutOffset(t, charsetat);
        PutOperator(t, kCharset);
        PutOffset(t, charstringsat);
        PutOperator(t, kCharStrings);
        // Private takes two operands, size before offset. The size covers the dictionary alone,
        // without the subroutines behind it.
        PutOffset(t, priv.size());
        PutOffset(t, privateat);
        PutOperator(t, kPrivate);
        return t;
    };
    // Zeros serve as well as the real offsets here, since each takes five bytes whatever its
    // value.
    const size_t topsize = IndexSize({topdict(0, 0, 0, 0)});
    // The positions are sums over the order header, names, top dictionary, strings, global
    // subroutines, encoding, charset, charstrings, Private. The writes below must keep this order,
    // or the offsets would point into the wrong tables.
    const size_t stringsat = headersize_ + (names_.whole.to - names_.whole.from) + topsize;
    const size_t encodingat = stringsat + IndexSize(strings) + (globalsubrs_.whole.to - globalsubrs_.whole.from);
    const size_t charsetat = encodingat + encoding.size();
    const size_t charstringsat = charsetat + charset.size();
    const size_t privateat = charstringsat + IndexSize(glyphs);

    std::vector<uint8_t> out(d.begin(), d.begin() + static_cast<ptrdiff_t>(headersize_));
    const std::vector<uint8_t> names = bytes(names_.whole), gsubrs = bytes(globalsubrs_.whole);
    out.insert(out.end(), names.begin(), names.end());
    PutIndex(out, {topdict(encodingat, charsetat, charstringsat, privateat)});
    PutIndex(out, strings);
    out.insert(out.end(), gsubrs.begin(), gsubrs.end());
    out.insert(out.end(), encoding.begin(), encoding.end());
    out.insert(out.end(), charset.begin(), charset.end());
    PutIndex(out, glyphs);
    out.insert(out.end(), priv.begin(), priv.end());
    // The subroutines are copied whole, so their numbers, and the calls to them in the existing
    // charstrings, stay valid.
    if (localsubrs_) {
        const std::vector<uint8_t> subrs = bytes(localsubrs_->whole);
        out.insert(out.end(), subrs.begin(), subrs.end());
    }
    // Compares the bytes written with the computed layout, so that a mismatch between the two
    // gives no font instead of one with wrong offsets.
    if (out.size() != privateat + priv.size() + (localsubrs_ ? localsubrs_->whole.to - localsubrs_->whole.from : 0)) {
        return std::nullopt;
    }
    return out;
}

}  // namespace halvora
