// Depth changes, palette files, colour counts and channel pictures.
#include "imageeditor/depth_palettes.h"

#include "foundation/atomic_file.h"
#include "imageeditor/editor_texts.h"
#include "imageeditor/standard_palettes.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_dither.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"
#include "platform/dib/dib_popularity.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace halvora {

namespace {

// Two 16-bit numbers and 256 entries of four bytes: 4 + 1024. A 16-colour palette takes the same
// space.
constexpr size_t kPaletteFileSize = 1028;

uint32_t RandomChannels(ImageFrame& f) {
    uint32_t c = 0;
    // Each channel becomes a multiple of 4, at most 252 as long as Random(64) stays below 64, so
    // no channel spills into the next.
    for (int s = 0; s < 24; s += 8) c |= static_cast<uint32_t>(f.Random(64) * 4) << s;
    return c;
}

void SetEntry(dib& d, int32_t i, uint32_t rgb) {
    // Red is the high byte here. The 24-bit values given to setpixel in this file are the other
    // way round, with red in the low byte.
    d.SetPaletteEntry(i, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

void SetEntry(dib& d, int32_t i, const PALETTEENTRY& p) { d.SetPaletteEntry(i, p.peRed, p.peGreen, p.peBlue); }

// The picture replaced by one of the same size but another depth: a floating selection ends, the
// mask stays, the colours become the first and the last.
void TakeDepth(ImageFrame& f, dib picture, bool resetColours = true) {
    // The floating selection has to end while f.di is still the old picture; the next line
    // replaces it. A caller's reference to f.di names the new picture from then on.
    f.FinishDraging();
    f.di = std::move(picture);
    if (resetColours) {
        f.setcol1(0);
        // Reads the new picture, so it must follow the replacement: 15 for 4 bits, 255 for 8 bits,
        // white for true colour.
        f.setcol2(f.Paletted() ? static_cast<uint32_t>(DibColorCount(f.di) - 1) : 0xFFFFFFu);
    }
    f.Notify(f.hooks.updateMenuItems);
    f.Notify(f.hooks.repaint);
}

// The palette of a reduction to `entries` colours.
std::vector<PALETTEENTRY> ReductionPalette(const dib& d, int32_t entries, bool optimised, bool merge, int32_t n) {
    std::vector<PALETTEENTRY> out(static_cast<size_t>(entries));
    auto standard = [&](int32_t i) {
        const uint32_t c = entries == 16 ? kStandardPalette16[static_cast<size_t>(i)] : kStandardPalette256[static_cast<size_t>(i)];
        return PALETTEENTRY{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
    };
    const int32_t shift = entries == 16 ? 5 : 4;
    if (!optimised) {
        for (int32_t i = 0; i < entries; ++i) out[static_cast<size_t>(i)] = standard(i);
    } else if (merge && entries == 256) {
        // The first and last ten entries stay standard, which leaves 236 places between them.
        for (int32_t i = 0; i < 256; ++i) out[static_cast<size_t>(i)] = i < 10 || i >= 246 ? standard(i) : PALETTEENTRY{};
        // Of n colours 20 are the standard ones: n = 100 asks for 80 popular colours, and the
        // middle entries not filled stay black. The upper bound keeps the copy below out of the
        // last ten.
        const std::vector<PALETTEENTRY> popular = PopularColours(d, std::clamp(n - 20, 0, 236), shift);
        std::copy(popular.begin(), popular.end(), out.begin() + 10);
    } else {
        // When fewer colours come back than the table holds, the rest repeats the first: with 5
        // colours for 16 entries, 5 to 15 equal entry 0.
        const std::vector<PALETTEENTRY> popular = PopularColours(d, std::clamp(n, 1, entries), shift);
        for (int32_t i = 0; i < entries; ++i)
            out[static_cast<size_t>(i)] = popular[static_cast<size_t>(i) < popular.size() ? static_cast<size_t>(i) : 0];
    }
    return out;
}

struct PaletteFile {
    uint16_t ver = 0, num = 0;
    std::array<PALETTEENTRY, 256> entries{};
};

// Reads the record; false when the file cannot be opened or is shorter than the record.
bool ReadPaletteFile(const std::filesystem::path& file, PaletteFile& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes(kPaletteFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A longer file is accepted and its tail ignored; a shorter one fails before anything is
    // written to the result.
    if (static_cast<size_t>(in.gcount()) != kPaletteFileSize) return false;
    // Numbers are stored low byte first, so the bytes 00 03 read as 768, the version the loaders
    // require.
    out.ver = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    out.num = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
    for (size_t i = 0; i < 256; ++i)
        out.entries[i] = PALETTEENTRY{bytes[4 + 4 * i], bytes[5 + 4 * i], bytes[6 + 4 * i], bytes[7 + 4 * i]};
    return true;
}

void PaletteError(ImageFrame& f, const char16_t* text) { f.messages().show(MessageKind::Error, text); }

}  // namespace

void FrameDepthUpTo(ImageFrame& f, int32_t nbpp) {
    dib& d = f.di;
    if (d.poi == nullptr) return;
    const int32_t old = DibBitCount(d);
    if (old == 24) return;
    const bool wide = old == 16 || old == 32;
    // 16- and 32-bit pictures go to 24 bits whatever depth was asked for, although for 32 bits
    // that is a step down.
    if (wide) nbpp = 24;
    if (!wide && (nbpp <= old || (nbpp != 4 && nbpp != 8 && nbpp != 24))) return;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    // The new picture is built beside the old one, so the frame is untouched when memory runs out.
    dib raised;
    newdib(raised, w, h, nbpp);
    if (raised.poi == nullptr) return;
    f.progress().step(0);
    if (nbpp <= 8) {
        const int32_t n = 1 << nbpp;
        // Random colours fill the whole table first; the entries that the pixels will use are then
        // overwritten.
        for (int32_t i = 0; i < n; ++i) SetEntry(raised, i, RandomChannels(f));
        if (old == 4) {
            // The old 16 entries keep their places, so a 4-bit pixel number means the same colour
            // in the 8-bit picture.
            for (int32_t i = 0; i < 16; ++i) SetEntry(raised, i, d.pal.pal[static_cast<size_t>(i)]);
        } else {
            SetEntry(raised, 0, 0x000000);
            SetEntry(raised, n - 1, 0xFFFFFF);
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = getpixel(d, x, y);
            // The plain value serves the step from 4 to 8 bits. One-bit pixels become the first or
            // last entry, or black and white in true colour, without looking at their colour
            // table. Five-bit channels are multiplied by 8, so 31 becomes 248, and red moves to
            // the low byte.
            uint32_t out = v;
            if (old == 1)
                out = nbpp == 24 ? (v ? 0xFFFFFFu : 0u) : (v ? static_cast<uint32_t>((1 << nbpp) - 1) : 0u);
            else if (nbpp == 24 && old <= 8)
                out = RgbValue(ColourOfValue(d, v));
            else if (old == 16)
                out = ((v >> 10 & 31) * 8) | ((v >> 5 & 31) * 8) << 8 | ((v & 31) * 8) << 16;
            else if (old == 32)
                out = v & 0xFFFFFF;
            setpixel(raised, x, y, out);
        }
        f.RowProgress(y, h);
    }
    // After 16 or 32 bits the drawing colours are kept; the other sources used palette numbers or
    // one bit, so their colours are set afresh.
    TakeDepth(f, std::move(raised), !wide);
    f.progress().step(0);
}

bool DepthDownTo(ImageFrame& f, int32_t nbpp, int32_t method, bool optimised, bool merge, int32_t colours) {
    dib& d = f.di;
    if (d.poi == nullptr) return false;
    const int32_t old = DibBitCount(d);
    int32_t n = 0;
    // Depth 0 means a free number of colours, and the depth follows from it: 100 colours from a
    // 24-bit picture give 8 bits. An 8-bit source is held to 16 colours and so to 4 bits. Every
    // method but nearest colour becomes error diffusion.
    if (nbpp == 0) {
        method = method == kNearestColour ? kNearestColour : kErrorDiffusion;
        optimised = true;
        const bool eightBit = old == 8;
        if (eightBit) merge = false;
        n = std::clamp(colours, 2, eightBit ? 16 : 256);
        nbpp = n > 16 ? 8 : 4;
    } else {
        n = nbpp == 8 ? 256 : 16;
        if (nbpp != 8) merge = false;
    }
    const bool handled = (nbpp == 1 && (old == 24 || old == 8 || old == 4)) || (nbpp == 4 && (old == 24 || old == 8)) ||
                         (nbpp == 8 && old == 24);
    // Only a real step down passes: 24 to 8, 4 or 1, 8 to 4 or 1, and 4 to 1. Anything else
    // returns false without a message and leaves the picture alone.
    if (!handled) return false;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    dib reduced;
    newdib(reduced, w, h, nbpp);
    if (reduced.poi == nullptr) {
        f.MemoryMessage();
        return false;
    }
    f.progress().step(0);
    if (nbpp > 1) {
        // The entries must be in place before the pixels are translated, since the nearest-colour
        // search below takes its palette from the reduced picture.
        const std::vector<PALETTEENTRY> palette = ReductionPalette(d, 1 << nbpp, optimised, merge, n);
        for (size_t i = 0; i < palette.size(); ++i) SetEntry(reduced, static_cast<int32_t>(i), palette[i]);
    }
    // Ordered dither translates onto the standard 256 colours only; one bit diffuses for both
    // dithering methods; four bits know no ordered dither and take the nearest colour.
    const bool diffuse = method == kErrorDiffusion || (nbpp == 1 && method == kOrderedDither);
    if (nbpp == 8 && method == kOrderedDither && !optimised) {
        const auto& cube = CubeTranslation();
        for (int32_t y = 0; y < h; ++y) {
            // The pattern is anchored to the bottom row, counting rows upwards, so its position
            // depends on the height.
            const int32_t stored = h - 1 - y;
            for (int32_t x = 0; x < w; ++x) {
                const PixelColour c = ColourOfValue(d, getpixel(d, x, y));
                const int32_t t = kOrderedDitherTable[static_cast<size_t>(x % 8)][static_cast<size_t>(stored % 8)];
                // Turns a channel into one of six levels 51 apart, going up one where the rest
                // exceeds the table value. 130 is level 2 with rest 28, so it becomes 3 where t is
                // below 28. 255 has rest 0 and stays at 5, which keeps the cube index at 215 or
                // less.
                auto level = [t](int32_t v) { return v / 51 + (v % 51 > t ? 1 : 0); };
                setpixel(reduced, x, y, cube[static_cast<size_t>(level(c.r) + 6 * level(c.g) + 36 * level(c.b))]);
            }
            f.RowProgress(y, h);
        }
    } else if (diffuse) {
        DitherToPalette(d, reduced, &f.progress());
    } else if (nbpp == 1) {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const PixelColour c = ColourOfValue(d, getpixel(d, x, y));
                // The two sources use different measures: true colour the plain mean, a palette
                // the weighted luminance. Pure green is black in the first case (85) and white in
                // the second (150).
                const bool white = old == 24 ? (c.r + c.g + c.b) / 3 >= 128 : (30 * c.r + 59 * c.g + 11 * c.b) / 100 > 127;
                setpixel(reduced, x, y, white ? 1 : 0);
            }
            f.RowProgress(y, h);
        }
    } else {
        // A view into the reduced picture, not a copy: that picture may be moved away only after
        // the search is finished.
        const std::span<const PALETTEENTRY> palette(reduced.pal.pal.data(), static_cast<size_t>(1) << nbpp);
        NearestColourCache nearest(palette);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const PixelColour c = ColourOfValue(d, getpixel(d, x, y));
                setpixel(reduced, x, y, static_cast<uint32_t>(nearest.Find(c.r, c.g, c.b)));
            }
            f.RowProgress(y, h);
        }
    }
    // From here on d refers to the reduced picture, so every read of the old pixels has to come
    // before this call.
    TakeDepth(f, std::move(reduced));
    f.progress().step(0);
    return true;
}

