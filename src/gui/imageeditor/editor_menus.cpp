// The editor's menus, tool bars and tool buttons, and which of their items are enabled.
#include "gui/imageeditor/editor_window.h"

#include "gui/imageeditor/dialogs/tool_options.h"
#include "gui/imageeditor/editor_cursors.h"
#include "gui/imageeditor/image_view.h"
#include "imageeditor/selection_commands.h"
#include "platform/dib/dib_library.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace halvora {

namespace {

// Removes the accelerator marks, so "&Open" compares equal to "Open"; it works on its own copy of
// the caption.
QString Plain(QString caption) { return caption.remove('&'); }

// One row of the tool bar: the tool that a button selects and what the button shows.
struct ToolSpec {
    FrameTool tool;
    const char* name;
    const char* hint;
    int cursor;           // the tool's cursor, also its button's picture
    const char* caption;  // beside the picture where buttons share one (the brush family)
};

// The order here is the order of the buttons on the bar. The four brush tools share cursor 1003
// and therefore carry a caption; the others have nullptr and show the picture alone.
constexpr std::array<ToolSpec, 14> kTools = {{
    {FrameTool::Zoom, "ZoomBtn", "Zoom in and zoom out", 1002, nullptr},
    {FrameTool::Hand, "HandBtn", "Move visible area", 1001, nullptr},
    {FrameTool::Select, "SelectBtn", "Select", 1007, nullptr},
    {FrameTool::FreeSel, "FreeSelBtn", "Select freely", 1008, nullptr},
    {FrameTool::Magic, "MagicBtn", "Magic wand", 1011, nullptr},
    {FrameTool::Drop, "DropBtn", "Pipette", 1009, nullptr},
    {FrameTool::Brush, "BrushBtn", "Brush", 1003, "Brush"},
    {FrameTool::Clone, "CloneBtn", "Clone brush: Dublicate parts of the picture", 1003, "Clone"},
    {FrameTool::Replace, "ReplaceBtn", "Replaces a color by another", 1003, "Replace"},
    {FrameTool::Retouch, "RetouchBtn", "Retouch brush: Applies a local effect to the picture", 1003, "Retouch"},
    {FrameTool::Fill, "FillBtn", "Color filler: fills out an area", 1012, nullptr},
    {FrameTool::Txt, "TxtBtn", "Inserts a text", 1010, nullptr},
    {FrameTool::Line, "LineBtn", "Draws a line", 1005, nullptr},
    {FrameTool::Shape, "ShapeBtn", "Draws geometrical things", 1006, nullptr},
}};

}  // namespace

// Makes an action owned by the window, puts it at the end of the menu and registers it in actions_
// under its name, which is how the tool bar, UpdateMenuItems and action() find it again. Names
// must be unique, since a second item of the same name would replace the first in the map. The
// caller connects the signal.
QAction* TDIBMainForm::AddItem(QMenu* menu, const char* name, const QString& caption, const QString& shortcut) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
    menu->addAction(a);
    actions_[name] = a;
    return a;
}

// With a parent the result is a submenu and the bar is not used; without one it becomes a top
// entry of the bar. The menu is registered in menus_, apart from the actions, so that a whole menu
// can be switched by name.
QMenu* TDIBMainForm::AddMenu(QMenuBar* bar, QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    menus_[name] = m;
    return m;
}

// Adds commands that are all carried out by the runCommand hook. A nullptr among the captions
// stands for a separator. The English caption serves as text and as part of the key, so changing a
// caption here also changes the name under which UpdateMenuItems and the shortcut lines look it
// up.
void TDIBMainForm::AddCommandItems(QMenu* menu, const char* menuName, std::initializer_list<const char*> captions) {
    for (const char* c : captions) {
        if (c == nullptr) {
            menu->addSeparator();
            continue;
        }
        // The menu name belongs to the key because captions repeat: "Edge filters/Enhance" and
        // "Special filters/Enhance" are two commands.
        const std::string key = std::string(menuName) + "/" + c;
        auto* a = new QAction(QString::fromUtf8(c), this);
        a->setObjectName(QString::fromStdString(key));
        menu->addAction(a);
        actions_[key] = a;
        const std::u16string caption = QString::fromUtf8(c).toStdU16String();
        const std::u16string inMenu = QString::fromUtf8(menuName).toStdU16String();
        // Caption and menu name are captured as they are now, so the hook receives the English
        // words even if the text of the action is changed later.
        connect(a, &QAction::triggered, this, [this, caption, inMenu] {
            // Without a hook the click does nothing, and when the hook returns false the refresh
            // is left out. Otherwise the command may have changed size, depth, palette or
            // selection, so view, colours, caption and menu states are all brought up to date.
            if (runCommand && runCommand(caption, inMenu)) {
                scrollBox_->SyncFromFrame();
                UpdateAllColors();
                UpdateCaption();
                UpdateMenuItems();
            }
        });
    }
}

