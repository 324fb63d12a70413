/*
 * Splits a TrueType program into its tables, copies glyphs from one font into another, edits
 * character maps and writes the tables out as a program again. Both readers check the required
 * tables and the glyph offsets before they return a font, and the helpers below rely on that when
 * they dereference Find. CopyGlyph gathers converted glyphs in a Copier, recursing through
 * composites, and hands them to Grow, which rebuilds the tables that depend on the glyph count.
 * Character map edits decode a subtable to a plain code-to-glyph map and encode it anew.
 */
#include "pdf/content/truetype_tables.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <set>

namespace halvora {

namespace {

// Reads big-endian. A read past the end gives 0 instead of failing, so a caller that must tell a
// missing value from a real 0 checks the size first.
uint16_t U16(std::span<const uint8_t> d, size_t at) {
    return at + 2 <= d.size() ? static_cast<uint16_t>(d[at] << 8 | d[at + 1]) : 0;
}
int16_t S16(std::span<const uint8_t> d, size_t at) { return static_cast<int16_t>(U16(d, at)); }
uint32_t U32(std::span<const uint8_t> d, size_t at) {
    return at + 4 <= d.size() ? static_cast<uint32_t>(U16(d, at)) << 16 | U16(d, at + 2) : 0;
}
// A write that does not fit in the buffer is dropped; the buffer is not extended.
void Put16(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    if (at + 2 > d.size()) return;
    d[at] = static_cast<uint8_t>(v >> 8);
    d[at + 1] = static_cast<uint8_t>(v);
}
void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    Put16(d, at, v >> 16);
    Put16(d, at + 2, v & 0xFFFF);
}
void Add16(std::vector<uint8_t>& d, uint32_t v) {
    d.push_back(static_cast<uint8_t>(v >> 8));
    d.push_back(static_cast<uint8_t>(v));
}
void Add32(std::vector<uint8_t>& d, uint32_t v) {
    Add16(d, v >> 16);
    Add16(d, v & 0xFFFF);
}

// Find on these tags is dereferenced without a null test further down, so a font lacking one of
// them must be refused when it is read.
constexpr const char* kRequired[] = {"glyf", "loca", "head", "hhea", "hmtx", "maxp"};

// The glyph offsets of loca, glyph count + 1 of them, each checked against glyf's size.
std::optional<std::vector<uint32_t>> GlyphOffsets(const TrueTypeTables& font) {
    const auto& loca = *font.Find("loca");
    const auto& head = *font.Find("head");
    const size_t glyf = font.Find("glyf")->size();
    const bool longform = S16(head, 50) != 0;
    const size_t n = font.GlyphCount();
    // There is one more offset than glyphs: glyph i spans offsets[i] to offsets[i + 1], and the
    // extra entry ends the last glyph.
    if (loca.size() < (n + 1) * (longform ? 4 : 2)) return std::nullopt;
    std::vector<uint32_t> offsets(n + 1);
    for (size_t i = 0; i <= n; ++i) {
        // The short form stores half the offset in 16 bits, so a stored 0x0100 means byte 512.
        offsets[i] = longform ? U32(loca, i * 4) : uint32_t{U16(loca, i * 2)} * 2;
        // Falling offsets are refused because the size of a glyph is taken as an unsigned
        // difference of neighbours, which would wrap.
        if (offsets[i] > glyf || (i > 0 && offsets[i] < offsets[i - 1])) return std::nullopt;
    }
    return offsets;
}

struct Metric {
    uint16_t advance = 0;
    int16_t lsb = 0;
};

std::vector<Metric> Metrics(const TrueTypeTables& font) {
    const auto& hmtx = *font.Find("hmtx");
    const size_t n = font.GlyphCount();
    // The count of full metrics comes from hhea and is capped at the glyph count, which keeps the
    // index long_ - 1 below inside out.
    const size_t long_ = std::min<size_t>(U16(*font.Find("hhea"), 34), n);
    std::vector<Metric> out(n);
    for (size_t i = 0; i < n; ++i) {
        if (i < long_) {
            out[i] = {U16(hmtx, i * 4), S16(hmtx, i * 4 + 2)};
        } else {
            // Glyphs after the full metrics share the last advance and store a bearing alone. With
            // 3 full metrics, the bearing of glyph 5 is at 3 * 4 + 2 * 2 = 16.
            out[i] = {long_ > 0 ? out[long_ - 1].advance : uint16_t{0}, S16(hmtx, long_ * 4 + (i - long_) * 2)};
        }
    }
    return out;
}

// The composite glyph flags this copy reads.
constexpr uint16_t kArgWords = 0x0001, kArgsXY = 0x0002, kScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040,
                   kTwoByTwo = 0x0080, kInstructions = 0x0100;

// One component record as positions in the source glyph, so that Converted can copy arguments and
// transform bytes straight from there.
struct Component {
    size_t glyphat = 0;  // offset of the component's glyph index in the glyph data
    size_t argsat = 0;
    uint16_t flags = 0;
    uint16_t glyph = 0;
};

// The components of a composite glyph, and where its instructions start; nothing when malformed.
std::optional<std::vector<Component>> Components(std::span<const uint8_t> g, size_t& end) {
    std::vector<Component> list;
    // The component records start after the contour count and the four bounds, five words in all.
    size_t at = 10;
    // Starting with kMore set makes the loop read the first record; after that the flags just read
    // decide.
    for (uint16_t flags = kMore; flags & kMore;) {
        if (at + 4 > g.size() || list.size() > 1024) return std::nullopt;
        flags = U16(g, at);
        list.push_back({at + 2, at + 4, flags, U16(g, at + 2)});
        // A record's length depends on its flags: word arguments with a single scale take 4 + 4 +
        // 2 = 10 bytes.
        at += 4 + ((flags & kArgWords) ? 4 : 2);
        at += (flags & kScale) ? 2 : (flags & kXYScale) ? 4 : (flags & kTwoByTwo) ? 8 : 0;
    }
    // The loop checks just the first four bytes of a record, so arguments or a transform running
    // past the data are caught here or at the next record.
    if (at > g.size()) return std::nullopt;
    end = at;
    return list;
}

// A simple glyph's points, decoded.
struct Outline {
    std::vector<uint16_t> ends;
    std::vector<uint8_t> onflags;
    std::vector<int32_t> xs, ys;
};

// Reads contour ends, flags, x and y in file order through the one cursor at. Coordinates are
// stored as differences and come out as absolute positions; truncated data gives nothing.
std::optional<Outline> DecodeSimple(std::span<const uint8_t> g) {
    Outline o;
    const int16_t contours = S16(g, 0);
    size_t at = 10;
    for (int16_t c = 0; c < contours; ++c, at += 2) {
        if (at + 2 > g.size()) return std::nullopt;
        o.ends.push_back(U16(g, at));
    }
    // The last contour end is the index of the last point, so an end of 11 means 12 points.
    const size_t points = o.ends.empty() ? 0 : size_t{o.ends.back()} + 1;
    if (at + 2 > g.size()) return std::nullopt;
    // Skips the instruction length word and the instructions it counts.
    at += 2 + U16(g, at);
    std::vector<uint8_t> flags;
    while (flags.size() < points) {
        if (at >= g.size()) return std::nullopt;
        const uint8_t f = g[at++];
        flags.push_back(f);
        if (f & 8) {
            if (at >= g.size()) return std::nullopt;
            // Bit 8 says that a repeat count follows. Repeats beyond the number of points are
            // ignored, so flags ends up with exactly one entry per point.
            for (uint8_t r = g[at++]; r > 0 && flags.size() < points; --r) flags.push_back(f);
        }
    }
    // With shortbit set, the difference is one byte and samebit gives its sign (set is positive).
    // Without shortbit, samebit means the position is unchanged and takes no bytes; otherwise a
    // signed word follows.
    const auto coords = [&](std::vector<int32_t>& out, uint8_t shortbit, uint8_t samebit) {
        int32_t v = 0;
        for (const uint8_t f : flags) {
            if (f & shortbit) {
                if (at >= g.size()) return false;
                v += (f & samebit) ? g[at] : -int32_t{g[at]};
                ++at;
            } else if (!(f & samebit)) {
                if (at + 2 > g.size()) return false;
                v += S16(g, at);
                at += 2;
            }
            out.push_back(v);
        }
        return true;
    };
    // The x values must be read first: both calls advance the same cursor, and the y data begins
    // where the x data stops.
    if (!coords(o.xs, 2, 16) || !coords(o.ys, 4, 32)) return std::nullopt;
    for (const uint8_t f : flags) o.onflags.push_back(f & 1);
    return o;
}

// Rounds to the nearest unit and clamps to the 16-bit range, because a plain cast would wrap large
// values. 500 at a scale of 2.048 becomes 1024.
int16_t Scaled(double v, double s) { return static_cast<int16_t>(std::clamp(std::lround(v * s), -32768L, 32767L)); }

// A simple glyph written again with every coordinate scaled, in words, without instructions.
std::vector<uint8_t> EncodeSimple(const Outline& o, double s, std::span<const uint8_t> header) {
    std::vector<uint8_t> g(header.begin(), header.begin() + 2);
    // The four bounds in the header are scaled like the points; the contour count before them was
    // copied unchanged.
    for (size_t k = 2; k < 10; k += 2) Add16(g, static_cast<uint16_t>(Scaled(S16(header, k), s)));
    for (const uint16_t e : o.ends) Add16(g, e);
    Add16(g, 0);
    // Just the on-curve bit is kept. With the short, same and repeat bits clear, a reader expects
    // one flag byte per point and a word for each difference, which is what deltas writes.
    for (const uint8_t on : o.onflags) g.push_back(on);
    const auto deltas = [&](const std::vector<int32_t>& v) {
        int32_t last = 0;
        for (const int32_t p : v) {
            // The absolute position is scaled before the difference is taken, so rounding does not
            // add up along the outline. Points 1, 2, 3 at scale 0.5 become 1, 1, 2, where scaling
            // the steps of 1 separately would drift to 3.
            const int16_t now = Scaled(p, s);
            Add16(g, static_cast<uint16_t>(static_cast<int16_t>(now - last)));
            last = now;
        }
    };
    deltas(o.xs);
    deltas(o.ys);
    return g;
}

// The glyph's data in target form: instructions dropped, scaled by s, component glyph indexes
// renumbered by renumber.
template <typename Renumber>
std::optional<std::vector<uint8_t>> Converted(std::span<const uint8_t> g, double s, Renumber renumber) {
    // A glyph without an outline, such as a space, stays empty and is not an error.
    if (g.empty()) return std::vector<uint8_t>{};
    if (g.size() < 10) return std::nullopt;
    // A negative contour count marks a composite; zero or more is a simple glyph.
    if (S16(g, 0) >= 0) {
        const std::optional<Outline> o = DecodeSimple(g);
        if (!o) return std::nullopt;
        return EncodeSimple(*o, s, g.first(10));
    }
    size_t end = 0;
    const std::optional<std::vector<Component>> list = Components(g, end);
    if (!list) return std::nullopt;
    std::vector<uint8_t> out(g.begin(), g.begin() + 2);
    for (size_t k = 2; k < 10; k += 2) Add16(out, static_cast<uint16_t>(Scaled(S16(g, k), s)));
    for (size_t i = 0; i < list->size(); ++i) {
        const Component& c = (*list)[i];
        // For a copy this call goes back into Copier::Copy, which brings the component over first.
        // One component that fails makes the whole glyph fail.
        const std::optional<uint16_t> glyph = renumber(c.glyph);
        if (!glyph) return std::nullopt;
        // The instructions after the last component are not copied, so the flag announcing them
        // has to go as well.
        uint16_t flags = static_cast<uint16_t>(c.flags & ~kInstructions);
        const bool xy = c.flags & kArgsXY;
        // Offsets are scaled and written as words; point numbers stay as they are.
        if (xy && s != 1.0) flags |= kArgWords;
        Add16(out, flags);
        Add16(out, *glyph);
        if (xy && s != 1.0) {
            // Byte offsets are signed: 0xF6 is -10. The cast to int8_t keeps that sign before the
            // value is widened to a word.
            const int32_t dx = (c.flags & kArgWords) ? S16(g, c.argsat) : static_cast<int8_t>(g[c.argsat]);
            const int32_t dy = (c.flags & kArgWords) ? S16(g, c.argsat + 2) : static_cast<int8_t>(g[c.argsat + 1]);
            Add16(out, static_cast<uint16_t>(Scaled(dx, s)));
            Add16(out, static_cast<uint16_t>(Scaled(dy, s)));
        } else {
            // The arguments are copied at their old width here, which still agrees with kArgWords
            // as the source set it.
            const size_t n = (c.flags & kArgWords) ? 4 : 2;
            out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(c.argsat),
                       g.begin() + static_cast<std::ptrdiff_t>(c.argsat + n));
        }
        const size_t argsend = c.argsat + ((c.flags & kArgWords) ? 4 : 2);
        // Copies the transform between the arguments and the next record, which begins 2 bytes
        // before its glyph index. These factors are ratios and need no change for the new em size.
        const size_t next = i + 1 < list->size() ? (*list)[i + 1].glyphat - 2 : end;
        out.insert(out.end(), g.begin() + static_cast<std::ptrdiff_t>(argsend), g.begin() + static_cast<std::ptrdiff_t>(next));
    }
    return out;
}

