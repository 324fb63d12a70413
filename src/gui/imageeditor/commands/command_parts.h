// The handlers behind the editor's menu table, by family, and what they share.
#pragma once

#include "gui/imageeditor/commands/editor_commands.h"
#include "platform/dib/dib.h"

#include <string_view>

namespace halvora {

// Kernel filters and user filters.
void ApplyKernelCommand(EditorCommandContext& c, std::u16string_view caption);
void UserFiltersCommand(EditorCommandContext& c);

// Preview adjustments.
void BrightnessCommand(EditorCommandContext& c);
void ColorizeCommand(EditorCommandContext& c);
void RedGreenBlueCommand(EditorCommandContext& c);
void HighlightCommand(EditorCommandContext& c);
void GammaCommand(EditorCommandContext& c);
void PerspectiveCommand(EditorCommandContext& c);
void CurveCommand(EditorCommandContext& c);

// Picture and effect commands.
void MirrorCommand(EditorCommandContext& c);
void FlipCommand(EditorCommandContext& c);
void RotateCommand(EditorCommandContext& c);
void AddBordersCommand(EditorCommandContext& c);
void CanvasSizeCommand(EditorCommandContext& c);
void CropCommand(EditorCommandContext& c);
void ResizeCommand(EditorCommandContext& c);
void PushButtonCommand(EditorCommandContext& c);
void ShadowCommand(EditorCommandContext& c);
void AddNoiseCommand(EditorCommandContext& c);
void RemoveNoiseCommand(EditorCommandContext& c);
void ErodeCommand(EditorCommandContext& c);
void DilateCommand(EditorCommandContext& c);
void MosaicCommand(EditorCommandContext& c);
void GrayScaleCommand(EditorCommandContext& c);
void OptimizeCommand(EditorCommandContext& c);
void NegativeCommand(EditorCommandContext& c);
void PosterizeCommand(EditorCommandContext& c);
void SolarizeCommand(EditorCommandContext& c);

// Colour depth and palette commands.
void DepthDownCommand(EditorCommandContext& c, int bits);
void DepthUpCommand(EditorCommandContext& c, int bits);
void OpenPaletteAdaptCommand(EditorCommandContext& c);
void OpenPaletteCommand(EditorCommandContext& c);
void SavePaletteCommand(EditorCommandContext& c);
void EditPaletteCommand(EditorCommandContext& c);
void CountColorsCommand(EditorCommandContext& c);

// A fixed message of the editor in the user's language, with the error icon.
void EditorError(EditorCommandContext& c, std::u16string_view text);
// The frame's SetNewSizedDib: the undo level, the new picture in, the zoom applied again. False
// (with the memory message) when the picture is empty.
bool SetNewSizedDib(EditorCommandContext& c, dib picture);

}  // namespace halvora
