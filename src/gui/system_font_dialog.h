// "Add new font...": the user picks an installed scalable font, which becomes a new font resource
// of the document, listed and selected in the calling dialog's font list.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFont;
class QFontDialog;
class QListWidget;
class QPushButton;
class QWidget;

namespace halvora {

class DocumentState;

// The calling dialog's controls: "Charset for new fonts" (item 1 is Japanese), "Embed new fonts",
// "Unicode encoding" (null where the dialog has none), and its list of font resources.
struct NewFontControls {
    const QComboBox* charset = nullptr;
    const QCheckBox* embed = nullptr;
    const QCheckBox* unicode = nullptr;
    QComboBox* fonts = nullptr;
};

// The font dialog of the callers: scalable fonts only, with effects.
QFontDialog* NewFontDialog(QWidget* parent);

// The font dialog of "Page numbers": the installed TrueType families only (the font is written as
// a simple TrueType font), in a list that takes no typed name, with bold and italic.
class TTrueTypeFontDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TTrueTypeFontDialog(QWidget* parent = nullptr);
    // The chosen family with its style; an empty family when none is chosen.
    QFont selectedFont() const;

    QListWidget* FamilyList = nullptr;
    QCheckBox* BoldCheck = nullptr;
    QCheckBox* ItalicCheck = nullptr;
    QPushButton* OkBtn = nullptr;
};

// Runs the font dialog; on OK adds the chosen face as a new font and appends its resource name to
// the list, selected. False when the dialog was cancelled (nothing changes).
bool AddSystemFontNow(DocumentState& doc, QFontDialog& dialog, const NewFontControls& controls);
bool AddSystemFontNow(DocumentState& doc, TTrueTypeFontDialog& dialog, const NewFontControls& controls);

}  // namespace halvora