// The working state of one CopyGlyph call. The offsets, metrics, scale and firstnew have to be set
// before Copy runs. The target's tables are left alone until the results go to Grow.
struct Copier {
    TrueTypeTables& target;
    const TrueTypeTables& source;
    std::vector<uint32_t> sourceoffsets{};
    std::vector<Metric> sourcemetrics{};
    double scale = 1;
    std::map<uint16_t, uint16_t> copied{};  // source glyph -> target glyph
    std::set<uint16_t> busy{};              // against composites that name themselves
    // Runs parallel to addedmetrics: entry i of both belongs to target glyph firstnew + i.
    std::vector<std::vector<uint8_t>> added{};
    std::vector<Metric> addedmetrics{};
    size_t depth = 0;
    uint16_t firstnew = 0;

    // Copies a glyph with its components and returns its number in the target. When a component
    // fails, the failure passes up to the first call and CopyGlyph drops all that was gathered, so
    // a reserved but unfilled entry does not reach the font.
    std::optional<uint16_t> Copy(uint16_t glyph) {
        // A component used several times in the same copy is stored once and shared.
        if (const auto it = copied.find(glyph); it != copied.end()) return it->second;
        // The offset test also refuses numbers past the source's last glyph. busy stops cycles,
        // and the depth limit stops long chains that never repeat a glyph.
        if (glyph + 1u >= sourceoffsets.size() || busy.count(glyph) || depth > 16) return std::nullopt;
        // Keeps the grown glyph count within the 16 bits that maxp has for it.
        if (size_t{firstnew} + added.size() >= 0xFFFF) return std::nullopt;
        const std::vector<uint8_t>& glyf = *source.Find("glyf");
        const std::span<const uint8_t> data(glyf.data() + sourceoffsets[glyph], sourceoffsets[glyph + 1] - sourceoffsets[glyph]);
        busy.insert(glyph);
        ++depth;
        // The glyph's place is taken before its components', so that it gets the first number.
        const auto index = static_cast<uint16_t>(firstnew + added.size());
        added.emplace_back();
        const Metric m = sourcemetrics[glyph];
        addedmetrics.push_back({static_cast<uint16_t>(std::clamp(std::lround(m.advance * scale), 0L, 65535L)),
                                Scaled(m.lsb, scale)});
        std::optional<std::vector<uint8_t>> converted = Converted(data, scale, [this](uint16_t g) { return Copy(g); });
        --depth;
        busy.erase(glyph);
        if (!converted) return std::nullopt;
        // The entry is looked up again by index, because copying components may have grown added
        // and moved its elements.
        added[index - firstnew] = std::move(*converted);
        copied[glyph] = index;
        return index;
    }
};

