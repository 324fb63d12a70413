// The picture and effect commands: mirroring, rotation, sizes, borders, canvas, cropping, the
// colour commands without preview, noise, mosaic, erosion, dilation, shadows and push buttons.
#include "gui/imageeditor/commands/command_parts.h"

#include "gui/imageeditor/dialogs/editor_controls.h"
#include "gui/imageeditor/dialogs/picture_dialogs.h"
#include "imageeditor/colour_filters.h"
#include "imageeditor/effects.h"
#include "imageeditor/geometry.h"
#include "imageeditor/image_frame.h"
#include "platform/dib/dib_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>

#include <cstring>

namespace halvora {

namespace {

// Turns, resizes, crops, recolours and decorates the frame's picture. Commands with settings go
// through Ask() and stop if it returns false. Operations that work on the frame directly run
// inside Simple(), or call Changed() themselves when they record their own undo level. Rotating
// the whole picture, resizing, borders, canvas and cropping build a separate dib and pass it to
// SetNewSizedDib(), so the old picture survives if building fails. A selection is instead turned
// as a floating piece by RotateFloating().
void Changed(ImageFrame& f) {
    f.Notify(f.hooks.repaint);
    f.Notify(f.hooks.paletteChanged);
    f.Notify(f.hooks.updateMenuItems);
}

// Undo level, operation, repaint: the commands without a dialog.
template <typename Operation>
void Simple(EditorCommandContext& c, Operation operation) {
    // Has to come first: the operation overwrites the picture in place, and the old pixels would
    // be gone.
    c.frame.SaveForUndo();
    operation(c.frame);
    Changed(c.frame);
}

// A dialog made for this use and translated; true when it closed with OK.
bool Ask(EditorCommandContext& c, QDialog& dialog) {
    FinishEditorDialog(dialog, c.translation);
    return dialog.exec() == QDialog::Accepted;
}

void SizeError(EditorCommandContext& c) { EditorError(c, u"Error when modifying the size..."); }

}  // namespace

void MirrorCommand(EditorCommandContext& c) { Simple(c, FlipH); }
void FlipCommand(EditorCommandContext& c) { Simple(c, FlipV); }
void GrayScaleCommand(EditorCommandContext& c) { Simple(c, DibGrayscale); }
void OptimizeCommand(EditorCommandContext& c) { Simple(c, StretchHistogramm); }
void NegativeCommand(EditorCommandContext& c) { Simple(c, DibInvert); }

// Erosion and dilation record their own undo level.
void DilateCommand(EditorCommandContext& c) {
    // Going through Simple() would record a second level, and the user would have to undo twice.
    DibDilateFilter(c.frame);
    Changed(c.frame);
}

void ErodeCommand(EditorCommandContext& c) {
    DibErodeFilter(c.frame);
    Changed(c.frame);
}

void PosterizeCommand(EditorCommandContext& c) {
    EditorValuesDialog dialog(c.parent, "PosterFaktor", QObject::tr("Solarize"),
                              {{"PosterEdit", "Limit color depth to X bits per channel", 1, 7, 4}});
    if (!Ask(c, dialog)) return;
    // The dialog asks for the bits to keep per channel, while DibPoster() takes the remainder of
    // eight: keeping 6 passes 2, keeping 1 passes 7.
    Simple(c, [&](ImageFrame& f) { DibPoster(f, 8 - dialog.value(0)); });
}

void SolarizeCommand(EditorCommandContext& c) {
    EditorValuesDialog dialog(c.parent, "Solarfaktor", QObject::tr("Solarize..."),
                              {{"SolarEdit", "Border value:", 1, 255, 128}});
    if (!Ask(c, dialog)) return;
    Simple(c, [&](ImageFrame& f) { DibSolar(f, dialog.value(0)); });
}

void AddNoiseCommand(EditorCommandContext& c) {
    EditorValuesDialog dialog(c.parent, "NoiseForm", QObject::tr("Add noise"),
                              {{"StarkEd", "Strength:", 1, 256, 96}, {"WahrEd", "Probability in %:", 1, 100, 50}});
    if (!Ask(c, dialog)) return;
    // The indexes follow the order of the fields above: 0 is the strength, 1 the probability.
    Simple(c, [&](ImageFrame& f) { AddNoise(f, dialog.value(0), dialog.value(1)); });
}

void RemoveNoiseCommand(EditorCommandContext& c) {
    EditorValuesDialog dialog(c.parent, "DelNoiseForm", QObject::tr("Remove noise"),
                              {{"GrenzEd", "Strength (5x5 pixel radius):", 1, 255, 50}},
                              QObject::tr("Note: The lower the strength value, the more noise will be removed but the "
                                          "more diffuse the picture will become."));
    if (!Ask(c, dialog)) return;
    // The noise removal records its own undo level.
    DelNoise(c.frame, dialog.value(0));
    Changed(c.frame);
}

void MosaicCommand(EditorCommandContext& c) {
    EditorValuesDialog dialog(c.parent, "MosaikForm", QObject::tr("Mosaic effect..."),
                              {{"BreitEd", "Block width:", 1, 100, 4}, {"HochEd", "Block height:", 1, 100, 4}});
    if (!Ask(c, dialog)) return;
    Simple(c, [&](ImageFrame& f) { MosaikEffekt(f, dialog.value(0), dialog.value(1)); });
}

void ShadowCommand(EditorCommandContext& c) {
    TShadowForm dialog(c.parent, DibBitCount(c.frame.di) > 8);
    if (!Ask(c, dialog)) return;
    const uint32_t colour = ColourOfChoice(c.frame, dialog.ColorBox->currentIndex());
    // Capturing the dialog by reference is fine because Simple() runs the operation before it
    // returns.
    Simple(c, [&](ImageFrame& f) {
        DrawShadow(f, dialog.HorzEd->value(), dialog.VertEd->value(), dialog.TransEd->value(), dialog.BlurEd->value(),
                   colour);
    });
}

void PushButtonCommand(EditorCommandContext& c) {
    TButtonForm dialog(c.parent);
    if (!Ask(c, dialog)) return;
    const uint32_t colour = ColourOfChoice(c.frame, dialog.ColorBox->currentIndex());
    Simple(c, [&](ImageFrame& f) {
        Buttonize(f, dialog.BreitEd->value(), dialog.TransED->value(), dialog.SolidCheck->isChecked(), colour);
    });
}

namespace {

// Gives the turned copy and leaves p as it is; a result without pixels means failure. The fill is
// used only for a free angle, where the turned picture does not cover its whole rectangle.
dib Rotated(const TDIBRotateForm& form, const dib& p, uint32_t fill) {
    const bool right = form.RotRightCheck->isChecked();
    if (form.Grad90Check->isChecked()) return right ? RotRight(p) : RotLeft(p);
    // Three quarter turns one way equal one quarter turn the other way, so the two calls are
    // swapped compared with 90 degrees.
    if (form.Grad270Check->isChecked()) return right ? RotLeft(p) : RotRight(p);
    if (form.Grad180Check->isChecked()) return Rot180(p);
    return DibRotxxx(p, form.GradEdit->value(), right ? 1 : 0, fill, form.InterpolCheck->isChecked());
}

// Turns the floating selection in place: its pixels and mask turn about its old top-left corner.
void RotateFloating(ImageFrame& f, const TDIBRotateForm& form) {
    f.SaveForUndo();
    if (dib turned = Rotated(form, f.dragdi1, f.col2); turned.poi) f.dragdi1 = std::move(turned);
    // The mask gets the same turn as the pixels, but with 0 as fill, so the new corners do not
    // count as selected.
    if (f.dragSel)
        if (dib turned = Rotated(form, f.dragdi2, 0); turned.poi) f.dragdi2 = std::move(turned);
    // The old corner is kept because the cut further down measures its offsets from it.
    const int32_t left = f.FloatLeft, top = f.FloatTop;
    if (f.seldib.poi) std::memset(f.seldib.poi, 0, static_cast<size_t>(f.seldib.bytew) * DibHeight(f.seldib));
    // Brings tempdi's pixels back before the turned piece is drawn. The copy is sized by the
    // picture alone, so row width and height must agree or it would read beyond a smaller tempdi.
    if (f.tempdi.poi && f.di.poi && f.tempdi.bytew == f.di.bytew && DibHeight(f.tempdi) == DibHeight(f.di))
        std::memcpy(f.di.poi, f.tempdi.poi, static_cast<size_t>(f.di.bytew) * DibHeight(f.di));
    // Turns by quarters fill their rectangle completely, so nothing has to be cut.
    if (!form.FreiGradCheck->isChecked()) {
        f.DrawDragedDib(f.ToPaintBox(left), f.ToPaintBox(top), true, true);
        f.UpdateSelddib();
        return;
    }
    // A free turn leaves empty corners: the floating picture is cut to the rotated mask's box.
    f.DrawDragedDib(f.ToPaintBox(left), f.ToPaintBox(top), false, true);
    f.UpdateSelddib();
    if (!f.selaktiv) return;
    // Example: the old corner is 50, 40, the turned piece measures 120 by 110 and its mask starts
    // at 53, 42. Then dx is 3 and dy is 2, leaving 117 by 108, and the negative offsets move the
    // mask's corner to 0, 0.
    const int32_t dx = f.selrect.Left - left, dy = f.selrect.Top - top;
    const int32_t w = DibWidth(f.dragdi1) - dx, h = DibHeight(f.dragdi1) - dy;
    if (dib cut = NewCanvas(f.dragdi1, w, h, -dx, -dy, f.col2); cut.poi) f.dragdi1 = std::move(cut);
    // Pixels and mask must be cut by the same offsets, or they would no longer lie on top of each
    // other.
    if (f.dragSel)
        if (dib cut = NewCanvas(f.dragdi2, w, h, -dx, -dy, 0); cut.poi) f.dragdi2 = std::move(cut);
    f.DrawDragedDib(f.ToPaintBox(f.selrect.Left), f.ToPaintBox(f.selrect.Top), true, false);
    // The piece now begins at the mask's box, so its stored corner has to move there as well for
    // the next turn.
    f.FloatLeft = f.selrect.Left;
    f.FloatTop = f.selrect.Top;
}

}  // namespace

void RotateCommand(EditorCommandContext& c) {
    ImageFrame& f = c.frame;
    TDIBRotateForm dialog(c.parent, DibBitCount(f.di) == 24);
    if (!Ask(c, dialog)) return;
    // Without a selection or a floating piece the whole picture is turned and takes on a new size;
    // otherwise only the selected part turns.
    if (!f.selaktiv && !f.DragingNotFinished) {
        if (dib turned = Rotated(dialog, f.di, f.col2); turned.poi) SetNewSizedDib(c, std::move(turned));
        Changed(f);
        return;
    }
    if (!f.DragingNotFinished) f.MakeSelectionDragable();
    // Tested again rather than assumed, so nothing is turned if the selection did not become a
    // floating piece.
    if (f.DragingNotFinished) RotateFloating(f, dialog);
    Changed(f);
}

void ResizeCommand(EditorCommandContext& c) {
    ImageFrame& f = c.frame;
    TResizeForm dialog(c.parent, DibWidth(f.di), DibHeight(f.di), DibBitCount(f.di) > 8);
    if (!Ask(c, dialog)) return;
    // A floating selection is finished before the new picture is computed from the frame, but only
    // after OK, so a cancel leaves it floating.
    f.FinishDraging();
    dib result = Resize(f, dialog.BreitEdit->value(), dialog.HochEdit->value(), dialog.InterpolCheck->isChecked());
    // An empty result never reaches SetNewSizedDib(), and a failure in either step shows the same
    // message.
    if (!result.poi || !SetNewSizedDib(c, std::move(result))) SizeError(c);
    Changed(f);
}

void AddBordersCommand(EditorCommandContext& c) {
    ImageFrame& f = c.frame;
    TAddBForm dialog(c.parent);
    if (!Ask(c, dialog)) return;
    f.FinishDraging();
    const int top = dialog.TopEdit->value(), bottom = dialog.BottomEdit->value();
    const int left = dialog.LeftEdit->value(), right = dialog.RightEdit->value();
    // Borders of zero would only produce the same picture again, so no new one is built.
    if (top == 0 && bottom == 0 && left == 0 && right == 0) return;
    dib result = AddBorders(f, top, bottom, left, right);
    if (!result.poi || !SetNewSizedDib(c, std::move(result))) SizeError(c);
    Changed(f);
}

void CanvasSizeCommand(EditorCommandContext& c) {
    ImageFrame& f = c.frame;
    TCanvasSForm dialog(c.parent, DibWidth(f.di), DibHeight(f.di));
    if (!Ask(c, dialog)) return;
    f.FinishDraging();
    dib result = NewCanvas(f.di, dialog.BreitEdit->value(), dialog.HochEdit->value(), dialog.LeftEdit->value(),
                           dialog.TopEdit->value(), f.col2);
    if (!result.poi || !SetNewSizedDib(c, std::move(result))) SizeError(c);
    Changed(f);
}

void CropCommand(EditorCommandContext& c) {
    ImageFrame& f = c.frame;
    if (!f.selaktiv) return;
    f.progress().step(0);
    const SelRect r = f.selrect;
    const int32_t bits = DibBitCount(f.di);
    // Up to 8 bits a pixel is an index into the colour table, so the new picture needs the same
    // table for copied values to keep their colours; deeper pictures pass none.
    const int32_t colours = bits <= 8 ? DibColorCount(f.di) : 0;
    dib cropped;
    // Both edges of the selection belong to it, hence the added one: Left 10 and Right 19 give a
    // width of 10.
    newdib(cropped, r.Right - r.Left + 1, r.Bottom - r.Top + 1, bits, colours ? f.di.pmi->bmiColors.data() : nullptr,
           colours);
    if (!cropped.poi) {
        EditorError(c, u"Error: Could not create picture! (Low memory?)");
        f.progress().step(0);
        return;
    }
    for (int32_t y = r.Top; y <= r.Bottom; ++y) {
        // A selection one row high would divide by zero here, so it reports no progress. With rows
        // 20 to 24, row 22 reports 50.
        if (r.Bottom > r.Top) f.progress().step((y - r.Top) * 100 / (r.Bottom - r.Top));
        // Only pixels marked 1 in the selection mask are copied; the others inside the box stay as
        // newdib() left them.
        for (int32_t x = r.Left; x <= r.Right; ++x)
            if (getpixel(f.seldib, x, y) == 1) setpixel(cropped, x - r.Left, y - r.Top, getpixel(f.di, x, y));
    }
    SetNewSizedDib(c, std::move(cropped));
    f.progress().step(0);
    Changed(f);
}

}  // namespace halvora
