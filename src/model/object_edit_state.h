// What the main window keeps for editing page objects: the selection filter and options, the
// colour model of written colours, the opacity of new objects, the colour swatches, the count of
// pasted records still to select and the source of new resource names.
#pragma once

#include <cstdint>
#include <random>

namespace halvora {

// The radio group of the selection filter.
enum class SelectFilter : uint8_t {
    All,
    Text,
    Graphics,
    Pictures,
    TextAndGraphics,
    TextAndPictures,
    GraphicsAndPictures,
    Annotations,
};

// Which edit actions a selection enables (the result of PruefeObObjekteAusgewaehlt).
struct SelectionActions {
    bool deleteobjects = false;  // "Delete"
    bool objects = false;        // Copy, Cut, stacking, Rotate, Move, Position, Scale, Skew, Flip, Mirror, Font
};

struct ObjectEditState {
    SelectFilter filter = SelectFilter::All;
    bool surround = false;          // "Selection needs to surround object"
    bool borderlines = false;       // "Select vector objects on border lines"
    bool CanSelectClipCheckchecked = false;
    SelectionActions actions;
    int32_t pastedobjectstoselect = 0;

    // Colour model of every colour written into content, first set flag wins.
    bool tocalrgb = false;
    bool toblack = false, toyellow = false, tomagenta = false, tocyan = false;
    bool toblackwhite = false;
    int32_t toblackwhitetreshold = 127;
    bool tograyscale = false;
    bool UseCMYK = false;
    // "Make unvisible text visible": regenerated text is written with render mode 0.
    bool maketextvisible = false;

    // Opacity of new objects in percent (1 to 100), stroke and fill.
    int32_t SOpa = 100;
    int32_t FOpa = 100;
    // The line and fill colour swatches (red in the low byte).
    uint32_t Shape1 = 0;
    uint32_t Shape2 = 0;

    // While set, AddToPageSourceCode leaves the page to be interpreted by its next paint.
    bool deferinterpretation = false;
    // Digits of new resource names; seeded so that a run can be repeated.
    std::minstd_rand namerandom{20261214u};
};

}  // namespace halvora