// Appends the gathered glyphs and brings the tables that describe them into line. The target's
// offsets must have been checked already, since the result of GlyphOffsets is dereferenced
// directly.
void Grow(TrueTypeTables& t, const std::vector<std::vector<uint8_t>>& added, const std::vector<Metric>& metrics,
          const TrueTypeTables& source) {
    const std::vector<uint32_t> offsets = *GlyphOffsets(t);
    std::vector<Metric> all = Metrics(t);
    const size_t oldcount = all.size();
    // Bytes after the last glyph's end are dropped, so that new data follows directly on what loca
    // covers.
    std::vector<uint8_t> glyf(t.tables["glyf"].begin(), t.tables["glyf"].begin() + offsets[oldcount]);
    std::vector<uint32_t> loca(offsets);
    auto& head = t.tables["head"];
    int16_t xmin = S16(head, 36), ymin = S16(head, 38), xmax = S16(head, 40), ymax = S16(head, 42);
    for (size_t i = 0; i < added.size(); ++i) {
        while (glyf.size() % 4) glyf.push_back(0);
        // The old end entry becomes the start of the new glyph. If the data ended at 101, it is
        // padded to 104, this entry is set to 104, and a 30-byte glyph then adds the end 134.
        loca.back() = static_cast<uint32_t>(glyf.size());
        glyf.insert(glyf.end(), added[i].begin(), added[i].end());
        loca.push_back(static_cast<uint32_t>(glyf.size()));
        all.push_back(metrics[i]);
        // Empty glyphs have no bounds and must not affect the font's bounding box.
        if (added[i].size() >= 10) {
            xmin = std::min(xmin, S16(added[i], 2)), ymin = std::min(ymin, S16(added[i], 4));
            xmax = std::max(xmax, S16(added[i], 6)), ymax = std::max(ymax, S16(added[i], 8));
        }
    }
    std::vector<uint8_t> locadata;
    for (const uint32_t o : loca) Add32(locadata, o);
    t.tables["glyf"] = std::move(glyf);
    t.tables["loca"] = std::move(locadata);
    Put16(head, 50, 1);  // long offsets
    Put16(head, 36, static_cast<uint16_t>(xmin)), Put16(head, 38, static_cast<uint16_t>(ymin));
    Put16(head, 40, static_cast<uint16_t>(xmax)), Put16(head, 42, static_cast<uint16_t>(ymax));
    // Every glyph gets a full metric: the subset's shared last advance no longer covers the new ones.
    std::vector<uint8_t> hmtx;
    uint16_t widest = 0;
    for (const Metric& m : all) {
        Add16(hmtx, m.advance);
        Add16(hmtx, static_cast<uint16_t>(m.lsb));
        widest = std::max(widest, m.advance);
    }
    t.tables["hmtx"] = std::move(hmtx);
    auto& hhea = t.tables["hhea"];
    // The full metric count has to equal the number of entries just written, or readers would take
    // advances for bearings.
    Put16(hhea, 34, static_cast<uint32_t>(all.size()));
    Put16(hhea, 10, std::max(widest, U16(hhea, 10)));
    auto& maxp = t.tables["maxp"];
    Put16(maxp, 4, static_cast<uint32_t>(all.size()));
    // The copied glyphs' point, contour and component counts are the source's at most.
    const auto* srcmaxp = source.Find("maxp");
    if (maxp.size() >= 32 && srcmaxp && srcmaxp->size() >= 32) {
        for (const size_t at : {6u, 8u, 10u, 12u, 28u, 30u}) Put16(maxp, at, std::max(U16(maxp, at), U16(*srcmaxp, at)));
    }
    // Tables of one entry per glyph that would no longer agree with the count.
    for (const char* tag : {"hdmx", "LTSH", "VDMX", "vhea", "vmtx"}) t.tables.erase(tag);
    // Glyph names (post format 2) cover the old glyphs only: the names are dropped (format 3).
    auto& post = t.tables["post"];
    if (post.size() >= 32 && U32(post, 0) == 0x00020000) {
        // The first 32 bytes are the header that both formats share, so cutting there leaves a
        // complete format 3 table.
        post.resize(32);
        Put32(post, 0, 0x00030000);
    }
}

