// "Add new font...": the user picks an installed scalable font, which becomes a new font resource
// of the document, listed and selected in the calling dialog's font list.
#pragma once

class QCheckBox;
class QComboBox;
class QFontDialog;
class QWidget;

namespace halvora {

class DocumentState;

// The calling dialog's controls: "Charset for new fonts" (item 1 is Japanese), "Embed new fonts",
// "Unicode encoding" (null where the dialog has none), and its list of font resources.
struct NewFontControls {
    QComboBox* charset = nullptr;
    QCheckBox* embed = nullptr;
    QCheckBox* unicode = nullptr;
    QComboBox* fonts = nullptr;
};

// The font dialog of the callers: scalable fonts only, with effects.
QFontDialog* NewFontDialog(QWidget* parent);

// Runs the font dialog; on OK adds the chosen face as a new font and appends its resource name to
// the list, selected. False when the dialog was cancelled (nothing changes).
bool AddSystemFontNow(DocumentState& doc, QFontDialog& dialog, const NewFontControls& controls);

}  // namespace halvora
