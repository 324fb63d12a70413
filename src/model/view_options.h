// The view options the page painters read: the check marks of the View menu and the options
// dialog. The window sets them; headless painting takes the defaults.
#pragma once

namespace halvora {

struct ViewOptions {
    bool vektorcheck = true;               // vector paths are painted and their clips applied
    bool LowVectorQualCheck = false;       // fastest, unsmoothed drawing
    bool colorscheck = true;               // text in its fill colour, else black
    bool ViewShowpictures1 = true;         // pictures and form XObjects are drawn
    bool DonotUseGDIPlusCheck = false;     // upright pictures are blitted without smoothing
    bool streifenbilder = false;           // pictures at least 10 pixels high instead of 2
    bool ShowVertexesCheck = false;        // vertex points of selected paths
    bool DrawOnlyTextinEditModeCheck = false;
    bool ShowTransparentCheck = true;      // constant alpha, blend modes, soft masks, patterns
    bool ShowShadingCheck = true;          // exact axial and radial shadings
    bool EmbFontCheck = true;              // text through the embedded font programs
    bool ShowSpellErrorsCheck = false;
    bool showinvisibletext = false;        // text of rendering mode 3 is drawn
    // Annotations and form fields.
    bool NeverShowBorderCheck = false;     // no dotted border around annotations
    bool AlwaysShowBorderCheck = false;    // a dotted border around every annotation
    bool formtoolactive = false;           // the pointer or a form-field tool is the active tool
    bool crossincheckboxes = false;        // checked boxes show a cross, not a check mark
};

}  // namespace halvora
