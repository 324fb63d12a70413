// Everything the batch watermark window keeps: the list of source files, two text watermarks, the
// picture watermark and the run's options. Lengths are millimetres as the window shows them; the
// inch fields follow from them. Colours are Windows colour values (red in the low byte).
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// The three radio buttons of a text or of the picture.
enum class MarkPages : int32_t { All = 0, Range = 1, None = 2 };

// A font as the font dialog gives it and the settings file stores it.
struct WatermarkFont {
    std::u16string face = u"Arial";
    int32_t size = 12;          // points
    bool bold = false, italic = false, underline = false, strikeout = false;
    uint8_t charset = 1;        // the system's default character set
    uint8_t pitch = 0;          // 0 default, 1 variable, 2 fixed
    int32_t pixelsperinch = 96;
    uint32_t colour = 0;
    friend bool operator==(const WatermarkFont&, const WatermarkFont&) = default;
};

struct TextMark {
    double posx = 100, posy = 200;  // mm from the left (right) and bottom (top) edge
    std::u16string text;            // lines separated by "\n"
    MarkPages pages = MarkPages::All;
    double firstpage = 1, lastpage = 1;
    uint32_t colour = 0xC0C0C0;
    double angle = 0;               // degrees, counter-clockwise, -180 ... 180
    bool inback = false;
    double startnumber = 1;         // the number "<pageno>" gives on page 1
    bool fromright = false, fromtop = false;
    WatermarkFont font;
    friend bool operator==(const TextMark&, const TextMark&) = default;
};

struct PictureMark {
    double posx = 100, posy = 200, width = 100, height = 200;  // mm
    bool keepaspect = true;
    bool inback = false;
    MarkPages pages = MarkPages::None;
    double firstpage = 1, lastpage = 1;
    bool transparent = false;
    uint32_t transcolour = 0xFFFFFF;
    double tolerance = 5;           // 0 ... 254
    bool fromright = false;
    dib picture;                    // 24 bits per pixel, never without pixels
};

struct WatermarkSettings {
    std::vector<std::string> files;  // full names of the source files, in list order
    TextMark text1, text2;
    PictureMark pic;
    double opacity = 100;            // 1 ... 100, text and picture
    bool showpdf = true;             // open the output when the list holds one file
    std::string outdir = "Watermarks";
    // The initial folders of the file dialogs: sources, picture, settings open and save.
    std::string sourcedir, picturedir, settingsopendir, settingssavedir;

    WatermarkSettings();
};

// The picture of the window's first settings (text 2 is not added and black).
inline constexpr int32_t kDefaultPictureWidth = 320;
inline constexpr int32_t kDefaultPictureHeight = 200;

// Inches of a millimetre field and back (the program's 25.39995 mm per inch).
double InchOf(double mm);
double MmOf(double inch);

// The other side under "Maintain aspect ratio": the height for a width, or the width for a height,
// in the picture's proportions; the value itself when the picture has no pixels.
double HeightForWidth(const dib& picture, double width);
double WidthForHeight(const dib& picture, double height);

// A sub-folder name that keeps outputs beside their source: one plain name, not empty, not "." or
// "..", without a separator or a control character.
bool PlainFolderName(std::string_view name);

}  // namespace halvora
