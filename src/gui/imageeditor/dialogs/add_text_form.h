// The editor's "Add text" dialog and the text tool behind it: the lines are drawn in the chosen
// font without antialiasing into a one-bit block that then follows the mouse as a floating
// selection in the foreground colour.
#pragma once

#include "platform/dib/dib.h"

#include <QDialog>
#include <QFont>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace halvora {

class ImageFrame;
class Translation;

enum class TextAlign { Left, Centre, Right };

// The block of the lines: 1 at the letters' pixels; each line as high as the font's line, the
// block as wide as the widest line. Empty when there is nothing to draw or it cannot be made.
dib TextMask(const QStringList& lines, const QFont& font, TextAlign align);

class FontPreviewBox;

class TDIBAddTextForm final : public QDialog {
    Q_OBJECT
public:
    // The foreground colour of the frame colours the preview; a font colour chosen for it sets
    // the frame's foreground.
    TDIBAddTextForm(ImageFrame& frame, QWidget* parent);
    QPlainTextEdit* TxtMemo;
    FontPreviewBox* FontPaintBox;
    QLineEdit* FntLabel;
    QRadioButton *Leftb, *Zentr, *Rightb;
    QFont font;

    QStringList Lines() const;
    TextAlign Align() const;
    QColor ForegroundColour() const;
    // Takes a font (and its colour) as the font dialog returns them.
    void TakeFont(const QFont& chosen, const QColor& colour);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void SelFontClick();
    void ShowFontName();
    ImageFrame& frame_;
};

// A press with the text tool: the dialog, and on OK the undo level, the selection ended and the
// text block placed with the mouse.
void TextToolPress(ImageFrame& frame, Translation& translation, QWidget* parent);

}  // namespace halvora
