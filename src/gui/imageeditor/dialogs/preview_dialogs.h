// The adjustment dialogs that can show their result on the picture before the user decides:
// brightness/contrast/saturation, colorize, red/green/blue, highlight/midtone/shadow, gamma,
// perspective and curve. "Preview" restores the picture kept in the dialog and applies the current
// values to the frame; "OK" restores, records one undo level and applies anew; every other way out
// leaves the caller to put the kept picture back.
#pragma once

#include "platform/dib/dib.h"

#include <QDialog>

#include <array>
#include <vector>

class QDoubleSpinBox;
class QFrame;
class QPoint;
class QRadioButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace halvora {

class ImageFrame;

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(ImageFrame& child, QWidget* parent, const char* name, const QString& caption);

    // The picture as it was before the dialog; the caller owns it and puts it in.
    dib HKdi;
    ImageFrame& child;

    // The kept picture's pixels (and palette) over the frame's picture.
    void RestoreOld();
    // RestoreOld, then the operation with the current values, then the repaint.
    void Preview();
    // The starting values; no preview.
    virtual void Reset() = 0;

protected:
    virtual void Apply() = 0;
    // The controls whose values are kept between uses.
    virtual std::vector<const char*> Kept() const = 0;
    // Adds the button row below the controls placed in `body`.
    void FinishButtons();
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    QVBoxLayout* body = nullptr;

private:
    void OkBitBtn1Click();
    bool restored_ = false;
};

class THKForm final : public PreviewDialog {
    Q_OBJECT
public:
    THKForm(ImageFrame& child, QWidget* parent);
    void Reset() override;
    QSlider *TrackBar1, *TrackBar2, *TrackBar3;

protected:
    void Apply() override;
    std::vector<const char*> Kept() const override { return {"TrackBar1", "TrackBar2", "TrackBar3"}; }
};

class TColizeForm final : public PreviewDialog {
    Q_OBJECT
public:
    TColizeForm(ImageFrame& child, QWidget* parent);
    void Reset() override;
    QSlider *TrackBar1, *TrackBar2;
    QFrame* Shape1;
    QColor SwatchColour() const;

protected:
    void Apply() override;
    std::vector<const char*> Kept() const override { return {"TrackBar1", "TrackBar2"}; }
    void showEvent(QShowEvent* event) override;

private:
    void TrackBar2Change();
};

class TRGBForm final : public PreviewDialog {
    Q_OBJECT
public:
    TRGBForm(ImageFrame& child, QWidget* parent);
    void Reset() override;
    QSlider *TrackBar1, *TrackBar2, *TrackBar3;

protected:
    void Apply() override;
    std::vector<const char*> Kept() const override { return {"TrackBar1", "TrackBar2", "TrackBar3"}; }
};

class TLightForm final : public PreviewDialog {
    Q_OBJECT
public:
    TLightForm(ImageFrame& child, QWidget* parent);
    void Reset() override;
    QSlider *TrackBar1, *TrackBar2, *TrackBar3;

protected:
    void Apply() override;
    std::vector<const char*> Kept() const override { return {"TrackBar1", "TrackBar2", "TrackBar3"}; }
};

class TGammaForm final : public PreviewDialog {
    Q_OBJECT
public:
    TGammaForm(ImageFrame& child, QWidget* parent);
    void Reset() override;
    QDoubleSpinBox* GammaEdit;

protected:
    void Apply() override;
    std::vector<const char*> Kept() const override { return {"GammaEdit"}; }
};

// The closed outline the perspective dialog draws for a box of W x H at strength s.
std::array<QPoint, 4> PerspectiveOutline(int W, int H, int s, bool horizontal, bool perspective);

class PerspectiveOutlineBox;

class TPerspForm final : public PreviewDialog {
    Q_OBJECT
public:
    TPerspForm(ImageFrame& child, QWidget* parent);
    void Reset() override;
    QSlider* StarkED1;
    QSpinBox* StarkEd2;
    QRadioButton *HorzCheck, *VertCheck, *PerspCheck, *SkewCheck;
    PerspectiveOutlineBox* PaintBox1;

protected:
    void Apply() override;
    std::vector<const char*> Kept() const override { return {"StarkED1", "HorzCheck", "VertCheck", "PerspCheck", "SkewCheck"}; }
};

class TWoelbenForm final : public PreviewDialog {
    Q_OBJECT
public:
    TWoelbenForm(ImageFrame& child, QWidget* parent);
    void Reset() override;
    QDoubleSpinBox* StarkED2;
    QRadioButton *BothCheck, *HorzCheck, *VertCheck;

protected:
    void Apply() override;
    std::vector<const char*> Kept() const override { return {"StarkED2", "BothCheck", "HorzCheck", "VertCheck"}; }
};

}  // namespace halvora
