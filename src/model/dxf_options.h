// The options of the DXF export as the DXF panel holds them, with the panel's defaults.
#pragma once

#include <string>

namespace halvora {

struct DxfExportOptions {
    bool CurrentPageCheck = true;   // "Export only current page"
    bool AllPagesCheck = false;     // "Export all pages"
    bool ConvertTextCheck = true;   // "Convert text objects"
    bool TextasVectorCheck = false; // "Convert text to vector"
    std::string FontBox = "Arial";  // the font of glyph outlines
    bool UsemmCheck = false;        // "Use mm instead of inch"
    int ScaleFontEd = 100;          // "Scale font:" in per cent
    int DivideEd = 10;              // "Divide splines into:" pieces
    bool createarcsCheck = false;   // "Create arcs"
    bool DoNoExportFilledCheck = false;       // "Do not export filled objects with no border line"
    bool DonotExportWhiteLinesCheck = false;  // "Do not export white lines"
};

}  // namespace halvora
