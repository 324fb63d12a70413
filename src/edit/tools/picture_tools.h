// The picture tools on the page view: the topmost picture under a press is resized, moved,
// placed, turned, skewed, mirrored, flipped, restacked, deleted, saved or replaced (crop takes
// every picture under the press); "Add pics" and "Add new and empty picture" place a picture in a
// rectangle of two presses; "Delete area on all pages" removes the pictures a rectangle takes on
// every page. The dialogs are the window's; their answers come back through the callbacks.
#pragma once

#include "edit/tools/page_gestures.h"
#include "foundation/picture_rect.h"
#include "platform/dib/dib.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace halvora {

// Where "Position and size..." puts a picture: inches from the page's left and the page box's top.
struct PicturePlacement {
    float x = 0, y = 0;
    float zoompercent = 100;
};


// The rectangle fitted to a picture's aspect: a taller rectangle loses height at its top, a wider
// one width at its right.
PictureRect FitToAspect(PictureRect r, double picturewidth, double pictureheight);

// The extension a file name without one gets for save filter index 1 to 13 (".png" for 13).
std::string WithFilterExtension(std::string file, int32_t filterindex);

// Crops picture object index (0-based) to the rectangle of its pixels (corners in any order,
// inclusive): the picture gets the pixels of the rectangle and its placement shrinks to them, so
// the part kept stays where it was on the page. A picture also placed elsewhere (another
// placement or page) gets a picture of its own for this placement; the others keep their look.
// Messages 83/84 for an inline picture without its own pixels. addRecord makes the new picture
// record (its index) of the cropped pixels. False when nothing changed.
using NewPictureRecord = std::function<std::optional<uint32_t>(dib pixels)>;
bool CropPictureObject(DocumentState& doc, int32_t index, TRect crop, const NewPictureRecord& addRecord);
// The pixels a picture object shows (null for forms and pictures without pixels).
const dib* PicturePixels(DocumentState& doc, int32_t index);

class PictureTools {
public:
    PictureTools(DocumentState& doc, PageGestures& gestures, ToolView& view)
        : doc_(doc), gestures_(gestures), view_(view) {}

    // The dialogs, each for object index (0-based in the object list); nullopt or false: cancelled.
    std::function<std::optional<PicturePlacement>(float x, float y)> askPosition;
    std::function<std::optional<float>()> askRotation;
    std::function<std::optional<std::pair<float, float>>()> askSkew;
    std::function<std::optional<std::pair<std::string, int32_t>>()> askSaveFile;  // file, filter 1..13
    std::function<std::optional<std::string>()> askReplaceFile;
    std::function<void(int32_t index)> crop;
    // "Edit picture...": the picture in the raster image editor, put back when the user keeps the
    // changes.
    std::function<void(int32_t index)> editInEditor;
    // "Edit text on scanned picture...": false when the picture may not be edited.
    std::function<bool(int32_t index)> editScanned;
    std::function<void(int32_t index)> recognizeLines;
    // A new white picture record of the aspect (width / height), 1024 pixels high; its index.
    std::function<std::optional<uint32_t>(double aspect)> newEmptyPicture;
    // "Add pics": the add-picture window over the rectangle; false when it was cancelled. It
    // places the picture itself (its choices are its own).
    std::function<bool(const PictureRect& rect)> addPicture;

    void Click(const PressValues& p);
    void AddClick(const PressValues& p);
    void AreaDeleteClick(const PressValues& p);
    bool Release(const PressValues& p);
    // The picture under the pointer is marked (the topmost).
    void Move(const PressValues& p);
    void Cancel();

    // A picture "Move" in progress: its box in page pixels and the press.
    struct Drag {
        bool active = false;
        int32_t index = -1;
        TRect box;
        int32_t startx = 0, starty = 0;
    };
    const Drag& drag() const { return drag_; }
    // The first corner of the rectangle tools, page pixels.
    PixelPoint corner() const { return corner_; }

private:
    bool Apply(const PressValues& p, size_t index);
    void Changed(bool done);

    DocumentState& doc_;
    PageGestures& gestures_;
    ToolView& view_;
    Drag drag_;
    PixelPoint corner_;
    float picleft_ = 0, pictop_ = 0;
};

}  // namespace halvora