bool savepal(ImageFrame& f, const std::filesystem::path& file) {
    const int32_t colours = DibColorCount(f.di);
    // Just the two table sizes the loaders accept are written; other pictures return false without
    // a message.
    if (f.di.poi == nullptr || (colours != 16 && colours != 256)) return false;
    std::string bytes;
    bytes += static_cast<char>(0x00);
    bytes += static_cast<char>(0x03);
    // The count is split low byte first: 16 becomes 10 00 and 256 becomes 00 01 in hexadecimal.
    bytes += static_cast<char>(colours & 0xFF);
    bytes += static_cast<char>(colours >> 8);
    // The whole table is written even for 16 colours, because ReadPaletteFile refuses a file
    // shorter than the full record.
    for (const PALETTEENTRY& p : f.di.pal.pal) {
        bytes += static_cast<char>(p.peRed);
        bytes += static_cast<char>(p.peGreen);
        bytes += static_cast<char>(p.peBlue);
        bytes += static_cast<char>(p.peFlags);
    }
    if (!WriteFileAtomically(file, bytes)) {
        PaletteError(f, editortext::kPaletteSaveError);
        return false;
    }
    return true;
}

// Exchanges the colours under unchanged pixel numbers, so the file must have exactly as many
// entries as the picture. loadpal0 translates the pixels instead and takes a picture of another
// depth. No undo level is pushed here.
bool loadpal(ImageFrame& f, const std::filesystem::path& file) {
    PaletteFile pal;
    bool ok = false;
    if (!ReadPaletteFile(file, pal)) {
        PaletteError(f, editortext::kPaletteOpenError);
    } else if (pal.ver != 768 || pal.num != DibColorCount(f.di) || (pal.num != 16 && pal.num != 256) || f.di.poi == nullptr) {
        PaletteError(f, editortext::kPaletteDoesNotFit);
    } else {
        for (int32_t i = 0; i < pal.num; ++i) SetEntry(f.di, i, pal.entries[static_cast<size_t>(i)]);
        // The drawing colours keep their numbers, but the entries behind them have changed, so
        // both are set again after the palette.
        f.setcol1(f.col1);
        f.setcol2(f.col2);
        ok = true;
    }
    f.Notify(f.hooks.repaint);
    return ok;
}