// One subtable's mapping, decoded; nothing for formats this copy does not write.
std::optional<std::map<uint32_t, uint16_t>> DecodeSubtable(std::span<const uint8_t> d) {
    std::map<uint32_t, uint16_t> m;
    const uint16_t format = U16(d, 0);
    if (format == 0) {
        // 262 bytes are a 6-byte header and one glyph byte for each of the 256 codes.
        if (d.size() < 262) return std::nullopt;
        for (uint32_t c = 0; c < 256; ++c) {
            if (d[6 + c]) m[c] = d[6 + c];
        }
        return m;
    }
    if (format == 6) {
        const uint16_t first = U16(d, 6), count = U16(d, 8);
        if (10 + size_t{count} * 2 > d.size()) return std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            if (const uint16_t g = U16(d, 10 + i * 2)) m[first + i] = g;
        }
        return m;
    }
    if (format == 4) {
        const size_t segs = U16(d, 6) / 2;
        // The four arrays lie one after another, with a reserved word between the ends and the
        // starts; that is the extra 2.
        const size_t ends = 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2, ranges = deltas + segs * 2;
        if (ranges + segs * 2 > d.size()) return std::nullopt;
        for (size_t s = 0; s < segs; ++s) {
            const uint32_t start = U16(d, starts + s * 2), end = U16(d, ends + s * 2);
            const uint16_t delta = U16(d, deltas + s * 2), range = U16(d, ranges + s * 2);
            // 0xFFFF is passed over because it belongs to the closing segment, which
            // EncodeSubtable adds again.
            for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
                uint16_t g = 0;
                if (range == 0) {
                    // The sum wraps at 16 bits by design: code 0x41 with delta 0xFFC2 gives
                    // 0x10003, which is glyph 3.
                    g = static_cast<uint16_t>(c + delta);
                } else {
                    // The range offset counts from its own place in the ranges array, hence the
                    // position of that entry in the sum.
                    const size_t at = ranges + s * 2 + range + (c - start) * 2;
                    if (at + 2 > d.size()) continue;
                    g = U16(d, at);
                    // A stored 0 means no glyph and must not have the delta added, which would
                    // turn it into a real one.
                    if (g) g = static_cast<uint16_t>(g + delta);
                }
                if (g) m[c] = g;
            }
        }
        return m;
    }
    if (format == 12) {
        const uint32_t groups = U32(d, 12);
        if (16 + size_t{groups} * 12 > d.size()) return std::nullopt;
        for (uint32_t i = 0; i < groups; ++i) {
            const uint32_t start = U32(d, 16 + i * 12), end = U32(d, 20 + i * 12), g = U32(d, 24 + i * 12);
            // Refuses reversed groups and groups that span more than 65537 codes.
            if (end < start || end - start > 0x10000) return std::nullopt;
            for (uint32_t c = start; c <= end; ++c) {
                if (g + (c - start) <= 0xFFFF) m[c] = static_cast<uint16_t>(g + (c - start));
            }
        }
        return m;
    }
    return std::nullopt;
}

