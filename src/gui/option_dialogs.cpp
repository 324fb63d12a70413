// The subject-line and start-folder dialogs.
#include "gui/option_dialogs.h"
#include "gui/dialog_buttons.h"

#include "gui/gui_services.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace halvora {

namespace {

}  // namespace

// Both radio buttons have this dialog as parent, so Qt makes them exclusive and checking one
// clears the other. The two edits stay usable whichever button is checked, so either text can be
// changed without choosing it.
TPDFSubjectLineForm::TPDFSubjectLineForm(const TPDFSubjectLineFormOptions& options, QWidget* parent)
    : QDialog(parent) {
    setObjectName("PDFSubjectLineForm");
    setWindowTitle(tr("Setup default email subject line"));
    auto* column = new QVBoxLayout(this);
    RadioButton1 = new QRadioButton(tr("Use subject:"), this);
    RadioButton1->setObjectName("RadioButton1");
    Edit1 = new QLineEdit(ToQString(options.Edit1), this);
    Edit1->setObjectName("Edit1");
    RadioButton2 = new QRadioButton(tr("Use other subject line:"), this);
    RadioButton2->setObjectName("RadioButton2");
    Edit2 = new QLineEdit(ToQString(options.Edit2), this);
    Edit2->setObjectName("Edit2");
    (options.RadioButton2 ? RadioButton2 : RadioButton1)->setChecked(true);
    // The casts give the braced list one element type; without them the mix of button and edit
    // pointers would not compile. The list's order is the order on screen, each edit below its
    // button.
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(RadioButton2), static_cast<QWidget*>(Edit2)})
        column->addWidget(w);
    column->addWidget(OkCancel(this));
}

TPDFSubjectLineFormOptions TPDFSubjectLineForm::options() const {
    // The values are matched by position: first text, choice, second text. Both texts are
    // returned, so the one not chosen is not lost.
    return {Edit1->text().toStdU16String(), RadioButton2->isChecked(), Edit2->text().toStdU16String()};
}

StartupFolderChoice ReadStartupFolder(QSettings& storage) {
    StartupFolderChoice c;
    // Only the RadioButton2 key decides. With nothing stored the result is false and an empty
    // folder, which StartupFolder turns into no folder.
    c.useFolder = storage.value("TStartupFolderForm/RadioButton2", false).toBool();
    c.folder = storage.value("TStartupFolderForm/DirectoryEdit1").toString();
    return c;
}

void WriteStartupFolder(QSettings& storage, const StartupFolderChoice& choice) {
    // Written as the opposite of the next key so the stored pair always agrees; ReadStartupFolder
    // does not look at it.
    storage.setValue("TStartupFolderForm/RadioButton1", !choice.useFolder);
    storage.setValue("TStartupFolderForm/RadioButton2", choice.useFolder);
    storage.setValue("TStartupFolderForm/DirectoryEdit1", choice.folder);
}

std::optional<std::filesystem::path> StartupFolder(const StartupFolderChoice& choice) {
    // A checked choice with an empty text counts as no folder, so the caller needs to test only
    // the optional. Whether the folder exists is not checked here.
    if (!choice.useFolder || choice.folder.isEmpty()) return std::nullopt;
    return std::filesystem::path(QFile::encodeName(choice.folder).toStdString());
}

TStartupFolderForm::TStartupFolderForm(const StartupFolderChoice& choice, QWidget* parent) : QDialog(parent) {
    setObjectName("StartupFolderForm");
    setWindowTitle(tr("Setup start folder"));
    auto* column = new QVBoxLayout(this);
    RadioButton1 = new QRadioButton(tr("Use the first favourite folder"), this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(tr("Use the following folder:"), this);
    RadioButton2->setObjectName("RadioButton2");
    (choice.useFolder ? RadioButton2 : RadioButton1)->setChecked(true);
    auto* row = new QHBoxLayout();
    DirectoryEdit1 = new QLineEdit(choice.folder, this);
    DirectoryEdit1->setObjectName("DirectoryEdit1");
    auto* browse = new QPushButton(tr("..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        // Cancelling returns an empty string, and then both the typed folder and the radio choice
        // stay as they were.
        const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), DirectoryEdit1->text());
        if (!folder.isEmpty()) {
            DirectoryEdit1->setText(folder);
            RadioButton2->setChecked(true);
        }
    });
    row->addWidget(DirectoryEdit1, 1);
    row->addWidget(browse);
    column->addWidget(RadioButton1);
    column->addWidget(RadioButton2);
    column->addLayout(row);
    column->addWidget(OkCancel(this));
}

StartupFolderChoice TStartupFolderForm::choice() const {
    // The folder text is returned even when the first button is checked, so it can be stored and
    // offered again next time.
    return {RadioButton2->isChecked(), DirectoryEdit1->text()};
}

}  // namespace halvora
