// The editor's colour side panel: the foreground and background samples with the swap button, the
// colour information labels, and the palette bar (two columns of palette cells, or the hue and
// luminance picker for true-colour pictures). Clicks set the frame's colours; hovering shows a
// colour's values until the next tick of the three-second timer.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace halvora {

class ImageFrame;
class Translation;
class PaletteBar;
class ColourSample;

// The 48 x 96 true-colour picker: hue runs down, luminance across.
QImage ColourPickerImage();
// The picker's colour at a point of the palette bar (2 <= X <= 48, 0 <= Y <= 95), red in the low byte.
uint32_t PickerColourAt(int X, int Y);

class EditorColourPanel final : public QWidget {
    Q_OBJECT
public:
    EditorColourPanel(ImageFrame& frame, Translation& translation, QWidget* parent);

    // The samples and the palette bar after the picture or its colours changed.
    void Refresh();
    // The labels show red, green, blue and the index text; the swatch shows the colour until the
    // timer ticks. indexText is the part after text 95 (" 5" or "--").
    void ShowColourInfo(int red, int green, int blue, const QString& indexText);
    // The timer's tick: labels back to "--", swatch grey and hidden, timer off.
    void AColTimer1Timer();
    void ColorChangeBtnClick();

    QFrame *Shape1, *Shape2, *AColShape;
    QLabel *RedLabel, *GreenLabel, *BlueLabel, *IndexLabel;
    QPushButton* ColorChangeBtn;
    PaletteBar* PalPaintBox;
    QTimer AColTimer1;

    ImageFrame& frame;
    Translation& translation;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseSampleColour(bool foreground);
    QString Text(int n) const;
};

// The palette bar: sized and painted from the frame's picture.
class PaletteBar final : public QWidget {
    Q_OBJECT
public:
    explicit PaletteBar(EditorColourPanel& panel);
    // The number of colours shown (2 to the bits per pixel; 0 without a picture).
    int ColourCount() const;
    // Sizes the bar for the picture: 29 x ((n div 2) x 12 + 5) for palettes, 52 x 96 for the picker.
    void Fit();
    // The palette cell under a point (edges included), -1 for none.
    int CellAt(int X, int Y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    EditorColourPanel& panel_;
    QImage picker_;
};

}  // namespace halvora