// Chooses the format by content: a byte table for a Macintosh map whose codes and glyphs are all
// below 256, format 12 when format 4 cannot hold the map, and format 4 otherwise.
std::vector<uint8_t> EncodeSubtable(const std::map<uint32_t, uint16_t>& m, bool macbyte, uint16_t language) {
    std::vector<uint8_t> d;
    // Format 4 has 16-bit codes and uses 0xFFFF for its closing segment, so a map reaching 0xFFFF
    // or higher needs format 12.
    const bool wide = !m.empty() && m.rbegin()->first > 0xFFFE;
    const bool fitsbyte = std::all_of(m.begin(), m.end(), [](const auto& e) { return e.first < 256 && e.second < 256; });
    if (macbyte && fitsbyte) {
        Add16(d, 0), Add16(d, 262), Add16(d, language);
        for (uint32_t c = 0; c < 256; ++c) {
            const auto it = m.find(c);
            d.push_back(it == m.end() ? 0 : static_cast<uint8_t>(it->second));
        }
        return d;
    }
    // Runs of consecutive codes with consecutive glyphs.
    struct Run {
        uint32_t start, end;
        uint16_t glyph;
    };
    std::vector<Run> runs;
    for (const auto& [c, g] : m) {
        // A run goes on only while code and glyph rise together: 65 to 10, 66 to 11 and 68 to 12
        // make the runs 65-66 and 68-68.
        if (!runs.empty() && runs.back().end + 1 == c && runs.back().glyph + (c - runs.back().start) == g) {
            runs.back().end = c;
        } else {
            runs.push_back({c, c, g});
        }
    }
    // The length field of format 4 is 16 bits wide. At 8 bytes a segment plus 16, it has room for
    // 8189 segments including the closing one.
    if (wide || 16 + (runs.size() + 1) * 8 > 0xFFFF) {
        Add16(d, 12), Add16(d, 0), Add32(d, static_cast<uint32_t>(16 + runs.size() * 12)), Add32(d, language);
        Add32(d, static_cast<uint32_t>(runs.size()));
        for (const Run& r : runs) Add32(d, r.start), Add32(d, r.end), Add32(d, r.glyph);
        return d;
    }
    runs.push_back({0xFFFF, 0xFFFF, 0});  // the closing segment: 0xFFFF to glyph 0
    const auto segs = static_cast<uint16_t>(runs.size());
    // The search fields need the largest power of two not above segs. For 5 segments power is 4
    // and log is 2, and the fields are 10, 8, 2 and 2.
    uint16_t power = 1, log = 0;
    while (power * 2 <= segs) power = static_cast<uint16_t>(power * 2), ++log;
    Add16(d, 4), Add16(d, static_cast<uint32_t>(16 + segs * 8)), Add16(d, language);
    Add16(d, segs * 2u), Add16(d, power * 2u), Add16(d, log), Add16(d, segs * 2u - power * 2u);
    for (const Run& r : runs) Add16(d, r.end);
    Add16(d, 0);
    for (const Run& r : runs) Add16(d, r.start);
    // The delta is taken modulo 65536. For the closing segment it is 0 - 0xFFFF = 1, and 0xFFFF +
    // 1 wraps back to glyph 0.
    for (const Run& r : runs) Add16(d, static_cast<uint16_t>(r.glyph - r.start));
    // A range offset of 0 tells readers to get the glyph from the delta alone, so no glyph array
    // follows.
    for (size_t i = 0; i < runs.size(); ++i) Add16(d, 0);
    return d;
}