bool loadpal0(ImageFrame& f, const std::filesystem::path& file, bool dither) {
    PaletteFile pal;
    bool ok = false;
    if (!ReadPaletteFile(file, pal)) {
        PaletteError(f, editortext::kPaletteOpenError);
    } else if (pal.ver != 768 || (pal.num != 16 && pal.num != 256) || f.di.poi == nullptr) {
        PaletteError(f, editortext::kIllegalPalette);
    } else {
        dib mapped;
        // The depth follows the file, not the picture: 16 entries give 4 bits, 256 give 8.
        newdib(mapped, DibWidth(f.di), DibHeight(f.di), pal.num == 16 ? 4 : 8);
        if (mapped.poi == nullptr) {
            f.MemoryMessage();
            PaletteError(f, editortext::kPaletteOpenError);
        } else {
            // The palette is entered before any pixel, as both ways of translating below work
            // against the entries of the new picture.
            for (int32_t i = 0; i < pal.num; ++i) SetEntry(mapped, i, pal.entries[static_cast<size_t>(i)]);
            if (dither) {
                DitherToPalette(f.di, mapped, &f.progress());
            } else {
                // Without dithering 1-bit pixels are black and white, whatever their colour table says.
                NearestColourCache nearest(std::span<const PALETTEENTRY>(mapped.pal.pal.data(), pal.num));
                for (int32_t y = 0; y < DibHeight(f.di); ++y)
                    for (int32_t x = 0; x < DibWidth(f.di); ++x) {
                        const uint32_t v = getpixel(f.di, x, y);
                        const PixelColour c = DibBitCount(f.di) == 1 ? (v ? PixelColour{255, 255, 255} : PixelColour{})
                                                                     : ColourOfValue(f.di, v);
                        setpixel(mapped, x, y, static_cast<uint32_t>(nearest.Find(c.r, c.g, c.b)));
                    }
            }
            // Runs after the last read of f.di; it also ends a floating selection and resets both
            // drawing colours.
            TakeDepth(f, std::move(mapped));
            ok = true;
        }
    }
    // Reached on failure too, so menus and display are refreshed whatever the result.
    f.Notify(f.hooks.updateMenuItems);
    f.Notify(f.hooks.repaint);
    return ok;
}

