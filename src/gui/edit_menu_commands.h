// The Edit, Selection and Color menu commands that act on the selected objects of the page view:
// undo, going back to the saved file, copy, paste, delete, select all, "Change color..." and the
// two font commands.
#pragma once

#include <QColor>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace halvora {

class TMainForm;

struct FontChoice {
    int32_t fontnr = -1;     // the font chosen; -1 keeps each run's own font
    std::string resname;     // its resource name ("/F1"); empty keeps each run's own font
    double sizefactor = 1;   // the new size as a factor of each run's size
};

// The dialogs of these commands; tests replace them. nullopt: cancelled.
struct EditMenuDialogs {
    std::function<std::optional<QColor>(const QColor& start)> askColour;
    std::function<std::optional<FontChoice>(bool allpages)> askFont;
    // "Undo (go back to the saved state)": true when the changes may be dropped.
    std::function<bool()> confirmRevert;
};
EditMenuDialogs& EditMenuAnswers(TMainForm& form);

void ConnectEditMenuCommands(TMainForm& form);

}  // namespace halvora
