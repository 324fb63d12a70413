// The kernel commands, the user filters and the preview adjustments.
#include "gui/imageeditor/commands/command_parts.h"

#include "foundation/translation.h"
#include "gui/imageeditor/dialogs/editor_controls.h"
#include "gui/imageeditor/dialogs/preview_dialogs.h"
#include "gui/imageeditor/dialogs/user_filter_dialogs.h"
#include "imageeditor/filter_kernels.h"
#include "imageeditor/geometry.h"
#include "imageeditor/image_frame.h"

namespace halvora {

// Runs the kernel filters, the user filters and the adjustments with a live preview, and provides
// the error message and picture replacement that other command families share. For an adjustment,
// RunPreview() lets the dialog work on the frame itself while HKdi holds the copy needed to go
// back.
void EditorError(EditorCommandContext& c, std::u16string_view text) {
    c.frame.messages().show(MessageKind::Error, c.translation.TranslateText(text));
}

// The picture is taken over, so callers must not use theirs afterwards. On failure no hook is
// called; on success the repaint is left to the caller.
bool SetNewSizedDib(EditorCommandContext& c, dib picture) {
    ImageFrame& f = c.frame;
    if (!TakeNewPicture(f, std::move(picture))) return false;
    if (f.hooks.setZoom) f.hooks.setZoom(f.zoomin, f.zoomout);
    f.Notify(f.hooks.paletteChanged);
    f.Notify(f.hooks.updateMenuItems);
    return true;
}

void ApplyKernelCommand(EditorCommandContext& c, std::u16string_view caption) {
    ApplyBuiltInFilter(c.frame, caption);
    c.frame.Notify(c.frame.hooks.updateMenuItems);
}

void UserFiltersCommand(EditorCommandContext& c) {
    TUserFilterForm form(c.frame.messages(), c.translation, c.parent);
    FinishEditorDialog(form, c.translation);
    // The form needs the path of the filter file before exec() starts it.
    form.FileName = UserFilterPath(c.progpath);
    if (form.exec() == QDialog::Accepted) {
        DibFilter(c.frame, form.choosedf);
        c.frame.Notify(c.frame.hooks.repaint);
        c.frame.Notify(c.frame.hooks.updateMenuItems);
    }
}

namespace {

// Shows a preview dialog on a kept copy of the picture; anything but OK puts the copy back.
template <typename Dialog>
void RunPreview(EditorCommandContext& c) {
    ImageFrame& f = c.frame;
    Dialog dialog(f, c.parent);
    FinishEditorDialog(dialog, c.translation);
    // Copied before the dialog runs, as its preview may alter f.di; a copy without pixels could
    // not undo that, so the command stops first.
    dialog.HKdi = f.di;
    if (!dialog.HKdi.poi) {
        EditorError(c, u"Error: Could not create picture! (Low memory?)");
        return;
    }
    if (dialog.exec() != QDialog::Accepted) f.di = std::move(dialog.HKdi);
    dialog.HKdi.Release();
    // The window is told after a cancel too, because putting the copy back also changes the
    // picture.
    f.Notify(f.hooks.repaint);
    f.Notify(f.hooks.paletteChanged);
    f.Notify(f.hooks.updateMenuItems);
}

}  // namespace

void BrightnessCommand(EditorCommandContext& c) { RunPreview<THKForm>(c); }
void ColorizeCommand(EditorCommandContext& c) { RunPreview<TColizeForm>(c); }
void RedGreenBlueCommand(EditorCommandContext& c) { RunPreview<TRGBForm>(c); }
void HighlightCommand(EditorCommandContext& c) { RunPreview<TLightForm>(c); }
void GammaCommand(EditorCommandContext& c) { RunPreview<TGammaForm>(c); }
void PerspectiveCommand(EditorCommandContext& c) { RunPreview<TPerspForm>(c); }
void CurveCommand(EditorCommandContext& c) { RunPreview<TWoelbenForm>(c); }

}  // namespace halvora
