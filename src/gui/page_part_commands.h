// The Page menu's commands that write parts of the document, cut double pages, delete pages by
// marks or text, change page sizes and placements, and clean the whole document.
#pragma once

namespace halvora {

class TMainForm;

// "Change size...": the page size dialog for the selected rows of the page list, filled from the
// first of them. Nothing without a selected row.
void ChangeSizeBtnClick(TMainForm& form);

void ConnectPagePartCommands(TMainForm& form);

}  // namespace halvora
