// The main window's commands as a table: the four action lists (1 main menu, 2 tools, 3 pages,
// 4 navigation bar), each action with its name, caption, menu, shortcut and check state. Commands
// whose work is not part of the program yet are listed too and stay disabled.
#pragma once

#include <span>
#include <string_view>

namespace halvora {

struct ActionSpec {
    std::string_view name;     // object name, as the handlers and the options refer to it
    std::string_view caption;  // with "&" before the access key
    std::string_view menu;     // caption of the main menu it sits in; empty: tool bars only
    std::string_view shortcut; // portable key text ("Ctrl+Alt+W"); empty: none
    int list = 1;
    bool checkable = false;
    bool checked = false;
    bool available = false;    // its command is carried out by this program
};

// The main menu's top-level captions, in order.
std::span<const std::string_view> MainMenuCaptions();
std::span<const ActionSpec> ActionCatalogue();

}  // namespace halvora
