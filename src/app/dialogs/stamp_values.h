// The user's own stamps as the stamp dialogs define, edit and delete them, and the rules the
// dialogs share: the size following the picture's proportion, the preview fitted into its box,
// the picture file's name and type, and the deletion of selected stamps.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct TStamp {
    dib picture;  // a text stamp carries a blank 10 x 10 picture
    float width = 0, height = 0;  // inches
    std::u16string text;
    bool allpages = false;
    bool transparent = false;
    bool istextstamp = false;
    bool adddate = false;
    float fontsize = 12;
    float angle = 0;  // degrees, counter-clockwise
    int32_t tolerance = 0;
    uint32_t transparentcolour = 0xFFFFFF;  // 0xRRGGBB
    uint32_t textcolour = 0;
};

// "Add new stamp..." of a picture. Sizes in inches.
struct PictureStampValues {
    dib picture;
    double width = 0, height = 0;
    uint32_t transparentcolour = 0xFFFFFF;
    int32_t tolerance = 0;
    bool transparent = false;
    bool allpages = false;
    std::u16string caption = u"Stamp1";
};
// "Add new stamp..." of a text.
struct TextStampValues {
    std::u16string text = u"Stamp1";
    bool adddate = false;
    double fontsize = 12;
    double angle = 0;
    uint32_t colour = 0;
    friend bool operator==(const TextStampValues&, const TextStampValues&) = default;
};

// The other side of a picture stamp of pixelWidth x pixelHeight pixels; none for an empty picture.
std::optional<double> StampHeightFor(double width, int32_t pixelWidth, int32_t pixelHeight);
std::optional<double> StampWidthFor(double height, int32_t pixelWidth, int32_t pixelHeight);

// The picture fitted into a box keeping its proportion, at the box's top-left.
struct FittedSize {
    int32_t width = 0, height = 0;
    friend bool operator==(const FittedSize&, const FittedSize&) = default;
};
FittedSize FitPreview(int32_t boxWidth, int32_t boxHeight, int32_t pixelWidth, int32_t pixelHeight);

// The save dialog's picture types, filter index 1 to 13: a name without extension gets the
// filter's, and the library's save type is the index plus 2.
std::u16string PictureSaveName(std::u16string name, int32_t filterIndex);
int32_t PictureSaveType(int32_t filterIndex);

// Entries 0 ... n-1 of `stamps` whose flag in `selected` is set are removed, from the last to
// the first, so the indices still to visit stay valid.
void DeleteSelectedStamps(std::vector<TStamp>& stamps, const std::vector<bool>& selected);

// The stamp edited through the picture dialog's values (sizes already in inches).
void ApplyPictureStamp(TStamp& stamp, PictureStampValues values);
PictureStampValues PictureStampOf(const TStamp& stamp);
void ApplyTextStamp(TStamp& stamp, const TextStampValues& values);
TextStampValues TextStampOf(const TStamp& stamp);

// OK of both add dialogs: a caption or text is needed.
inline bool StampOkEnabled(std::u16string_view caption) { return !caption.empty(); }

}  // namespace halvora
