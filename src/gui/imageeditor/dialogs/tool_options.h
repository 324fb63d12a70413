// The editor's tool option panel under the picture: the brush controls, widths, shape kinds,
// tolerance, zoom, filling style, direction, retouch and clone modes and the fill sample. Only the
// controls of the tool whose button is down are shown; every change is handed to the frame's
// settings at once. Also the "Toolbars" dialog.
#pragma once

#include "imageeditor/image_frame.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace halvora {

class Translation;

// Hardness, density and transparency a brush kind presets; nullopt for "Pen" (they stay).
struct BrushPreset {
    int hardness, density, transparency;
};
std::optional<BrushPreset> BrushKindPreset(int kind);

class ToolOptionPanel final : public QWidget {
    Q_OBJECT
public:
    ToolOptionPanel(ImageFrame& frame, Translation& translation, QWidget* parent);

    // Shows the controls of the tool (the tool buttons' common click) and writes it to the settings.
    void ZoomBtnClick(FrameTool tool);
    // The control values into the frame's settings.
    void Apply();
    void BrushTypBoxChange();
    // "Open sample": the chosen picture becomes the fill sample.
    void LoadPattBtnClick();

    QComboBox *BrushTypBox, *FormBox, *TypBox, *StilBox, *ZoomBox, *FillStyleBox, *DirectBox, *RetouchBox, *CloneBox;
    QSpinBox *SizeEdit, *HardEdit, *DensEdit, *OpaCityEdit, *BreitEdit, *TolEdit;
    QSlider *TrackBar1, *TrackBar2, *TrackBar3, *TrackBar4;
    QPushButton* LoadPattBtn;

    // The picture open dialog of the window ("Open..."): a file, or empty when cancelled.
    std::function<std::filesystem::path()> askPictureFile;
    // The zoom box's choice (item 0 "16:1" ... 15 "1:1" ... 30 "1:16").
    std::function<void(int zoomin, int zoomout)> onZoomChosen;

private:
    ImageFrame& frame_;
    Translation& translation_;
    std::array<QWidget*, 12> brushControls_{};
};

// "Toolbars": the three bars' visibility (standard tools, drawing tools, colour palette);
// nullopt when cancelled.
std::optional<std::array<bool, 3>> AskToolbars(QWidget* parent, Translation& translation, std::array<bool, 3> shown);

}  // namespace halvora
