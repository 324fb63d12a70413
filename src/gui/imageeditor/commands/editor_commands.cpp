// The table of the editor's menu commands.
#include "gui/imageeditor/commands/editor_commands.h"

#include "gui/imageeditor/commands/command_parts.h"
#include "imageeditor/image_frame.h"

#include <array>

namespace halvora {

namespace {

// Keeps the editor's menu commands in one constant table and finds and runs them by their English
// caption. A table entry holds a plain function pointer that takes only the context, so the
// templates Kernel, Down and Up turn each caption or bit depth into a function of its own.
// RunEditorCommand() looks up the entry through FindEditorCommand() and calls its handler if the
// frame holds a picture; the handler then does the asking, the change and the notifying. Pointers
// and spans handed out refer to the table itself and stay valid while the program runs.
template <const char16_t* Caption>
void Kernel(EditorCommandContext& c) {
    ApplyKernelCommand(c, Caption);
}

// Bits of 1, 4 or 8 lead to the dialog for that fixed depth; 0 is no depth but selects the dialog
// with a free number of colours.
template <int Bits>
void Down(EditorCommandContext& c) {
    DepthDownCommand(c, Bits);
}

// Raising the depth needs no values from the user, which is why the entries using this have asks
// set to false.
template <int Bits>
void Up(EditorCommandContext& c) {
    DepthUpCommand(c, Bits);
}

// Named arrays are needed because a string literal cannot be a template argument. Each array
// serves both as the menu caption and as the name given to ApplyBuiltInFilter(), so rewording one
// here also changes which filter is requested.
constexpr char16_t kEnhance[] = u"Enhance", kFindAll[] = u"Find all", kFindHorizontal[] = u"Find horizontal",
                   kFindVertical[] = u"Find vertical", kTraceContour[] = u"Trace contour", kSoftenLess[] = u"Soften less",
                   kSoften[] = u"Soften", kSoftenMore[] = u"Soften more", kSharpen[] = u"Sharpen",
                   kSharpenMore[] = u"Sharpen more", kEmbossHorizontal[] = u"Emboss horizontal",
                   kEmbossVertical[] = u"Emboss vertical";

// The order matters to lookups without a menu, which take the first match: the edge filter
// "Enhance" has to stay ahead of the special filter of the same caption. The array's size is
// deduced, so a new entry needs no count changed. Handlers with the plain signature are entered
// directly, those needing a further argument through a template.
const std::array kCommands{
    EditorCommand{u"Image", u"Mirror", false, MirrorCommand},
    EditorCommand{u"Image", u"Flip", false, FlipCommand},
    EditorCommand{u"Image", u"Rotate...", true, RotateCommand},
    EditorCommand{u"Image", u"Add borders...", true, AddBordersCommand},
    EditorCommand{u"Image", u"Canvas size...", true, CanvasSizeCommand},
    EditorCommand{u"Image", u"Crop to selection", false, CropCommand},
    EditorCommand{u"Image", u"Resize...", true, ResizeCommand},
    EditorCommand{u"Deformations", u"Perspective...", true, PerspectiveCommand},
    EditorCommand{u"Deformations", u"Curve...", true, CurveCommand},
    EditorCommand{u"Effects", u"Create push button...", true, PushButtonCommand},
    EditorCommand{u"Effects", u"Add shadows...", true, ShadowCommand},
    EditorCommand{u"Edge filters", kEnhance, false, Kernel<kEnhance>},
    EditorCommand{u"Edge filters", kFindAll, false, Kernel<kFindAll>},
    EditorCommand{u"Edge filters", kFindHorizontal, false, Kernel<kFindHorizontal>},
    EditorCommand{u"Edge filters", kFindVertical, false, Kernel<kFindVertical>},
    EditorCommand{u"Edge filters", kTraceContour, false, Kernel<kTraceContour>},
    EditorCommand{u"Soften/Sharpen", kSoftenLess, false, Kernel<kSoftenLess>},
    EditorCommand{u"Soften/Sharpen", kSoften, false, Kernel<kSoften>},
    EditorCommand{u"Soften/Sharpen", kSoftenMore, false, Kernel<kSoftenMore>},
    EditorCommand{u"Soften/Sharpen", kSharpen, false, Kernel<kSharpen>},
    EditorCommand{u"Soften/Sharpen", kSharpenMore, false, Kernel<kSharpenMore>},
    EditorCommand{u"Noise", u"Add...", true, AddNoiseCommand},
    EditorCommand{u"Noise", u"Remove...", true, RemoveNoiseCommand},
    // The special filters' "Enhance" runs the dilation and their "Dilate" the erosion.
    EditorCommand{u"Special filters", u"Enhance", false, DilateCommand},
    EditorCommand{u"Special filters", kEmbossHorizontal, false, Kernel<kEmbossHorizontal>},
    EditorCommand{u"Special filters", kEmbossVertical, false, Kernel<kEmbossVertical>},
    EditorCommand{u"Special filters", u"Dilate", false, ErodeCommand},
    EditorCommand{u"Special filters", u"Mosaic effect...", true, MosaicCommand},
    EditorCommand{u"Image", u"User defined filters...", true, UserFiltersCommand},
    EditorCommand{u"Adjust", u"Brightness, contrast and saturation...", true, BrightnessCommand},
    EditorCommand{u"Adjust", u"Gamma correction...", true, GammaCommand},
    EditorCommand{u"Adjust", u"Highlight, midtone, shadow...", true, HighlightCommand},
    EditorCommand{u"Adjust", u"Red/green/blue...", true, RedGreenBlueCommand},
    EditorCommand{u"Colors", u"Colorize...", true, ColorizeCommand},
    EditorCommand{u"Colors", u"Gray scale", false, GrayScaleCommand},
    EditorCommand{u"Colors", u"Optimize colors", false, OptimizeCommand},
    EditorCommand{u"Colors", u"Negative image", false, NegativeCommand},
    EditorCommand{u"Colors", u"Posterize...", true, PosterizeCommand},
    EditorCommand{u"Colors", u"Solarize...", true, SolarizeCommand},
    EditorCommand{u"Colors", u"Open Palette and adapt picture...", true, OpenPaletteAdaptCommand},
    EditorCommand{u"Colors", u"Open palette...", true, OpenPaletteCommand},
    EditorCommand{u"Colors", u"Save palette...", true, SavePaletteCommand},
    EditorCommand{u"Colors", u"Edit palette...", true, EditPaletteCommand},
    EditorCommand{u"Colors", u"Count colors used", true, CountColorsCommand},
    EditorCommand{u"Decrease color depth", u"2 colors (1 bit)...", true, Down<1>},
    EditorCommand{u"Decrease color depth", u"16 colors (4 bits)...", true, Down<4>},
    EditorCommand{u"Decrease color depth", u"256 colors (8 bits)...", true, Down<8>},
    EditorCommand{u"Decrease color depth", u"X colors (4 Bit/8 bits)...", true, Down<0>},
    EditorCommand{u"Increase color depth", u"16 colors (4 bits)", false, Up<4>},
    EditorCommand{u"Increase color depth", u"256 colors (8 bits)", false, Up<8>},
    EditorCommand{u"Increase color depth", u"16 million colors (24 bits)", false, Up<24>},
};

}  // namespace

std::span<const EditorCommand> EditorCommands() { return kCommands; }

// Captions must match exactly, including case and trailing dots: "Rotate" finds nothing,
// "Rotate..." does. "Enhance" with the menu "Special filters" passes over the edge filter and
// returns the entry that runs DilateCommand().
const EditorCommand* FindEditorCommand(std::u16string_view caption, std::u16string_view menu) {
    for (const EditorCommand& command : kCommands)
        if (command.caption == caption && (menu.empty() || command.menu == menu)) return &command;
    return nullptr;
}

// True only says that the caption is known. It is also returned when the frame has no picture, the
// user cancelled the dialog or the command itself failed.
bool RunEditorCommand(EditorCommandContext& context, std::u16string_view caption, std::u16string_view menu) {
    const EditorCommand* command = FindEditorCommand(caption, menu);
    if (!command) return false;
    // Handlers read the picture's depth or size right away, before any check of their own, so this
    // test has to come before the call.
    if (context.frame.di.poi) command->run(context);
    return true;
}

}  // namespace halvora
