// A folder field with a browse button, as the folder searches show it.
#pragma once

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace halvora {

// The row holding edit and its "..." button; the button picks a folder into the edit.
inline QHBoxLayout* FolderEditRow(QWidget* parent, QLineEdit* edit) {
    auto* row = new QHBoxLayout;
    auto* browse = new QPushButton(QStringLiteral("..."), parent);
    browse->setObjectName(edit->objectName() + "Browse");
    QObject::connect(browse, &QPushButton::clicked, parent, [parent, edit] {
        const QString chosen = QFileDialog::getExistingDirectory(parent, parent->windowTitle(), edit->text());
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return row;
}

}  // namespace halvora