int32_t CountColors(ImageFrame& f) {
    dib& d = f.di;
    if (d.poi == nullptr) return 0;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    const bool trueColour = DibBitCount(d) > 8;
    std::vector<uint8_t> seen;
    try {
        // True colour needs one bit for each of the 2^24 values, 2 MiB in all; palette pictures
        // use one byte per pixel number.
        seen.assign(trueColour ? (1u << 24) / 8 : 256, 0);
    } catch (const std::bad_alloc&) {
        f.MemoryMessage();
        return 0;
    }
    int32_t count = 0;
    f.progress().step(0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Unlike the palette filters, the count respects the selection at every depth.
            if (f.selaktiv && getpixel(f.seldib, x, y) != 1) continue;
            const uint32_t v = getpixel(d, x, y) & 0xFFFFFF;
            if (trueColour) {
                // The upper bits choose the byte and the lower three the bit: value 13 is bit 5 of
                // byte 1.
                uint8_t& byte = seen[v >> 3];
                const auto bit = static_cast<uint8_t>(1u << (v & 7));
                if (!(byte & bit)) {
                    byte = static_cast<uint8_t>(byte | bit);
                    ++count;
                }
            } else if (!seen[v & 0xFF]) {
                // Counts the pixel numbers in use, so two entries of the same colour count as two.
                seen[v & 0xFF] = 1;
                ++count;
            }
        }
        f.RowProgress(y, h);
    }
    f.progress().step(0);
    return count;
}

