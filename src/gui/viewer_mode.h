// The reduced viewer of "VIEWER file.pdf [NOFILEMENU]": the editing tabs, panels, menus and
// actions are hidden and the window shows the document only.
#pragma once

namespace halvora {

class TMainForm;

void ApplyViewerMode(TMainForm& form, bool nofilemenu);

}  // namespace halvora
