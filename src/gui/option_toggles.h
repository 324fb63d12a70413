// The option check marks of the View, Options, text and annotation menus with their captions
// and designed states; the window connects their handlers.
#pragma once

#include <span>
#include <string_view>

namespace halvora {

struct OptionToggleSpec {
    std::string_view name;
    std::string_view caption;
    std::string_view menu;      // caption of the menu it sits in
    std::string_view shortcut;
    bool checked;               // the designed state, before the options file is read
};

std::span<const OptionToggleSpec> OptionToggles();

}  // namespace halvora
