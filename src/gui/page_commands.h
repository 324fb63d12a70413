// The main window's page commands of the "Page" and "Edit" menus that work on the current page:
// crop boxes, white margins, the content editor and the layer comparison; and the one routine
// that opens a link's outside target.
#pragma once

#include <string>

class QWidget;

namespace halvora {

class TMainForm;
class DocumentState;
struct LayerComparison;

void EditCropBoxExecute(TMainForm& form);
void PageRemovecropbox1Click(TMainForm& form);
void PageCrop1Click(TMainForm& form);
void RemoveWhiteMarginsActionExecute(TMainForm& form);
// "Edit content (page source code)...".
void EditBtnClick(TMainForm& form);
// "Show difference between text layer and graphic layer..." after asking for the mode.
void ShowDifferenceBtnExecute(TMainForm& form);
// The same without the mode dialog.
void ShowLayerDifference(TMainForm& form, const LayerComparison& how);

// Opens a link's outside target (a web address or a file from a /Launch action) after showing
// it and asking; refuses programs and files outside the document's folder with a message.
void OpenLinkTarget(QWidget* parent, DocumentState& doc, const std::string& execute);

}  // namespace halvora
