// The two "Change text" dialogs (one-byte fonts; Unicode and CID-keyed fonts): the run's text in
// an edit line, a preview of the run in its own font that follows the typing, and a table of the
// font's glyphs from which a click inserts a character at the caret.
#pragma once

#include "edit/text/change_text_copy.h"
#include "edit/text/glyph_cells.h"
#include "model/page_object.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace halvora {

class DocumentState;

class TTextEditForm final : public QDialog {
    Q_OBJECT
public:
    TTextEditForm(DocumentState& doc, ChangeTextKind kind, QWidget* parent = nullptr);

    // Puts the run's text (as the text command shows it) into the edit line and makes the working
    // copy of run.
    void Prepare(const ttext& run, const std::u16string& text);
    std::u16string text() const;

    void Edit1Change();
    // Inserts what the glyph table's code w stands for after the caret.
    void AddNewChar(char16_t w);
    int32_t getselstart() const;
    void BitBtn3Click();
    // A click at (x, y) of the glyph table.
    void GlyphTableClick(int x, int y);
    void PaintPreview(QPainter& painter, const QRect& area);
    void PaintGlyphTable(QPainter& painter, const QRect& area);

    ChangeTextKind kind() const { return kind_; }
    const ttext& copy() const { return theatext; }
    int32_t previewPaints() const { return previewPaints_; }

    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* PaintBox1 = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    QWidget* PaintBox2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtnXP1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshCells();
    void SizeGlyphTable();

    DocumentState& doc_;
    const ChangeTextKind kind_;
    ttext theatext;
    bool inpaint = false;
    bool dontdraw = false;
    std::vector<GlyphCell> cells_;
    int32_t previewPaints_ = 0;
};

// Shows the dialog for run with text; the changed text on OK.
std::optional<std::u16string> RunTextEditForm(TTextEditForm& form, const ttext& run, const std::u16string& text);

}  // namespace halvora
