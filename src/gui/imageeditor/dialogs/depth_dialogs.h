// The colour depth dialogs ("Reduce number of colors...", to 1, 4 or 8 bits and to a number of
// colours) and the palette editor ("Edit color palette").
#pragma once

#include "platform/dib/dib.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace halvora {

class Translation;

class TDepthDownForm final : public QDialog {
    Q_OBJECT
public:
    // Prepared for a reduction to nbpp 1, 4 or 8 bits.
    TDepthDownForm(QWidget* parent, int nbpp);
    QRadioButton *OptPalCheck, *StdPalCheck, *NearCheck, *DitherCheck, *FSErrCheck;
    QCheckBox* WinColCheck;
    bool To256 = false;
    // The choices as the depth reduction takes them: 0 nearest, 1 error diffusion, 2 ordered.
    int Method() const;
    bool Merge() const;

    void OptPalCheckClick();
};

class TFreeDepthForm final : public QDialog {
    Q_OBJECT
public:
    // For a picture of `bits` bits per pixel: 8-bit pictures go to at most 16 colours, unmerged.
    TFreeDepthForm(QWidget* parent, int bits);
    QSpinBox* NumColEd;
    QRadioButton *NearCheck, *FSErrCheck;
    QCheckBox* WinColCheck;
    int Method() const;
    bool Merge() const;

    void WinColCheckClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

class PaletteSquares;

class TPaleditForm final : public QDialog {
    Q_OBJECT
public:
    TPaleditForm(QWidget* parent, Translation& translation, const LPAL& palette);
    LPAL pal;
    PaletteSquares* PaintBox1;
    QLabel* InfoLabel;
    // The entry whose square holds (x, y), edges included; -1 when none.
    int EntryAt(int x, int y) const;
    // The information line of entry i.
    QString EntryInfo(int i) const;
    // Opens the colour dialog on entry i and takes the chosen colour.
    void EditEntry(int i);

private:
    Translation& translation_;
};

}  // namespace halvora
