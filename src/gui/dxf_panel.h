// The DXF panel of the main window (the export's options and its buttons) and the "DXF Export"
// window that carries the same options. The panel's options are the document state's, which
// the export reads and the options storage keeps between runs.
#pragma once

#include "model/dxf_options.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace halvora {

class DocumentState;

// The option controls shared by the panel and the DXF Export window.
class DxfOptionControls final : public QWidget {
    Q_OBJECT
public:
    explicit DxfOptionControls(QWidget* parent);
    void showOptions(const DxfExportOptions& o);
    DxfExportOptions read() const;

    QRadioButton* CurrentPageCheck = nullptr;
    QRadioButton* AllPagesCheck = nullptr;
    QCheckBox* ConvertTextCheck = nullptr;
    QCheckBox* TextasVectorCheck = nullptr;
    QComboBox* FontBox = nullptr;
    QCheckBox* UsemmCheck = nullptr;
    QSpinBox* ScaleFontEd = nullptr;
    QSpinBox* DivideEd = nullptr;
    QCheckBox* createarcsCheck = nullptr;
    QCheckBox* DoNoExportFilledCheck = nullptr;
    QCheckBox* DonotExportWhiteLinesCheck = nullptr;

signals:
    void changed();
};

class DxfPanel final : public QWidget {
    Q_OBJECT
public:
    DxfPanel(DocumentState& doc, QWidget* parent);
    // Shows the document state's options (after they were read at start-up).
    void ShowOptions();
    DxfOptionControls* controls() const { return controls_; }

    QPushButton* BitBtn1 = nullptr;  // "DXF Export..."
    QPushButton* BitBtn2 = nullptr;  // recognize lines in a clicked picture
    QPushButton* BitBtn3 = nullptr;  // page into a picture, then recognize lines
    QPushButton* BitBtn4 = nullptr;  // all text objects into vector objects

    // Runs the export command (the window's DoExportasDXF).
    std::function<void()> onExport;

private:
    DocumentState& doc_;
    DxfOptionControls* controls_ = nullptr;
    bool showing_ = false;
};

// The "DXF Export" window: the same options, kept on their own between runs.
class TDXFExportForm final : public QDialog {
    Q_OBJECT
public:
    explicit TDXFExportForm(QWidget* parent);
    DxfOptionControls* controls() const { return controls_; }

private:
    DxfOptionControls* controls_ = nullptr;
};

}  // namespace halvora
