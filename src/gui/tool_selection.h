// The page view's tool selection: the tool actions (one radio group, two actions outside it),
// the family flags the page view's mouse handlers read, the shape and fill-mode buttons of the
// left tool panel, insert-in-back, and the object context menus' commands that act at once.
#pragma once

#include "gui/tool_table.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QActionGroup;
class QToolButton;
class QWidget;

namespace halvora {

class DocumentState;
class PageView;

// What the tool commands reset and the mouse handlers read.
struct ToolState {
    std::array<bool, kToolFamilies> families{};  // indexed by ToolFamily; at most one raised
    int32_t addpicmode = 0;
    bool lasttimestampisok = false;
    bool dragingtext = false;
    bool dragingGraphic = false;
    bool pasteinback = false;  // new objects go behind all others
    int32_t fillmode = 0;      // 0 border, 1 filled, 2 filled with border
    bool measuring = false;    // the measuring window is shown
    int32_t popupobjnr = -1;   // the object under the mouse when a context menu opened

    bool raised(ToolFamily f) const { return families[static_cast<size_t>(f)]; }
};

class ToolSelection final : public QObject {
    Q_OBJECT
public:
    // actions: the window's actions by name; the tool actions are made here and added to it.
    ToolSelection(DocumentState& doc, PageView& view, QWidget* window);

    // Creates the tool actions (on window) and records them in actions.
    void CreateActions(std::map<std::string, QAction*, std::less<>>& actions);
    // Connects the tool actions, builds the shape and fill-mode buttons into panel.
    void Connect(QWidget* leftPanel);

    // The selection command of a tool of the table (what its action runs).
    void Choose(std::string_view name);
    // Resets the tool state for the tool being picked (ends modes, lowers every family flag,
    // raises the shape buttons, shows the tool as the current one).
    void UnCheckAllTools(QAction* picked);
    // The DXF picture-recognition tool: chosen like a picture tool.
    void RecognizeDXFActionExecute();

    void ShapeButtonClick(std::string_view name);
    void FillModeClick(int32_t mode);
    void PasteinBackCheckClick();

    // The object context menus' commands on object popupobjnr of texte.
    void ChangeTextClick();
    void Change2TextClick();
    void DelTextClick();
    void DelPicClick();
    void RotPicClick();

    const ToolState& state() const { return state_; }
    ToolState& state() { return state_; }
    QAction* action(std::string_view name) const;
    QActionGroup* group() const { return group_; }
    QToolButton* shapeButton(std::string_view name) const;
    QToolButton* fillButton(int32_t mode) const;
    QToolButton* pasteInBackButton() const { return pasteInBack_; }

    // Answers of the dialogs the context commands open; tests replace them.
    std::function<std::optional<std::u16string>(const std::u16string&)> changeTextDialog;
    std::function<std::optional<double>()> rotationDialog;
    // Shows the picked tool as the current one.
    std::function<void(QAction*)> onToolShown;
    // Called by UnCheckAllTools: the page view ends the modes a new tool ends.
    std::function<void()> onToolsUnchecked;

private:
    void EditTextCommand(bool delit, bool zusammen);
    void RaiseFamily(ToolFamily f);
    void ShowFormBorders();
    void Repaint();
    // The object of popupobjnr, or null.
    int32_t PopupObject() const;

    DocumentState& doc_;
    PageView& view_;
    QWidget* window_;
    ToolState state_;
    std::map<std::string, QAction*, std::less<>> tools_;
    QActionGroup* group_ = nullptr;
    std::map<std::string, QToolButton*, std::less<>> shapes_;
    std::array<QToolButton*, 3> fills_{};
    QToolButton* pasteInBack_ = nullptr;
};

}  // namespace halvora
