// The page view's tools as a table: each tool action with its caption, shortcut, family and the
// resets its selection command makes. The tool selection reads it; so do the menus and tool bars.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace halvora {

// The tool families; at most one of their flags is raised. None: zoom and hand.
enum class ToolFamily : uint8_t { None, Pointer, Comment, Text, TextBlock, Picture, Graphics, Stamp };
inline constexpr int kToolFamilies = 8;

// What a tool's selection command does beside the common sequence.
enum ToolTrait : uint32_t {
    kClearsFirst = 1u << 0,       // clears every selection before anything else
    kTextCheck = 1u << 1,         // says so when the page holds no text (the tool is chosen anyway)
    kUngrouped = 1u << 2,         // not in the radio group: the previous tool keeps its check mark
    kResetAddPic = 1u << 3,       // addpicmode := 0
    kResetTimeStamp = 1u << 4,    // lasttimestampisok := false
    kResetDragText = 1u << 5,     // dragingtext := false
    kResetDragGraphic = 1u << 6,  // dragingGraphic := false
    kEndVisiblePart = 1u << 7,    // the view draws whole pages again
    kRemoveRotation = 1u << 8,    // logical page rotations are removed first
    kReflowOn = 1u << 9,          // checks "Try to reflow old text"
    kReflowOff = 1u << 10,        // unchecks it
    kMeasure = 1u << 11,          // shows the measuring window with the line colour, cross cursor
    kDimension = 1u << 12,        // shows the measuring window, cross cursor
    kStamp = 1u << 13,            // deselects the stamps of the stamp list first
    kUnavailable = 1u << 14,      // the tool's page-view work is not part of the program yet
};

struct ToolSpec {
    std::string_view name;
    std::string_view caption;
    std::string_view shortcut;
    ToolFamily family;
    uint32_t traits = 0;
};

std::span<const ToolSpec> ToolCatalogue();
const ToolSpec* FindTool(std::string_view name);
// The caption of the menu that lists the family's tools.
std::string_view ToolMenuCaption(ToolFamily family);

// The shape buttons of the left tool panel (name, hint), in panel order; the brush first.
struct ShapeButtonSpec {
    std::string_view name;
    std::string_view hint;
};
std::span<const ShapeButtonSpec> ShapeButtons();

}  // namespace halvora
