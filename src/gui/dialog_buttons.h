// The OK and Cancel row that ends the program's small dialogs.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>

namespace halvora {

// Buttons owned by the dialog; OK accepts it, Cancel rejects it.
inline QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace halvora
