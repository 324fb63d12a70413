// Pieces the text and font dialogs share: the "Add new font..." row with its charset, embed and
// Unicode boxes, the "Missing characters?" window, and number boxes with their ranges.
#pragma once

#include "edit/text/new_text.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QWidget;

namespace halvora {

class DocumentState;

// Controls of the "Add new font..." row; unicode is null where a dialog has no such box.
struct NewFontRow {
    QComboBox* CharSetBox = nullptr;
    QCheckBox* EmbedCheck = nullptr;
    QCheckBox* UnicodeCheck = nullptr;
    QPushButton* NewFontBtn = nullptr;
};
NewFontRow MakeNewFontRow(QWidget* parent, bool withUnicode);

// Runs the font dialog of the row's button; on OK the new font's resource name is appended to
// fonts and selected. False when cancelled.
bool AddNewFontFromRow(DocumentState& doc, QWidget* parent, const NewFontRow& row, QComboBox* fonts);

// The font box item of the font added last (offered under its resource name on every page).
FontBoxItem NewestFontItem(const DocumentState& doc);

// The information window of "Missing characters?", modal.
void ShowMissingCharacters(QWidget* parent);

// The colour boxes give 0xRRGGBB; the document's colours hold red in the low byte. The same swap
// goes both ways.
constexpr uint32_t SwapRedBlue(uint32_t c) { return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16; }

QDoubleSpinBox* RealBox(QWidget* parent, const char* name, double low, double high, double value, double step = 1,
                        int decimals = 2);

}  // namespace halvora
