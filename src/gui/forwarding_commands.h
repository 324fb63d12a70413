// Main window commands that forward to the work of other commands: "Make unvisible text
// visible...", the grey conversion, "Paste and select position" and the items of the annotation
// context menu.
#pragma once

#include "app/repair_commands.h"

#include <QMenu>

#include <functional>

namespace halvora {

class PageGestures;
class TMainForm;

// The annotation context menu ("KommentarMenu"). Its items forward to the command that does the
// work; an item whose command is not set stays disabled.
class TKommentarMenu final : public QMenu {
    Q_OBJECT
public:
    explicit TKommentarMenu(QWidget* parent);

    // "Duplicate selected fields": the annotation command of that name.
    std::function<void()> duplicateSelectedFields;
    // "Delete": the annotation panel's delete button.
    std::function<void()> deleteComment;

    QAction* Duplicateselectedfields1 = nullptr;
    QAction* DeleteKommentarAction = nullptr;

    // Enables the items whose command is set (also done before each showing).
    void UpdateItems();
};

// Connects the commands to their actions and makes the annotation context menu.
void ConnectForwardingCommands(TMainForm& form);
TKommentarMenu* AnnotationContextMenu(TMainForm& form);

// The picture conversion of the grey conversion: every picture of the document to grey (tests
// may replace it).
PictureConversion& GrayscalePictureConversion();

// "Paste and select position": the pointer tool, the clipboard pasted in front, and the pasted
// objects following the mouse until the next press in the page view places them.
void PasteInPlaceBtnExecute(TMainForm& form);

// The pointer tool, then paste (which puts the gestures into the move that follows the pointer),
// then a move of the pointer where it is, so that the objects come to it at once.
void FollowThePointerAfter(TMainForm& form, const std::function<bool(PageGestures&)>& paste);

}  // namespace halvora