// Builds the whole menu tree and connects it. Items with a command of their own go through AddItem
// and call a method of the window; the picture and colour commands go through AddCommandItems and
// end in runCommand. The menu bar must exist already, and BuildToolBars must come later, because
// its buttons refer to the actions made here.
void TDIBMainForm::BuildMenus() {
    QMenuBar* bar = menuBar_;
    QMenu* file = AddMenu(bar, nullptr, "FileMenu", tr("File"));
    connect(AddItem(file, "FileNewItem", tr("New..."), "Ctrl+N"), &QAction::triggered, this, [this] { NewPicture(); });
    connect(AddItem(file, "FileOpenItem", tr("Open..."), "Ctrl+O"), &QAction::triggered, this, [this] { OpenFile(); });
    connect(AddItem(file, "FileSaveItem", tr("Save"), "Ctrl+S"), &QAction::triggered, this, [this] { SaveFile(); });
    connect(AddItem(file, "FileSaveAsItem", tr("Save as..."), "F12"), &QAction::triggered, this,
            [this] { SaveFileAs(); });
    // Saving, cutting and copying start disabled; UpdateMenuItems enables them at its first call.
    actions_["FileSaveItem"]->setEnabled(false);
    actions_["FileSaveAsItem"]->setEnabled(false);
    file->addSeparator();
    connect(AddItem(file, "ScanItem", tr("Scan picture...")), &QAction::triggered, this, [this] { ScanPicture(); });
    connect(AddItem(file, "SelectScannerItem", tr("Select scanner...")), &QAction::triggered, this,
            [this] { SelectScanner(); });
    file->addSeparator();
    connect(AddItem(file, "PrinterSetupItem", tr("Printer setup...")), &QAction::triggered, this,
            [this] { PrinterSetup(); });
    connect(AddItem(file, "PrintItem", tr("Print..."), "Ctrl+P"), &QAction::triggered, this, [this] { Print(); });
    file->addSeparator();
    connect(AddItem(file, "UseChangesItem", tr("Back to Halvora, use changes...")), &QAction::triggered, this,
            [this] { UseChanges(); });
    connect(AddItem(file, "DontUseChangesItem", tr("Back to Halvora, don't use changes...")), &QAction::triggered,
            this, [this] { DontUseChanges(); });

    QMenu* edit = AddMenu(bar, nullptr, "EditMenu", tr("Edit"));
    connect(AddItem(edit, "UndoItem", tr("Undo"), "Ctrl+Z"), &QAction::triggered, this, [this] { Undo(); });
    edit->addSeparator();
    connect(AddItem(edit, "CutItem", tr("Cut out"), "Ctrl+X"), &QAction::triggered, this, [this] { CutToClipboard(); });
    connect(AddItem(edit, "CopyItem", tr("Copy"), "Ctrl+C"), &QAction::triggered, this, [this] { CopyToClipboard(); });
    actions_["CutItem"]->setEnabled(false);
    actions_["CopyItem"]->setEnabled(false);
    // A submenu of Edit, registered like any other menu, so UpdateMenuItems can switch it off as a
    // whole when the clipboard holds no picture.
    QMenu* insert = AddMenu(bar, edit, "InsertMenu", tr("Insert"));
    connect(AddItem(insert, "AsPictureItem", tr("As new picture"), "Ctrl+E"), &QAction::triggered, this,
            [this] { PasteAsNewPicture(); });
    connect(AddItem(insert, "AsSelectionItem", tr("As new selection"), "Ctrl+V"), &QAction::triggered, this,
            [this] { PasteAsSelection(false); });
    connect(AddItem(insert, "AsTransparentItem", tr("As transparent selection"), "Shift+Ctrl+V"),
            &QAction::triggered, this, [this] { PasteAsSelection(true); });
    connect(AddItem(edit, "DeleteItem", tr("Delete"), "Del"), &QAction::triggered, this, [this] {
        DeleteSelection(*frame_);
        Repaint();
        UpdateCaption();
    });
    edit->addSeparator();
    connect(AddItem(edit, "EmptyClipboardItem", tr("Empty Clipboard")), &QAction::triggered, this,
            [this] { EmptyClipboard(); });

    QMenu* view = AddMenu(bar, nullptr, "ViewMenu", tr("View"));
    connect(AddItem(view, "NoZoomItem", tr("No zoom (1:1)"), "Ctrl+Alt+N"), &QAction::triggered, this,
            [this] { SetZoom(1, 1); });
    QMenu* zoomIn = AddMenu(bar, view, "ZoomInMenu", tr("Zoom in"));
    // Makes ZoomIn2 to ZoomIn16. The factor is captured by value, since n has moved on by the time
    // an item is clicked. SetZoom takes the enlargement first and the reduction second: "4:1"
    // calls SetZoom(4, 1), while "1:4" in the menu below calls SetZoom(1, 4).
    for (int n = 2; n <= 16; ++n) {
        const std::string name = "ZoomIn" + std::to_string(n);
        connect(AddItem(zoomIn, name.c_str(), QString("%1:1").arg(n)), &QAction::triggered, this,
                [this, n] { SetZoom(n, 1); });
    }
    QMenu* zoomOut = AddMenu(bar, view, "ZoomOutMenu", tr("Zoom out"));
    for (int n = 2; n <= 16; ++n) {
        const std::string name = "ZoomOut" + std::to_string(n);
        connect(AddItem(zoomOut, name.c_str(), QString("1:%1").arg(n)), &QAction::triggered, this,
                [this, n] { SetZoom(1, n); });
    }
    QAction* toolbarsSeparator = view->addSeparator();
    QAction* toolbars = AddItem(view, "ToolbarsItem", tr("Toolbars..."));
    toolbarsSeparator->setVisible(false);
    toolbars->setVisible(false);

    QMenu* image = AddMenu(bar, nullptr, "Image", tr("Image"));
    AddCommandItems(image, "Image", {"Mirror", "Flip", "Rotate...", nullptr, "Add borders...", "Canvas size...",
                                     "Crop to selection", "Resize..."});
    // AddCommandItems takes no shortcuts, so they are added afterwards. The key must match menu
    // name and caption to the letter: operator[] would answer an unknown key with a new null
    // pointer, which is then dereferenced.
    actions_["Image/Mirror"]->setShortcut(QKeySequence("Ctrl+I"));
    actions_["Image/Flip"]->setShortcut(QKeySequence("Ctrl+M"));
    actions_["Image/Rotate..."]->setShortcut(QKeySequence("Ctrl+R"));
    actions_["Image/Crop to selection"]->setShortcut(QKeySequence("Shift+Alt+S"));
    actions_["Image/Resize..."]->setShortcut(QKeySequence("Shift+Alt+R"));
    image->addSeparator();
    // The menu name is given twice on purpose, once to register the menu and once as the prefix of
    // its items' keys; UpdateMenuItems relies on the two being equal.
    AddCommandItems(AddMenu(bar, image, "Deformations", tr("Deformations")), "Deformations",
                    {"Perspective...", "Curve..."});
    AddCommandItems(AddMenu(bar, image, "Effects", tr("Effects")), "Effects",
                    {"Create push button...", "Add shadows..."});
    image->addSeparator();
    AddCommandItems(AddMenu(bar, image, "Edge filters", tr("Edge filters")), "Edge filters",
                    {"Enhance", "Find all", "Find horizontal", "Find vertical", "Trace contour"});
    AddCommandItems(AddMenu(bar, image, "Soften/Sharpen", tr("Soften/Sharpen")), "Soften/Sharpen",
                    {"Soften less", "Soften", "Soften more", nullptr, "Sharpen", "Sharpen more"});
    AddCommandItems(AddMenu(bar, image, "Noise", tr("Noise")), "Noise", {"Add...", "Remove..."});
    AddCommandItems(AddMenu(bar, image, "Special filters", tr("Special filters")), "Special filters",
                    {"Enhance", "Emboss horizontal", "Emboss vertical", "Dilate", "Mosaic effect..."});
    image->addSeparator();
    // A second call for the same menu places this item below the submenus, while its key still
    // begins with "Image/".
    AddCommandItems(image, "Image", {"User defined filters..."});

    QMenu* colors = AddMenu(bar, nullptr, "Colors", tr("Colors"));
    AddCommandItems(AddMenu(bar, colors, "Adjust", tr("Adjust")), "Adjust",
                    {"Brightness, contrast and saturation...", "Gamma correction...", "Highlight, midtone, shadow...",
                     "Red/green/blue..."});
    // The nullptr at the end draws the line between these items and the two colour depth submenus
    // that follow.
    AddCommandItems(colors, "Colors",
                    {"Colorize...", nullptr, "Gray scale", "Optimize colors", "Negative image", "Posterize...",
                     "Solarize...", nullptr, "Open Palette and adapt picture...", "Open palette...",
                     "Save palette...", "Edit palette...", "Count colors used", nullptr});
    actions_["Colors/Colorize..."]->setShortcut(QKeySequence("Shift+Alt+L"));
    actions_["Colors/Posterize..."]->setShortcut(QKeySequence("Shift+Alt+Z"));
    actions_["Colors/Open Palette and adapt picture..."]->setShortcut(QKeySequence("Shift+Alt+O"));
    actions_["Colors/Edit palette..."]->setShortcut(QKeySequence("Shift+Alt+P"));
    AddCommandItems(AddMenu(bar, colors, "Decrease color depth", tr("Decrease color depth")), "Decrease color depth",
                    {"2 colors (1 bit)...", "16 colors (4 bits)...", "256 colors (8 bits)...", nullptr,
                     "X colors (4 Bit/8 bits)..."});
    AddCommandItems(AddMenu(bar, colors, "Increase color depth", tr("Increase color depth")), "Increase color depth",
                    {"16 colors (4 bits)", "256 colors (8 bits)", "16 million colors (24 bits)"});

    QMenu* selection = AddMenu(bar, nullptr, "SelectionMenu", tr("Selection"));
    // The selection commands are free functions that take the frame, so one helper serves them
    // all: it runs the function, then repaints and updates the menu states, because Float, Defloat
    // and Select none depend on the selection.
    auto selectionItem = [this, selection](const char* name, const QString& caption, const char* keys,
                                           void (*command)(ImageFrame&)) {
        connect(AddItem(selection, name, caption, keys), &QAction::triggered, this, [this, command] {
            command(*frame_);
            Repaint();
            UpdateCaption();
            UpdateMenuItems();
        });
    };
    selectionItem("SelectAllItem", tr("Select all"), "Ctrl+A", &SelectAll);
    selectionItem("SelectNoneItem", tr("Select none"), "Ctrl+D", &SelectNoneCommand);
    selectionItem("InvertItem", tr("Invert"), "Shift+Ctrl+I", &InvertSelection);
    selection->addSeparator();
    selectionItem("FloatItem", tr("Float"), "Ctrl+F", &FloatSelection);
    selectionItem("DefloatItem", tr("Defloat"), "Shift+Ctrl+F", &DefloatSelection);
}

