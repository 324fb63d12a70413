// The right-hand panel of the Edit tab: the current line and fill colours, the colour palette
// to pick them from, the read-out of the colour under the mouse (hidden 3 s after it appeared)
// and the sample of the current line width.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "annotations/line_styles.h"

#include <cstdint>
#include <functional>
#include <optional>

class QDoubleSpinBox;
class QFrame;
class QLabel;

namespace halvora {

class DocumentState;

// The colour (red in the low byte) at a point of the palette's paint box; nothing off the palette.
std::optional<uint32_t> PaletteColourAt(int32_t x, int32_t y);
// The sample's pen width in pixels for a line width in points at dpi.
int32_t SamplePenWidth(double linewidth, double dpi);

class PaletteBox;

class PalettePanel final : public QWidget {
    Q_OBJECT
public:
    PalettePanel(DocumentState& doc, const QImage& pal24dib, QWidget* parent);

    // A mouse button on the palette's paint box.
    void PalPaintBoxMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
    void PalPaintBoxMouseMove(int32_t x, int32_t y);
    void AColTimer1Timer();
    // Shows the colours of the document state (after the options were read).
    void ShowColours();
    // Starts the read-out timer once, so the labels get their idle texts.
    void StartReadOutTimer() { timer_.start(); }

    uint32_t lineColour() const;
    uint32_t fillColour() const;
    double lineWidth() const;
    // The line styles of the cap, join and dash buttons, for shapes being drawn.
    const LineStyles& lineStyles() const { return lineStyles_; }
    QTimer& readOutTimer() { return timer_; }
    QWidget* sample() const { return sample_; }
    QWidget* palette() const;
    int64_t samplePaints() const { return samplePaints_; }
    // The sample's current pen width in pixels.
    int32_t samplePenWidth() const;

    // Applies a picked colour to the marked characters (true when there were any) or to the
    // selected objects; unset while the editing routines are not part of the program.
    std::function<bool(uint32_t colour)> applyToMarkedText;
    std::function<void(uint32_t line, uint32_t fill, bool lineOnly)> applyToObjects;
    // Applies a width typed into the line-width box to the selected objects; a width the program
    // shows there itself is not applied.
    std::function<void(double width)> applyLineWidth;
    // The page view's horizontal resolution (the sample draws at 100 %).
    std::function<double()> viewDpi;

private:
    void PaintSample();
    friend class SampleBox;

    DocumentState& doc_;
    QFrame* shape1_ = nullptr;
    QFrame* shape2_ = nullptr;
    PaletteBox* palette_ = nullptr;
    QLabel* red_ = nullptr;
    QLabel* green_ = nullptr;
    QLabel* blue_ = nullptr;
    QFrame* acolShape_ = nullptr;
    QDoubleSpinBox* linieEd_ = nullptr;
    bool setlineednochange_ = false;
    LineStyles lineStyles_;
    QWidget* sample_ = nullptr;
    QTimer timer_;
    int64_t samplePaints_ = 0;
};

}  // namespace halvora