struct Subtable {
    uint16_t platform = 0, encoding = 0;
    std::vector<uint8_t> data;
};

// Gives each subtable its own copy of the bytes, even where two records point to the same offset,
// so one can be edited without changing the other.
std::vector<Subtable> Subtables(const TrueTypeTables& font) {
    std::vector<Subtable> out;
    const auto* cmap = font.Find("cmap");
    if (!cmap) return out;
    const uint16_t n = U16(*cmap, 2);
    for (uint16_t i = 0; i < n; ++i) {
        const size_t rec = 4 + size_t{i} * 8;
        if (rec + 8 > cmap->size()) break;
        const uint32_t at = U32(*cmap, rec + 4);
        if (at + 4 > cmap->size()) continue;
        const uint16_t format = U16(*cmap, at);
        // Where the length is stored depends on the format: a word at 2 below format 8, a long at
        // 4 from format 8 on, and a long at 2 for format 14.
        uint32_t length = format >= 8 && format != 14 ? U32(*cmap, at + 4) : U16(*cmap, at + 2);
        if (format == 14) length = U32(*cmap, at + 2);
        // A length that is zero or runs past the table is replaced by all that is left of the
        // table.
        if (length == 0 || at + length > cmap->size()) length = static_cast<uint32_t>(cmap->size() - at);
        out.push_back({U16(*cmap, rec), U16(*cmap, rec + 2),
                       std::vector<uint8_t>(cmap->begin() + at, cmap->begin() + at + length)});
    }
    return out;
}

}  // namespace

