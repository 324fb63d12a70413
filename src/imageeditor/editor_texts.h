// The raster image editor's own message texts, in English.
#pragma once

namespace halvora::editortext {

// An inline constexpr array has one definition shared by the sources that include this header, so
// its address is the same everywhere and stays valid for the whole run. The literal ends in a zero
// unit, so the array can be passed as a plain char16_t string.
inline constexpr char16_t kNoCloneSource[] =
    u"You have to select a starting point, by clicking with the shift key pressed into the picture!";
inline constexpr char16_t kNoCloneSourceCaption[] = u"Error: no starting point!";
inline constexpr char16_t kTrueColourOnly[] = u"You can use this tool only with Truecolor pictures with 24 bits per pixel!";
inline constexpr char16_t kNoSample[] = u"You have to select a sample first!";
inline constexpr char16_t kPaletteDoesNotFit[] =
    u"The color palette does not fit to the picture or it is an illegal palette!";
inline constexpr char16_t kPaletteOpenError[] = u"Error while opening the color palette!";
inline constexpr char16_t kPaletteSaveError[] = u"Error while saving the palette!";
inline constexpr char16_t kIllegalPalette[] = u"Illegal color palette!";
inline constexpr char16_t kNotSameSize[] = u"Error: The selected pictures must have all the same size!";

}  // namespace halvora::editortext
