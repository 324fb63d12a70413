// The small dialogs of the editor's files: "New picture" and the JPEG quality.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <string>

class QComboBox;
class QSlider;
class QSpinBox;

namespace halvora {

class TNewForm final : public QDialog {
    Q_OBJECT
public:
    explicit TNewForm(QWidget* parent);
    QSpinBox* BreitEdit = nullptr;
    QSpinBox* HochEdit = nullptr;
    QComboBox* TiefeBox = nullptr;
};

// "Choose JPEG compression rate": the slider and the number follow each other; the slider's value
// is kept in the settings.
class TJPEGQForm final : public QDialog {
    Q_OBJECT
public:
    explicit TJPEGQForm(QWidget* parent);
    void accept() override;
    QSlider* QualED1 = nullptr;
    QSpinBox* QualEd2 = nullptr;
};

// A filter text of description|pattern pairs as the file dialogs' filter list.
QStringList DialogFilters(const std::string& pipes);

}  // namespace halvora