// Makes the bar with the file and clipboard buttons and the upright bar with the tools. BuildMenus
// must have run, since the buttons look up their menu items in actions_.
void TDIBMainForm::BuildToolBars() {
    auto* speed = new QToolBar(this);
    speed->setObjectName("SpeedPanel");
    // A button is an action of its own that triggers the menu item, so the command is connected in
    // one place. Its enabled state is not shared with that item, which is why UpdateMenuItems
    // names the buttons separately.
    auto button = [this, speed](const char* name, const QString& hint, QAction* same) {
        auto* b = new QAction(hint, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        connect(b, &QAction::triggered, same, &QAction::trigger);
        speed->addAction(b);
        actions_[name] = b;
        return b;
    };
    button("ToolButton1", tr("New..."), actions_["FileNewItem"]);
    button("ToolButton2", tr("Open..."), actions_["FileOpenItem"]);
    QAction* save = button("SaveSpeedBtn", tr("Save..."), actions_["FileSaveItem"]);
    speed->addSeparator();
    QAction* cut = button("CutSpeedBtn", tr("Cut out"), actions_["CutItem"]);
    QAction* copy = button("CopySpeedBtn", tr("Copy"), actions_["CopyItem"]);
    button("PasteSpeedBtn", tr("Insert"), actions_["AsSelectionItem"]);
    speed->addSeparator();
    button("UndoItSpeedBtn", tr("Undo..."), actions_["UndoItem"]);
    speed->addSeparator();
    // The two ways back show as pictures with their hints: their long texts would push one of
    // them off the bar.
    button("ToolButton8", tr("Back to Halvora; use changes in pdf file"), actions_["UseChangesItem"])
        ->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    button("FileExitdontbtn", tr("Back to Halvora; don't use changes in pdf file"), actions_["DontUseChangesItem"])
        ->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // The icon style is set on these two buttons and not on the bar, because the other buttons are
    // given no icon here and show their text.
    for (const char* name : {"ToolButton8", "FileExitdontbtn"})
        if (auto* b = qobject_cast<QToolButton*>(speed->widgetForAction(actions_[name])))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : {save, cut, copy}) a->setEnabled(false);

    auto* tools = new QToolBar(this);
    tools->setObjectName("SpeedBar1");
    tools->setOrientation(Qt::Vertical);
    BuildToolButtons(tools);
}

