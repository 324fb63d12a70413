// The image editor's dialog tests: a frame on headless services whose messages are kept, the
// dictionary in memory, small pictures, and answers to the next modal dialog.
#pragma once

#include "foundation/translation.h"
#include "gui/dialog_answers.h"
#include "gui/imageeditor/dialogs/editor_controls.h"
#include "gui/imageeditor/commands/editor_commands.h"
#include "imageeditor/image_frame.h"
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"

#include <QApplication>
#include <QSettings>

#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace halvora::testing {

struct EditorFixture {
    StderrMessageSink messages;
    SilentProgress progress;
    std::mt19937 random{4711u};
    ImageFrame frame{messages, progress, random};
    Translation translation;
    std::filesystem::path progpath;
    EditorCommandContext context{frame, translation, nullptr, {}, {}};

    explicit EditorFixture(dib picture, std::filesystem::path folder = {}) : progpath(std::move(folder)) {
        frame.LoadPicture(std::move(picture), u"NONAME");
        context.progpath = progpath;
    }
    bool Run(std::u16string_view caption, std::u16string_view menu = {}) {
        return RunEditorCommand(context, caption, menu);
    }
};

// A width x height picture at bits with a pattern of values; paletted pictures keep the library's
// grey ramp, 4-bit ones get distinct colours so palette changes show.
inline dib Patterned(int32_t width, int32_t height, int32_t bits) {
    dib d;
    newdib(d, width, height, bits);
    if (bits == 4)
        for (int i = 0; i < 16; ++i) d.SetPaletteEntry(i, static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 9), 90);
    const uint32_t colours = bits >= 24 ? 0x1000000u : 1u << bits;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = static_cast<uint32_t>(x * 37 + y * 101 + x * y * 13);
            setpixel(d, x, y, bits >= 24 ? (v * 2654435761u) & 0xFFFFFF : v % colours);
        }
    return d;
}

// Pixel bytes and palette of a picture, for comparisons.
struct PictureState {
    int32_t width = 0, height = 0, bits = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> colourTable;
    bool operator==(const PictureState&) const = default;
};

inline PictureState StateOf(const dib& d) {
    PictureState s;
    if (!d.poi) return s;
    s.width = DibWidth(d);
    s.height = DibHeight(d);
    s.bits = DibBitCount(d);
    s.pixels.assign(d.poi, d.poi + static_cast<size_t>(d.bytew) * s.height);
    if (s.bits <= 8) {
        const auto* table = reinterpret_cast<const uint8_t*>(d.pmi->bmiColors.data());
        s.colourTable.assign(table, table + 4 * (size_t{1} << s.bits));
        for (int i = 0; i < (1 << s.bits); ++i) {
            const auto& e = d.pal.pal[static_cast<size_t>(i)];
            s.colourTable.insert(s.colourTable.end(), {e.peRed, e.peGreen, e.peBlue});
        }
    }
    return s;
}

}  // namespace halvora::testing
