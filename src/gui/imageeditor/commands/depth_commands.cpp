// The colour depth and palette commands of the "Colors" menu.
#include "gui/imageeditor/commands/command_parts.h"

#include "foundation/translation.h"
#include "gui/gui_services.h"
#include "gui/imageeditor/dialogs/depth_dialogs.h"
#include "gui/imageeditor/dialogs/editor_controls.h"
#include "imageeditor/depth_palettes.h"
#include "imageeditor/image_frame.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>

namespace halvora {

namespace {

// Changes the picture's colour depth or palette and counts its colours. Commands that need values
// or a file ask first and return on cancel, before the frame is touched. Depth changes and palette
// loading then call SaveForUndo(), do the work, and finish with DepthChanged(), which tells the
// window to refresh its palette, picture and menu items. AskPalette() supplies the file for
// loading and saving alike, with an empty path meaning cancel.
void DepthChanged(ImageFrame& f) {
    f.Notify(f.hooks.paletteChanged);
    f.Notify(f.hooks.repaint);
    f.Notify(f.hooks.updateMenuItems);
}

// When askPaletteFile is set it replaces the file dialog entirely, and its path is returned as it
// is, without an added extension.
std::filesystem::path AskPalette(EditorCommandContext& c, bool save) {
    if (c.askPaletteFile) return c.askPaletteFile(save);
    const QString filter = QObject::tr("Color palettes") + " (*.PAL *.pal)";
    const QString name = save ? QFileDialog::getSaveFileName(c.parent, QString(), QString(), filter)
                              : QFileDialog::getOpenFileName(c.parent, QString(), QString(), filter);
    if (name.isEmpty()) return {};
    std::filesystem::path file = name.toStdU16String();
    // A name typed as "warm" is saved as "warm.PAL", while "warm.v2" already counts as having an
    // extension and stays.
    if (save && !file.has_extension()) file += ".PAL";
    return file;
}

}  // namespace

void DepthDownCommand(EditorCommandContext& c, int bits) {
    ImageFrame& f = c.frame;
    // These starting values are what DepthDownTo() receives for settings the chosen dialog does
    // not offer: colours stays 64 for a fixed depth, optimised stays true for the free choice.
    int method = 0, colours = 64;
    bool optimised = true, merge = false;
    if (bits == 0) {
        TFreeDepthForm dialog(c.parent, DibBitCount(f.di));
        FinishEditorDialog(dialog, c.translation);
        if (dialog.exec() != QDialog::Accepted) return;
        method = dialog.Method();
        merge = dialog.Merge();
        colours = dialog.NumColEd->value();
    } else {
        TDepthDownForm dialog(c.parent, bits);
        FinishEditorDialog(dialog, c.translation);
        if (dialog.exec() != QDialog::Accepted) return;
        method = dialog.Method();
        optimised = dialog.OptPalCheck->isChecked();
        merge = dialog.Merge();
    }
    // Saved only after the dialog closed with OK, so a cancel leaves no empty undo step.
    f.SaveForUndo();
    DepthDownTo(f, bits, method, optimised, merge, colours);
    DepthChanged(f);
}

void DepthUpCommand(EditorCommandContext& c, int bits) {
    c.frame.SaveForUndo();
    FrameDepthUpTo(c.frame, bits);
    DepthChanged(c.frame);
}

void OpenPaletteAdaptCommand(EditorCommandContext& c) {
    const std::filesystem::path file = AskPalette(c, false);
    if (file.empty()) return;
    // Both answers load the palette; the reply only decides the flag given to loadpal0(), and
    // closing the box counts as No.
    const auto answer = QMessageBox::question(c.parent, ToQString(c.translation.LanguageMessage(100)),
                                              ToQString(c.translation.LanguageMessage(99)),
                                              QMessageBox::Yes | QMessageBox::No);
    c.frame.SaveForUndo();
    loadpal0(c.frame, file, answer == QMessageBox::Yes);
    DepthChanged(c.frame);
}

void OpenPaletteCommand(EditorCommandContext& c) {
    const std::filesystem::path file = AskPalette(c, false);
    if (file.empty()) return;
    c.frame.SaveForUndo();
    loadpal(c.frame, file);
    DepthChanged(c.frame);
}

void SavePaletteCommand(EditorCommandContext& c) {
    const std::filesystem::path file = AskPalette(c, true);
    if (!file.empty()) savepal(c.frame, file);
}

void EditPaletteCommand(EditorCommandContext& c) {
    ImageFrame& f = c.frame;
    // Other depths end here without a message, 1 bit included.
    if (DibBitCount(f.di) != 4 && DibBitCount(f.di) != 8) return;
    TPaleditForm dialog(c.parent, c.translation, f.di.pal);
    // The count taken from the picture also bounds the loop below that writes the entries back.
    dialog.pal.num = static_cast<uint16_t>(DibColorCount(f.di));
    FinishEditorDialog(dialog, c.translation);
    if (dialog.exec() != QDialog::Accepted) return;
    // No undo level: the palette editor's changes are kept.
    for (int i = 0; i < dialog.pal.num; ++i) {
        const PALETTEENTRY& e = dialog.pal.pal[static_cast<size_t>(i)];
        f.di.SetPaletteEntry(i, e.peRed, e.peGreen, e.peBlue);
    }
    DepthChanged(f);
}

void CountColorsCommand(EditorCommandContext& c) {
    const int32_t count = CountColors(c.frame);
    // Zero is treated as a failed count, just like a negative result.
    if (count <= 0) {
        EditorError(c, u"The number of used colors could not be determined...");
        return;
    }
    // With an active selection, message 104 introduces the number instead of 103; the box's
    // caption is 103 in both cases.
    std::u16string text = c.frame.selaktiv ? c.translation.LanguageMessage(104) + u" "
                                           : c.translation.LanguageMessage(103) + u": ";
    const std::string digits = std::to_string(count);
    // Decimal digits are plain ASCII, so each char widens directly to one UTF-16 unit.
    text.append(digits.begin(), digits.end());
    c.frame.messages().show(MessageKind::Information, text, c.translation.LanguageMessage(103));
}

}  // namespace halvora