// Fills the tool column from kTools. The group is exclusive, so checking one button releases the
// one before it, and toolButtons_ keeps each button under its tool so that code can select a tool
// by checking its button.
void TDIBMainForm::BuildToolButtons(QToolBar* bar) {
    auto* group = new QButtonGroup(bar);
    group->setExclusive(true);
    for (const ToolSpec& t : kTools) {
        auto* b = new QToolButton(bar);
        b->setObjectName(t.name);
        b->setCheckable(true);
        b->setToolTip(tr(t.hint));
        b->setStatusTip(tr(t.hint));
        b->setText(t.caption ? tr(t.caption) : tr(t.hint));
        b->setIcon(QIcon(EditorCursor(t.cursor).pixmap()));
        // The brush family shares one picture: its buttons carry their names beside it, and every
        // button of the column takes the column's width.
        b->setToolButtonStyle(t.caption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(b);
        bar->addWidget(b);
        toolButtons_[t.tool] = b;
        const FrameTool tool = t.tool;
        // A change of tool emits toggled twice, once for the released and once for the checked
        // button; the test passes on the checked one alone. Despite its name, ZoomBtnClick is
        // called here for whichever tool was chosen.
        connect(b, &QToolButton::toggled, this, [this, tool](bool on) {
            if (on) toolOptions_->ZoomBtnClick(tool);
        });
    }
    // Comes after the connections, so that it also reaches the tool options and Zoom is selected
    // as if clicked. The tool options must therefore exist before the tool bars are built.
    toolButtons_[FrameTool::Zoom]->setChecked(true);
}

// Looks up by registered name, for example "FileSaveItem" or "Image/Flip". An unknown name gives
// nullptr, and find() adds no entry to the map, as operator[] would.
QAction* TDIBMainForm::action(std::string_view name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TDIBMainForm::menu(std::string_view name) const {
    const auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

// Accepts a registered name first and otherwise searches the visible texts without their
// accelerator marks. Where a caption occurs twice the earlier menu wins: "Enhance" finds the item
// in "Edge filters", and the other one needs its full key "Special filters/Enhance".
QAction* TDIBMainForm::actionByCaption(const QString& caption) const {
    if (QAction* a = action(caption.toStdString())) return a;
    // Menu order: the first item of that caption.
    std::function<QAction*(const QMenu*)> walk = [&](const QMenu* m) -> QAction* {
        for (QAction* a : m->actions()) {
            // A submenu is searched in its own place in the order, depth first; its own title is
            // never a match, since the result has to be a command.
            if (a->menu()) {
                if (QAction* found = walk(a->menu())) return found;
            } else if (!a->isSeparator() && Plain(a->text()) == caption) {
                return a;
            }
        }
        return nullptr;
    };
    for (QAction* top : menuBar_->actions())
        if (top->menu())
            if (QAction* found = walk(top->menu())) return found;
    return nullptr;
}

// Sets the enabled state of the items from the selection, the undo count, the clipboard, the zoom
// and the colour depth of the picture. It has to be called after whatever changes one of these, as
// the commands in the menus do. Later settings override earlier ones, so the general enabling
// comes first.
void TDIBMainForm::UpdateMenuItems() {
    // Switches the action and the menu of that name, whichever exists. A name that matches neither
    // is passed over silently, so a misspelled key shows up only as an item that does not react.
    auto set = [this](std::string_view name, bool on) {
        if (QAction* a = action(name)) a->setEnabled(on);
        if (QMenu* m = menu(name)) m->menuAction()->setEnabled(on);
    };
    const ImageFrame& f = *frame_;
    // These do not depend on the state of the picture; the ones disabled while the menus and bars
    // were built become usable here.
    for (const char* name : {"ViewMenu", "Image", "Colors", "SelectionMenu", "FileSaveItem", "FileSaveAsItem",
                             "PrintItem", "CutItem", "DeleteItem", "CopyItem", "AsSelectionItem", "AsTransparentItem",
                             "SaveSpeedBtn", "CutSpeedBtn", "CopySpeedBtn"})
        set(name, true);
    set("UndoItem", f.CanUndo > 0);
    set("UndoItSpeedBtn", f.CanUndo > 0);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Looks for the same kinds of content that pasting can read: our BMP type, an image Qt knows,
    // or any format whose name begins with "image/". With plain text on the clipboard, the Insert
    // menu, the paste button and "Empty Clipboard" are all disabled.
    bool picture = data && (data->hasFormat(kBmpMimeType) || data->hasImage());
    if (data && !picture)
        for (const QString& format : data->formats()) picture = picture || format.startsWith("image/");
    for (const char* name : {"InsertMenu", "PasteSpeedBtn", "EmptyClipboardItem"}) set(name, picture);
    set("FloatItem", f.selaktiv && !f.DragingNotFinished);
    set("DefloatItem", f.selaktiv && f.DragingNotFinished);
    set("SelectNoneItem", f.selaktiv);
    set("NoZoomItem", !(f.zoomin == 1 && f.zoomout == 1));
    // Without a picture there is no colour depth to read, so the items below keep the state they
    // had.
    if (f.di.poi == nullptr) return;
    const int32_t bits = DibBitCount(f.di);
    set("Effects", f.selaktiv && !f.DragingNotFinished);
    // These need full colour pixels and are off at 1, 4 and 8 bits. In the Effects menu, "Create
    // push button..." is tied to the depth, while "Add shadows..." depends on the state of the
    // menu alone.
    for (const char* name : {"Deformations", "Effects/Create push button...", "Edge filters", "Soften/Sharpen", "Noise",
                             "Special filters", "Image/User defined filters..."})
        set(name, bits == 24);
    // The palette commands need a picture of 16 or 256 colours; at 24 bits there is no palette to
    // edit, and 1 bit is excluded too.
    for (const char* name : {"Colors/Open palette...", "Colors/Save palette...", "Colors/Edit palette..."})
        set(name, bits == 4 || bits == 8);
    for (const char* name : {"Colors/Open Palette and adapt picture...", "Adjust", "Colors/Colorize...",
                             "Colors/Gray scale", "Colors/Optimize colors", "Colors/Posterize...",
                             "Colors/Solarize..."})
        set(name, bits != 1);
    const char* down[] = {"Decrease color depth/2 colors (1 bit)...", "Decrease color depth/16 colors (4 bits)...",
                          "Decrease color depth/256 colors (8 bits)...",
                          "Decrease color depth/X colors (4 Bit/8 bits)..."};
    const char* up[] = {"Increase color depth/16 colors (4 bits)", "Increase color depth/256 colors (8 bits)",
                        "Increase color depth/16 million colors (24 bits)"};
    // Pairs the names with the flags by position. The list of flags may not be longer than the
    // array of names, three for up and four for down, because nothing checks the index.
    auto items = [&](const char* const* names, std::initializer_list<bool> on) {
        int i = 0;
        for (bool b : on) set(names[i++], b);
    };
    // Offers the depths that differ from the present one in the right direction. A menu without a
    // possible target is disabled as a whole, and its items are then left as they are.
    switch (bits) {
        case 1:
            set("Decrease color depth", false);
            set("Increase color depth", true);
            items(up, {true, true, true});
            break;
        case 4:
            set("Decrease color depth", true);
            // From 16 colours the way down leads to 2 colours alone, and up to 256 colours or 24
            // bits.
            items(down, {true, false, false, false});
            set("Increase color depth", true);
            items(up, {false, true, true});
            break;
        case 8:
            set("Decrease color depth", true);
            // At 256 colours the third item would lead to the same depth and is off, while "X
            // colors" stays on, as it can reduce the number of colours within 8 bits.
            items(down, {true, true, false, true});
            set("Increase color depth", true);
            items(up, {false, false, true});
            break;
        case 24:
            set("Decrease color depth", true);
            items(down, {true, true, true, true});
            set("Increase color depth", false);
            break;
        default: break;
    }
}

}  // namespace halvora
