// The centring and folder-replacement dialogs.
#include "gui/scan_dialogs.h"

#include "gui/dialog_buttons.h"
#include "gui/folder_edit.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

namespace {

// A picture file field with its "..." button.
QHBoxLayout* FileEditRow(QWidget* parent, QLineEdit* edit, const QString& filter) {
    // The row is made without a parent; it gets its owner when the caller adds it to the dialog's
    // layout. The button belongs to parent from the start.
    auto* row = new QHBoxLayout;
    auto* browse = new QPushButton(QStringLiteral("..."), parent);
    // The edit must already have its object name here: FilenameEdit1 gives FilenameEdit1Browse,
    // while an unnamed edit would give just Browse.
    browse->setObjectName(edit->objectName() + "Browse");
    // The filter is captured by copy because the button outlives this call. Cancelling the file
    // dialog returns an empty name, and the field then keeps its text.
    QObject::connect(browse, &QPushButton::clicked, parent, [parent, edit, filter] {
        const QString chosen = QFileDialog::getOpenFileName(parent, parent->windowTitle(), edit->text(), filter);
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return row;
}

// Names the field at once, so that FileEditRow can derive the button's name from it.
QLineEdit* NamedEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

}  // namespace

// Builds the widgets and connects nothing that acts on the settings. The values stay in the public
// members, to be read while the dialog object still exists.
TCenterScannedForm::TCenterScannedForm(QWidget* parent) : QDialog(parent) {
    setObjectName("CenterScannedForm");
    setWindowTitle(tr("Center scanned pictures"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    TrennED = new QSpinBox(this);
    TrennED->setObjectName("TrennED");
    // The limits leave out 0 and 100, so neither end of the percentage scale can be chosen.
    TrennED->setRange(1, 99);
    TrennED->setValue(50);
    form->addRow(tr("Treshold for black/white separation in %:"), TrennED);
    layout->addLayout(form);
    CheckBox1 = new QCheckBox(
        tr("Ignore parts on the left/right side which are only used a little bit (ignore horizontal lines for example)"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox2 = new QCheckBox(tr("Do not center vertically "), this);
    CheckBox2->setObjectName("CheckBox2");
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addWidget(OkCancel(this));
}

// The filter is only passed on to the two picture rows; the folder row does not use it. No path is
// checked here, so a field may be empty or name something that does not exist when the dialog is
// accepted.
TBatchReplacePicturesForm::TBatchReplacePicturesForm(const QString& filter, QWidget* parent) : QDialog(parent) {
    setObjectName("BatchReplacePicturesForm");
    setWindowTitle(tr("Search and replace a picture within all files in a given folder..."));
    auto* layout = new QVBoxLayout(this);
    DirectoryEdit1 = NamedEdit(this, "DirectoryEdit1");
    FilenameEdit1 = NamedEdit(this, "FilenameEdit1");
    FilenameEdit2 = NamedEdit(this, "FilenameEdit2");
    layout->addWidget(new QLabel(tr("Folder with PDF files:"), this));
    layout->addLayout(FolderEditRow(this, DirectoryEdit1));
    layout->addWidget(new QLabel(tr("Click on the little button at the right side of the edit field to select the folder."), this));
    layout->addWidget(new QLabel(tr("Search picture:"), this));
    layout->addLayout(FileEditRow(this, FilenameEdit1, filter));
    layout->addWidget(new QLabel(tr("Replace through picture:"), this));
    layout->addLayout(FileEditRow(this, FilenameEdit2, filter));
    layout->addWidget(new QLabel(tr("Try to avoid a jpeg compression because this compression is not lossless."), this));
    auto* form = new QFormLayout;
    TolEd = new QSpinBox(this);
    TolEd->setObjectName("TolEd");
    TolEd->setRange(0, 100);
    form->addRow(tr("Tolerance (0=no tolerance 100=maximum tolerance)"), TolEd);
    layout->addLayout(form);
    auto* buttons = OkCancel(this);
    // This needs a box with standard Ok and Cancel buttons, as button() returns null for one it
    // lacks. Only the object names change; the roles of the buttons stay.
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ReplaceAllBtn");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("BitBtnXP2");
    layout->addWidget(buttons);
}

}  // namespace halvora