bool SplittTORGB(ImageFrame& f, dib& red, dib& green, dib& blue) {
    const int32_t w = DibWidth(f.di), h = DibHeight(f.di);
    newdib(red, w, h, 8);
    newdib(green, w, h, 8);
    newdib(blue, w, h, 8);
    // All three pictures or none: if one is missing the others are released, and the caller never
    // receives a partial set.
    if (red.poi == nullptr || green.poi == nullptr || blue.poi == nullptr) {
        FreeDib(red);
        FreeDib(green);
        FreeDib(blue);
        f.MemoryMessage();
        return false;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const PixelColour c = ColourOfValue(f.di, getpixel(f.di, x, y));
            // The channel strength itself becomes the pixel number. No palette is set here, and
            // CombineFromRGB reads such pictures back through their palette.
            setpixel(red, x, y, c.r);
            setpixel(green, x, y, c.g);
            setpixel(blue, x, y, c.b);
        }
    return true;
}

bool CombineFromRGB(ImageFrame& f, const dib& di1, const dib& di2, const dib& di3, dib& di0) {
    const int32_t w = DibWidth(di1), h = DibHeight(di1);
    // An empty picture is reported with the same message as a differing size. di0 has not been
    // touched at this point.
    if (di1.poi == nullptr || di2.poi == nullptr || di3.poi == nullptr || DibWidth(di2) != w || DibWidth(di3) != w ||
        DibHeight(di2) != h || DibHeight(di3) != h) {
        f.messages().show(MessageKind::Error, editortext::kNotSameSize);
        return false;
    }
    newdib(di0, w, h, 24);
    if (di0.poi == nullptr) {
        f.MemoryMessage();
        return false;
    }
    // The sources may have any depth ColourOfValue handles, since each pixel is reduced to its
    // luminance; a grey gives exactly its own level.
    auto lum = [](const dib& d, int32_t x, int32_t y) {
        const PixelColour c = ColourOfValue(d, getpixel(d, x, y));
        return static_cast<uint32_t>((30 * c.r + 59 * c.g + 11 * c.b) / 100);
    };
    // di1 supplies the low byte, which is red: levels 0x10, 0x20 and 0x30 give 0x302010. Each
    // luminance is at most 255, so the bytes do not overlap.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setpixel(di0, x, y, lum(di1, x, y) | lum(di2, x, y) << 8 | lum(di3, x, y) << 16);
    return true;
}

}  // namespace halvora
