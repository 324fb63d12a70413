// "Change page size": the media box and the crop box, each with presets and "Maintain aspect
// ratio", and the zoom of the content.
#pragma once

#include "app/dialogs/length_dialogs.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace halvora {

class TPageSizeForm final : public QDialog {
    Q_OBJECT
public:
    explicit TPageSizeForm(QWidget* parent);
    // The sizes become those the aspect ratio keeps (as when the dialog is shown).
    void setValues(const PageSizeValues& values);
    PageSizeValues values() const;

    struct Panel {
        QDoubleSpinBox* width = nullptr;
        QDoubleSpinBox* height = nullptr;
        QDoubleSpinBox* left = nullptr;
        QDoubleSpinBox* bottom = nullptr;
        QCheckBox* maintainAspect = nullptr;
        std::array<QPushButton*, 6> presets{};
        double oldWidth = 0, oldHeight = 0;
    };
    Panel& media() { return media_; }
    Panel& crop() { return crop_; }
    QCheckBox* usecropcheck = nullptr;
    QRadioButton* UseFreeZoomCheck = nullptr;
    QRadioButton* ZoomProportionalCheck = nullptr;
    QDoubleSpinBox* zoomed = nullptr;

private:
    QGroupBox* MakePanel(Panel& panel, const QString& title, const char* prefix);
    void SideChanged(Panel& panel, bool width);
    static PageBox BoxOf(const Panel& panel);

    LengthUnit unit_ = LengthUnit::Millimetre;
    Panel media_, crop_;
    bool inchange_ = false;
};

std::optional<PageSizeValues> AskPageSize(QWidget* parent, const PageSizeValues& current);

}  // namespace halvora