// The pointer refers to the vector held in tables, so it must not be used after that entry is
// erased.
const std::vector<uint8_t>* TrueTypeTables::Find(const std::string& tag) const {
    const auto it = tables.find(tag);
    return it == tables.end() ? nullptr : &it->second;
}

uint16_t TrueTypeTables::UnitsPerEm() const {
    const auto* head = Find("head");
    return head ? U16(*head, 18) : 0;
}

uint16_t TrueTypeTables::GlyphCount() const {
    const auto* maxp = Find("maxp");
    return maxp ? U16(*maxp, 4) : 0;
}

std::optional<TrueTypeTables> ReadTrueTypeTables(std::span<const uint8_t> program) {
    TrueTypeTables font;
    font.version = U32(program, 0);
    if (font.version != 0x00010000 && font.version != 0x74727565) return std::nullopt;  // "true"
    const uint16_t n = U16(program, 4);
    if (12 + size_t{n} * 16 > program.size()) return std::nullopt;
    for (uint16_t i = 0; i < n; ++i) {
        const size_t rec = 12 + size_t{i} * 16;
        const std::string tag(reinterpret_cast<const char*>(program.data() + rec), 4);
        const uint32_t at = U32(program, rec + 8), length = U32(program, rec + 12);
        // The length is compared with what remains after at, because at + length could wrap in 32
        // bits.
        if (at > program.size() || length > program.size() - at) return std::nullopt;
        font.tables[tag].assign(program.begin() + at, program.begin() + at + length);
    }
    for (const char* tag : kRequired) {
        if (!font.Find(tag)) return std::nullopt;
    }
    // These sizes cover the fixed fields read and patched later, such as the offset format at 50
    // in head and the metric count at 34 in hhea.
    if (font.Find("head")->size() < 54 || font.Find("hhea")->size() < 36 || font.Find("maxp")->size() < 6) return std::nullopt;
    if (!GlyphOffsets(font)) return std::nullopt;
    return font;
}

std::optional<TrueTypeTables> TrueTypeTablesOfFace(FT_FaceRec_* face) {
    if (!face || !FT_IS_SFNT(face)) return std::nullopt;
    TrueTypeTables font;
    for (const char* tag : {"glyf", "loca", "head", "hhea", "hmtx", "maxp", "cmap"}) {
        const FT_ULong t = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
        FT_ULong length = 0;
        // A call without a buffer asks FreeType for the table's length; the second call fills the
        // buffer. A table that cannot be loaded is skipped, so a missing cmap is accepted while a
        // missing required table fails below.
        if (FT_Load_Sfnt_Table(face, t, 0, nullptr, &length) != 0 || length == 0) continue;
        std::vector<uint8_t> bytes(length);
        if (FT_Load_Sfnt_Table(face, t, 0, bytes.data(), &length) != 0) continue;
        font.tables[tag] = std::move(bytes);
    }
    for (const char* tag : kRequired) {
        if (!font.Find(tag)) return std::nullopt;
    }
    if (font.Find("head")->size() < 54 || font.Find("hhea")->size() < 36 || font.Find("maxp")->size() < 6) return std::nullopt;
    if (!GlyphOffsets(font)) return std::nullopt;
    return font;
}

std::vector<uint8_t> WriteTrueTypeProgram(const TrueTypeTables& font) {
    std::vector<uint8_t> out;
    const auto n = static_cast<uint16_t>(font.tables.size());
    uint16_t power = 1, log = 0;
    while (power * 2 <= n) power = static_cast<uint16_t>(power * 2), ++log;
    Add32(out, font.version);
    Add16(out, n), Add16(out, power * 16u), Add16(out, log), Add16(out, n * 16u - power * 16u);
    // Table data starts after the 12-byte header and 16 bytes of directory per table. Both loops
    // walk the same tables in the same order, so the offsets written first match the data placed
    // later.
    size_t at = 12 + size_t{n} * 16;
    size_t headat = 0;
    for (const auto& [tag, data] : font.tables) {
        std::vector<uint8_t> body = data;
        // The checksum of head is defined with its adjustment field at zero, and the whole-file
        // sum below needs that field zero too.
        if (tag == "head" && body.size() >= 12) Put32(body, 8, 0);
        out.insert(out.end(), tag.begin(), tag.end());
        Add32(out, TrueTypeChecksum(body));
        Add32(out, static_cast<uint32_t>(at));
        Add32(out, static_cast<uint32_t>(body.size()));
        if (tag == "head") headat = at;
        // Offsets advance by the size rounded up to 4, while the directory keeps the real length:
        // 10 bytes are listed as 10 but take up 12.
        at += (body.size() + 3) & ~size_t{3};
    }
    for (const auto& [tag, data] : font.tables) {
        const size_t start = out.size();
        out.insert(out.end(), data.begin(), data.end());
        if (tag == "head" && data.size() >= 12) Put32(out, start + 8, 0);
        while (out.size() % 4) out.push_back(0);
    }
    // Has to come last, since it sums the finished output. The adjustment brings the sum of the
    // whole program to 0xB1B0AFBA.
    if (headat > 0) Put32(out, headat + 8, 0xB1B0AFBAu - TrueTypeChecksum(out));
    return out;
}

