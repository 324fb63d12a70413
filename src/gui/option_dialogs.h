// The small option dialogs: the default e-mail subject line and the folder the file browser
// shows first.
#pragma once

#include "foundation/options_file.h"

#include <QDialog>

#include <filesystem>
#include <optional>

class QLineEdit;
class QRadioButton;
class QSettings;

namespace halvora {

class TPDFSubjectLineForm final : public QDialog {
    Q_OBJECT
public:
    TPDFSubjectLineForm(const TPDFSubjectLineFormOptions& options, QWidget* parent);
    TPDFSubjectLineFormOptions options() const;

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
};

// The start folder's stored settings.
struct StartupFolderChoice {
    bool useFolder = false;  // RadioButton2 "Use the following folder:"
    QString folder;          // DirectoryEdit1
};
StartupFolderChoice ReadStartupFolder(QSettings& storage);
void WriteStartupFolder(QSettings& storage, const StartupFolderChoice& choice);
// The folder the browser shows first when the choice names one.
std::optional<std::filesystem::path> StartupFolder(const StartupFolderChoice& choice);

class TStartupFolderForm final : public QDialog {
    Q_OBJECT
public:
    TStartupFolderForm(const StartupFolderChoice& choice, QWidget* parent);
    StartupFolderChoice choice() const;

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* DirectoryEdit1 = nullptr;
};

}  // namespace halvora
