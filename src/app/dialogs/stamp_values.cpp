// Stamp sizes, previews, picture file names and deletion.
#include "app/dialogs/stamp_values.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>

namespace halvora {

namespace {

// Entry filterIndex - 1 belongs to the save dialog's filter, so index 1 is ".bmp" and 13 is
// ".png". The order must follow the dialog's filter list.
constexpr std::array<std::u16string_view, 13> kSaveExtensions = {u".bmp", u".dib", u".gif", u".iff", u".jif",
                                                                  u".jpg", u".lbm", u".pcx", u".rle", u".tga",
                                                                  u".tif", u".jp2", u".png"};

}  // namespace

std::optional<double> StampHeightFor(double width, int32_t pixelWidth, int32_t pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return std::nullopt;
    // The double comes first, so no integer division cuts the ratio: width 3 for 200 x 100 pixels
    // gives 1.5.
    return width * pixelHeight / pixelWidth;
}

std::optional<double> StampWidthFor(double height, int32_t pixelWidth, int32_t pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return std::nullopt;
    return height * pixelWidth / pixelHeight;
}

FittedSize FitPreview(int32_t bw, int32_t bh, int32_t pw, int32_t ph) {
    // A box or picture without size gives 0 x 0 and keeps the divisors below positive.
    if (bw <= 0 || bh <= 0 || pw <= 0 || ph <= 0) return {};
    // The full box width is tried first, in 64 bits. A 200 x 400 picture in a 100 x 100 box would
    // be 200 high, so the height decides and the result is 50 x 100. Division truncates, so a very
    // flat picture can get height 0.
    const int64_t h = static_cast<int64_t>(bw) * ph / pw;
    if (h > bh) return {static_cast<int32_t>(static_cast<int64_t>(bh) * pw / ph), bh};
    return {bw, static_cast<int32_t>(h)};
}

std::u16string PictureSaveName(std::u16string name, int32_t filterIndex) {
    const size_t slash = name.find_last_of(u"/\\");
    const size_t dot = name.find_last_of(u'.');
    // The dot must lie in the file name: in "a.b/pic" it belongs to the folder, and in "a/.pic" it
    // starts the name, so both get the filter's extension. An index outside the table leaves the
    // name as it is.
    const bool hasExtension = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash + 1);
    if (!hasExtension && filterIndex >= 1 && filterIndex <= static_cast<int32_t>(kSaveExtensions.size())) {
        name += kSaveExtensions[static_cast<size_t>(filterIndex - 1)];
    }
    return name;
}

int32_t PictureSaveType(int32_t filterIndex) { return filterIndex + 2; }

void DeleteSelectedStamps(std::vector<TStamp>& stamps, const std::vector<bool>& selected) {
    // The shorter length bounds the loop, so stamps without a flag stay. Testing before
    // decrementing lets the unsigned index reach 0 and stop.
    for (size_t i = std::min(stamps.size(), selected.size()); i-- > 0;) {
        if (selected[i]) stamps.erase(stamps.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Taken by value so that caption and picture can be moved out. The caption goes into text, the
// field text stamps use too; istextstamp is not set here and stays as the caller left it.
void ApplyPictureStamp(TStamp& stamp, PictureStampValues values) {
    stamp.width = static_cast<float>(values.width);
    stamp.height = static_cast<float>(values.height);
    stamp.transparentcolour = values.transparentcolour;
    stamp.transparent = values.transparent;
    stamp.tolerance = values.tolerance;
    stamp.allpages = values.allpages;
    stamp.text = std::move(values.caption);
    stamp.picture = std::move(values.picture);
}

PictureStampValues PictureStampOf(const TStamp& stamp) {
    PictureStampValues v;
    v.picture = stamp.picture;
    v.width = stamp.width;
    v.height = stamp.height;
    v.transparentcolour = stamp.transparentcolour;
    v.tolerance = stamp.tolerance;
    v.transparent = stamp.transparent;
    v.allpages = stamp.allpages;
    v.caption = stamp.text;
    return v;
}

// Picture, width and height are untouched, so a new text or font size does not resize the stamp
// here.
void ApplyTextStamp(TStamp& stamp, const TextStampValues& values) {
    stamp.adddate = values.adddate;
    stamp.fontsize = static_cast<float>(values.fontsize);
    stamp.angle = static_cast<float>(values.angle);
    stamp.textcolour = values.colour;
    stamp.text = values.text;
}

TextStampValues TextStampOf(const TStamp& stamp) {
    // Filled by position, so this order must match the members of TextStampValues; swapping
    // fontsize and angle would still compile.
    return {stamp.text, stamp.adddate, stamp.fontsize, stamp.angle, stamp.textcolour};
}

}  // namespace halvora