std::optional<CopiedGlyph> CopyGlyph(TrueTypeTables& target, const TrueTypeTables& source, uint16_t glyph) {
    const std::optional<std::vector<uint32_t>> targetoffsets = GlyphOffsets(target);
    const std::optional<std::vector<uint32_t>> sourceoffsets = GlyphOffsets(source);
    if (!targetoffsets || !sourceoffsets || source.UnitsPerEm() == 0 || target.UnitsPerEm() == 0) return std::nullopt;
    Copier c{target, source};
    c.sourceoffsets = *sourceoffsets;
    c.sourcemetrics = Metrics(source);
    // Converts between em sizes: from 1000 units to 2048 the factor is 2.048.
    c.scale = static_cast<double>(target.UnitsPerEm()) / source.UnitsPerEm();
    c.firstnew = target.GlyphCount();
    const std::optional<uint16_t> index = c.Copy(glyph);
    if (!index) return std::nullopt;
    // The target is changed only once the glyph and its components have all been converted, so a
    // failed copy leaves its tables as they were.
    Grow(target, c.added, c.addedmetrics, source);
    // The first metric belongs to the requested glyph, because Copy reserves its place before
    // those of its components. The advance is in target units.
    return CopiedGlyph{*index, c.addedmetrics.front().advance};
}

std::vector<std::pair<uint16_t, uint16_t>> CharacterMapKinds(const TrueTypeTables& font) {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (const Subtable& s : Subtables(font)) out.emplace_back(s.platform, s.encoding);
    return out;
}

// The first subtable of the given kind decides. Glyph 0 stands for an unmapped code, an unreadable
// subtable and a missing kind alike.
uint16_t GlyphOfCode(const TrueTypeTables& font, uint16_t platform, uint16_t encoding, uint32_t code) {
    for (const Subtable& s : Subtables(font)) {
        if (s.platform != platform || s.encoding != encoding) continue;
        const auto m = DecodeSubtable(s.data);
        if (!m) return 0;
        const auto it = m->find(code);
        return it == m->end() ? 0 : it->second;
    }
    return 0;
}

// Sets the code in each matching subtable that can be decoded; platform 0xFFFF matches all of
// them. The other subtables are written back with their bytes unchanged. When nothing matched, the
// font is not touched and the result is false.
bool MapCodeToGlyph(TrueTypeTables& font, uint16_t platform, uint16_t encoding, uint32_t code, uint16_t glyph) {
    std::vector<Subtable> subtables = Subtables(font);
    bool mapped = false;
    for (Subtable& s : subtables) {
        if (platform != 0xFFFF && (s.platform != platform || s.encoding != encoding)) continue;
        std::optional<std::map<uint32_t, uint16_t>> m = DecodeSubtable(s.data);
        if (!m) continue;
        (*m)[code] = glyph;
        const uint16_t format = U16(s.data, 0);
        // The language field is a long at 8 in format 12 and a word at 4 in the other formats
        // decoded here. It is read before the data is replaced, because the new encoding may use
        // another format.
        const uint16_t language = format == 12 ? static_cast<uint16_t>(U32(s.data, 8)) : U16(s.data, 4);
        s.data = EncodeSubtable(*m, s.platform == 1 && s.encoding == 0, language);
        mapped = true;
    }
    if (!mapped) return false;
    std::vector<uint8_t> cmap;
    Add16(cmap, 0), Add16(cmap, static_cast<uint32_t>(subtables.size()));
    // A re-encoded subtable may have a new size, so all offsets are worked out afresh from the end
    // of the records.
    size_t at = 4 + subtables.size() * 8;
    for (const Subtable& s : subtables) {
        Add16(cmap, s.platform), Add16(cmap, s.encoding), Add32(cmap, static_cast<uint32_t>(at));
        at += s.data.size();
    }
    for (const Subtable& s : subtables) cmap.insert(cmap.end(), s.data.begin(), s.data.end());
    font.tables["cmap"] = std::move(cmap);
    return true;
}

// Adds big-endian 32-bit words modulo 2^32 and treats missing bytes at the end as zeros. The bytes
// 00 00 00 01 80 give 1 + 0x80000000 = 0x80000001.
uint32_t TrueTypeChecksum(std::span<const uint8_t> d) {
    uint32_t sum = 0;
    for (size_t i = 0; i < d.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < d.size() ? d[i + k] : 0);
        sum += word;
    }
    return sum;
}

}  // namespace halvora
