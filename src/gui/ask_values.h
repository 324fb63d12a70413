// Shows a values dialog modally: the dialog starts from the values the command kept and hands
// back what was entered after OK; Cancel gives nothing.
#pragma once

#include <QDialog>

#include <optional>

namespace halvora {

template <typename Dialog, typename Values>
std::optional<Values> AskValues(Dialog& dialog, const Values& start) {
    dialog.setValues(start);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.values();
}

}  // namespace halvora
