// The raster image editor's menu commands behind the window's menus, found by the caption of their
// menu item: the kernel filters and user filters, the preview adjustments, the picture and effect
// commands, and the colour depth and palette commands. Each command asks for its values in a
// dialog made for that use (translated, destroyed afterwards, its values kept in the settings),
// records its undo level, changes the frame's picture and tells the window through the frame's
// hooks (repaint, paletteChanged, setZoom, updateMenuItems).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

class QWidget;

namespace halvora {

class ImageFrame;
class Translation;

// What a command works on and with.
struct EditorCommandContext {
    ImageFrame& frame;
    Translation& translation;
    QWidget* parent = nullptr;  // owner of the dialogs (the editor window)
    // The program folder; the user filters live in UserFilterPath(progpath).
    std::filesystem::path progpath;
    // The palette file dialogs ("Color palettes|*.PAL"): the chosen file, or empty when cancelled.
    // When left empty a file dialog asks.
    std::function<std::filesystem::path(bool save)> askPaletteFile;
};

struct EditorCommand {
    std::u16string_view menu;     // the (sub-)menu that holds the item, as captioned in English
    std::u16string_view caption;  // the item's caption in English
    bool asks;                    // true when the command shows a dialog
    void (*run)(EditorCommandContext&);
};

// Every command in menu order:
//   "Image": "Mirror", "Flip", "Rotate...", "Add borders...", "Canvas size...", "Crop to selection",
//     "Resize...", "User defined filters..."
//   "Deformations": "Perspective...", "Curve..."       "Effects": "Create push button...", "Add shadows..."
//   "Edge filters": "Enhance", "Find all", "Find horizontal", "Find vertical", "Trace contour"
//   "Soften/Sharpen": "Soften less", "Soften", "Soften more", "Sharpen", "Sharpen more"
//   "Noise": "Add...", "Remove..."
//   "Special filters": "Enhance", "Emboss horizontal", "Emboss vertical", "Dilate", "Mosaic effect..."
//   "Adjust": "Brightness, contrast and saturation...", "Gamma correction...",
//     "Highlight, midtone, shadow...", "Red/green/blue..."
//   "Colors": "Colorize...", "Gray scale", "Optimize colors", "Negative image", "Posterize...",
//     "Solarize...", "Open Palette and adapt picture...", "Open palette...", "Save palette...",
//     "Edit palette...", "Count colors used"
//   "Decrease color depth": "2 colors (1 bit)...", "16 colors (4 bits)...", "256 colors (8 bits)...",
//     "X colors (4 Bit/8 bits)..."
//   "Increase color depth": "16 colors (4 bits)", "256 colors (8 bits)", "16 million colors (24 bits)"
// Which of them the window enables for which picture is the window's menu state.
std::span<const EditorCommand> EditorCommands();

// The command of a caption; with an empty menu the first of that caption in menu order ("Enhance"
// is then the edge filter). Null when there is none.
const EditorCommand* FindEditorCommand(std::u16string_view caption, std::u16string_view menu = {});

// Runs the command of a caption on the context; false when there is none. A frame without a
// picture is left alone.
bool RunEditorCommand(EditorCommandContext& context, std::u16string_view caption, std::u16string_view menu = {});

}  // namespace halvora
