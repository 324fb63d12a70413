// What the page view's mouse and key handlers read of the chosen tool: the checked tool action,
// the seven tool group flags, the pressed shape button and the options that steer a gesture. The
// window fills it from its tool actions before every event, so the handlers never reach into it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

// The group flags; at most one is raised. The Zoom and Hand tools have none.
enum class ToolGroup : uint8_t { Zeiger, Kommentar, TextAdd, Textblock, NewPic, Grafik, Stamps };
inline constexpr size_t kToolGroups = 7;

struct ToolModel {
    std::string checked;   // the checked tool action's name; empty when none is checked
    std::string subtool;   // the pressed shape button of "Add object" (ToolButton1 ... 15), or empty
    std::array<bool, kToolGroups> groups{};
    bool fixFormFieldPosition = false;   // "Fix form field position"
    bool addStampToAllPages = false;     // "Add stamp to all pages"
    bool useFormGrid = false;            // "Use grid for form field positioning"
    float gridwidth = 0.1f;              // its width in inches

    bool Is(std::string_view name) const { return checked == name; }
    bool Raised(ToolGroup g) const { return groups[static_cast<size_t>(g)]; }
    // A tool of a group counts only while its group flag is raised.
    bool In(ToolGroup g, std::string_view name) const { return Raised(g) && Is(name); }
    bool PointerOrSelection() const {
        return Raised(ToolGroup::Zeiger) && (Is("Zeiger1Btn") || Is("Selection1"));
    }
};

}  // namespace halvora
