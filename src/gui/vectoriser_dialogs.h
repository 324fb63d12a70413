// The vectoriser's two small dialogs: the length of a drawn scale segment ("Setup scale") and the
// resolution at which a page becomes a picture for it.
#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;

namespace halvora {

// "Setup scale": the length of the drawn segment in DXF units.
class TScaleDXFForm final : public QDialog {
    Q_OBJECT
public:
    explicit TScaleDXFForm(QWidget* parent = nullptr);
    double value() const;
    QDoubleSpinBox* ScaleEd = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// "Choose bitmap resulution and quality": the resolution in DPI, with buttons for common ones.
class TBitmapResolutionSimpleForm final : public QDialog {
    Q_OBJECT
public:
    explicit TBitmapResolutionSimpleForm(QWidget* parent = nullptr);
    int resolution() const;
    QSpinBox* ResEd = nullptr;
};

}  // namespace halvora
