// The tool selection commands, the shape and fill-mode buttons and the object context commands.
#include "gui/tool_selection.h"

#include "edit/objects/page_rotation.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/transform_writers.h"
#include "edit/text/text_operator_editing.h"
#include "edit/text/text_statistics.h"
#include "gui/gui_services.h"
#include "gui/page_view.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace halvora {

namespace {

// The button's text: its hint up to the explanation in brackets.
QString ShortText(std::string_view hint) {
    // Without a bracket find gives npos and substr keeps the whole hint: "Circle" stays as it is,
    // while "Double line (hold ..." becomes "Double line".
    const size_t bracket = hint.find(" (");
    return FromUtf8View(hint.substr(0, bracket));
}

constexpr std::string_view kReflowAction = "FreeTextEditOneObject";
constexpr std::string_view kRecognizeAction = "RecognizeDXFAction";

}  // namespace

// Installs the standard Qt dialogs as the answers of the context commands; both can be replaced
// afterwards. An empty result means cancelled, which keeps it apart from an empty text or an angle
// of 0.
ToolSelection::ToolSelection(DocumentState& doc, PageView& view, QWidget* window)
    : QObject(window), doc_(doc), view_(view), window_(window) {
    changeTextDialog = [this](const std::u16string& text) -> std::optional<std::u16string> {
        bool ok = false;
        const QString changed = QInputDialog::getMultiLineText(window_, tr("Change text"), tr("Text:"),
                                                               ToQString(text), &ok);
        if (!ok) return std::nullopt;
        return changed.toStdU16String();
    };
    rotationDialog = [this]() -> std::optional<double> {
        bool ok = false;
        const double angle = QInputDialog::getDouble(window_, tr("Rotate"), tr("Angle (degrees):"), 90, -360, 360, 2, &ok);
        if (!ok) return std::nullopt;
        return angle;
    };
}

// Has to run before Connect and the selection commands, which look the actions up in tools_ and
// rely on finding them. Each action is entered twice: in the caller's map for the window and in
// tools_ for this class.
void ToolSelection::CreateActions(std::map<std::string, QAction*, std::less<>>& actions) {
    group_ = new QActionGroup(this);
    group_->setExclusive(true);
    auto make = [&](std::string_view name, std::string_view caption, std::string_view shortcut) {
        auto* a = new QAction(FromUtf8View(caption), window_);
        a->setObjectName(FromUtf8View(name));
        if (!shortcut.empty()) a->setShortcut(QKeySequence(FromUtf8View(shortcut)));
        a->setCheckable(true);
        // An action added to the window reacts to its shortcut even when it sits in no menu.
        window_->addAction(a);
        actions[std::string(name)] = a;
        tools_[std::string(name)] = a;
        return a;
    };
    for (const ToolSpec& spec : ToolCatalogue()) {
        QAction* a = make(spec.name, spec.caption, spec.shortcut);
        a->setEnabled((spec.traits & kUnavailable) == 0);
        // The group is exclusive, so checking one member unchecks the previous one. Actions left
        // out of it keep their check mark until code changes it.
        if ((spec.traits & kUngrouped) == 0) group_->addAction(a);
    }
    // Ctrl+Alt+F is "First page"; the reflow switch has no shortcut of its own.
    make(kReflowAction, "Try to reflow old text", "");
    // Picks the picture-recognition tool: a click on a picture hands it to the vectoriser.
    QAction* recognize = make(kRecognizeAction, "Recognize lines in a picture and save as DXF file", "");
    group_->addAction(recognize);
    // setChecked does not emit triggered, so Choose does not run here. The family is therefore
    // raised by hand, and the borders come last because they depend on both the family and the
    // check mark.
    tools_.at("Zeiger1Btn")->setChecked(true);
    RaiseFamily(ToolFamily::Pointer);
    ShowFormBorders();
}

void ToolSelection::Connect(QWidget* leftPanel) {
    for (const ToolSpec& spec : ToolCatalogue()) {
        // Only triggered is connected, so the setChecked calls inside the commands do not start a
        // command again. The captured name points into the static tool table and stays valid.
        connect(tools_.at(std::string(spec.name)), &QAction::triggered, this,
                [this, name = spec.name] { Choose(name); });
    }
    connect(action(kRecognizeAction), &QAction::triggered, this, [this] { RecognizeDXFActionExecute(); });

    auto* grid = new QGridLayout();
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    int cell = 0;
    auto place = [&](QToolButton* b) {
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Two columns, filled row by row: cell 5 lands in row 2, column 1.
        grid->addWidget(b, cell / 2, cell % 2);
        ++cell;
    };
    for (const ShapeButtonSpec& spec : ShapeButtons()) {
        auto* b = new QToolButton(leftPanel);
        b->setObjectName(FromUtf8View(spec.name));
        b->setText(ShortText(spec.hint));
        b->setToolTip(FromUtf8View(spec.hint));
        place(b);
        shapes_[std::string(spec.name)] = b;
        connect(b, &QToolButton::clicked, this, [this, name = spec.name] { ShapeButtonClick(name); });
    }
    // Rounds up to an even cell so that the fill buttons start a new row: 15 would become 16,
    // while the present 14 shape buttons leave it at 14.
    cell += cell % 2;
    const std::pair<const char*, const char*> fills[] = {
        {"BorderCheck", "Only border"}, {"FilledCheck", "Filled"}, {"FilledBorderCheck", "Filled with border"}};
    for (int32_t mode = 0; mode < 3; ++mode) {
        auto* b = new QToolButton(leftPanel);
        b->setObjectName(fills[mode].first);
        b->setText(tr(fills[mode].second));
        b->setToolTip(b->text());
        place(b);
        fills_[static_cast<size_t>(mode)] = b;
        connect(b, &QToolButton::clicked, this, [this, mode] { FillModeClick(mode); });
    }
    // Matches the initial fillmode of 0, so button and state agree before the first click.
    fills_[0]->setChecked(true);
    pasteInBack_ = new QToolButton(leftPanel);
    pasteInBack_->setObjectName("PasteinBackCheck");
    pasteInBack_->setText(tr("In back"));
    pasteInBack_->setToolTip(tr("Insert in back of all other objects"));
    place(pasteInBack_);
    connect(pasteInBack_, &QToolButton::clicked, this, [this] { PasteinBackCheckClick(); });
    if (auto* box = qobject_cast<QBoxLayout*>(leftPanel->layout())) {
        // Inserts before the last item of the panel's layout. In an empty layout the index is -1,
        // which Qt takes as the end.
        box->insertLayout(box->count() - 1, grid);
    } else {
        leftPanel->setLayout(grid);
    }
}

QAction* ToolSelection::action(std::string_view name) const {
    // The map's transparent comparison finds a string_view without building a std::string.
    const auto it = tools_.find(name);
    return it == tools_.end() ? nullptr : it->second;
}

QToolButton* ToolSelection::shapeButton(std::string_view name) const {
    const auto it = shapes_.find(name);
    return it == shapes_.end() ? nullptr : it->second;
}

QToolButton* ToolSelection::fillButton(int32_t mode) const {
    return mode >= 0 && mode < 3 ? fills_[static_cast<size_t>(mode)] : nullptr;
}

// Lowers all flags before raising one, which keeps at most one family raised; None leaves them all
// down. ZeigerBtnchecked follows the Pointer family as a whole, so it is also true for
// "Selection1".
void ToolSelection::RaiseFamily(ToolFamily f) {
    state_.families.fill(false);
    if (f != ToolFamily::None) state_.families[static_cast<size_t>(f)] = true;
    doc_.program.ZeigerBtnchecked = f == ToolFamily::Pointer;
}

void ToolSelection::Repaint() { view_.PaintBox1Paint(); }

void ToolSelection::ShowFormBorders() {
    // Annotations show their borders while the pointer or a form-field tool is chosen.
    static constexpr const char* kFieldTools[] = {"AnnotationsFormsAddformfield1", "AnnotationsFormsAddcheckbox1",
                                                  "AddPushButton", "AddRadioButton", "AnnotationsFormsAddlistbox1",
                                                  "AnnotationsFormsAddcombobox1"};
    // The family alone is not enough, since "Selection1" is in the Pointer family too. Check marks
    // and family must be up to date before this is called.
    bool active = state_.raised(ToolFamily::Pointer) && action("Zeiger1Btn")->isChecked();
    if (state_.raised(ToolFamily::Comment)) {
        for (const char* name : kFieldTools) active = active || action(name)->isChecked();
    }
    // Without a change the page pictures are kept. Callers compare formtoolactive before and after
    // the call to learn whether a repaint is due.
    if (doc_.viewoptions.formtoolactive == active) return;
    doc_.viewoptions.formtoolactive = active;
    view_.DelAllPageBits();
}

// Leaves a state with no family raised; the caller must then check its action and call
// RaiseFamily. The check marks of the tool actions are not touched here. With a null picked,
// onToolShown is not called.
void ToolSelection::UnCheckAllTools(QAction* picked) {
    view_.marking.texteditmarking = false;
    view_.marking.textmarking = false;
    view_.marking.markingpage = 0;
    for (auto& [name, button] : shapes_) button->setChecked(false);
    state_.families.fill(false);
    doc_.program.ZeigerBtnchecked = false;
    state_.measuring = false;
    if (onToolsUnchecked) onToolsUnchecked();
    if (onToolShown && picked) onToolShown(picked);
}

// Runs a tool's selection from its table row. An unknown name changes nothing. The order matters:
// traits that set something come after UnCheckAllTools, which would reset it, and the borders are
// worked out after the check mark and family are set.
void ToolSelection::Choose(std::string_view name) {
    const ToolSpec* spec = FindTool(name);
    QAction* picked = action(name);
    if (!spec || !picked) return;
    const uint32_t traits = spec->traits;
    if (traits & kStamp) {
        // "Date stamp" and "Date and time stamp" exclude each other although only one is grouped.
        if (name == "DateStampAction") action("DateTimeStamp")->setChecked(false);
        if (name == "DateTimeStamp") action("DateStampAction")->setChecked(false);
    }
    if (traits & kClearsFirst) DeHighlightAll(doc_);
    if (traits & kEndVisiblePart) view_.indrawonlyvisible = false;
    UnCheckAllTools(picked);
    if (traits & kRemoveRotation) RemovePageRotationExecute(doc_);
    if (traits & kTextCheck) ScanForTextObjects(doc_);
    if (traits & (kResetAddPic | kDimension)) state_.addpicmode = 0;
    if (traits & kResetTimeStamp) state_.lasttimestampisok = false;
    if (traits & kResetDragText) state_.dragingtext = false;
    if (traits & kResetDragGraphic) state_.dragingGraphic = false;
    if (traits & kReflowOn) action(kReflowAction)->setChecked(true);
    if (traits & kReflowOff) action(kReflowAction)->setChecked(false);
    if (traits & (kMeasure | kDimension)) {
        // UnCheckAllTools has just lowered this flag, so raising it any earlier would be lost.
        state_.measuring = true;
        view_.setCursor(Qt::CrossCursor);
    }
    // A click on an ungrouped action that was already checked has toggled it off; this checks it
    // again. For a grouped one it also unchecks the previous tool.
    picked->setChecked(true);
    RaiseFamily(spec->family);
    // The borders are part of the page pictures: when they come or go the pages are drawn anew.
    const bool bordersbefore = doc_.viewoptions.formtoolactive;
    ShowFormBorders();
    const bool borders = doc_.viewoptions.formtoolactive != bordersbefore;
    if (spec->family == ToolFamily::Pointer || spec->family == ToolFamily::None) {
        Repaint();
    } else if (DeHighlightAll(doc_) || borders) {
        Repaint();
    }
}

// This action has no row in the tool table, so Choose would return without effect. The same steps
// are done here by hand: reset, check, raise the family, then compare the borders.
void ToolSelection::RecognizeDXFActionExecute() {
    QAction* recognize = action(kRecognizeAction);
    UnCheckAllTools(recognize);
    recognize->setChecked(true);
    RaiseFamily(ToolFamily::Picture);
    const bool bordersbefore = doc_.viewoptions.formtoolactive;
    ShowFormBorders();
    const bool borders = doc_.viewoptions.formtoolactive != bordersbefore;
    if (DeHighlightAll(doc_) || borders) Repaint();
}

void ToolSelection::ShapeButtonClick(std::string_view name) {
    QToolButton* own = shapeButton(name);
    QAction* vektor = action("AddVektorBtn");
    if (!own || !vektor) return;
    // This lowers every shape button, including the one just clicked, so own is checked again
    // further down. The shape is drawn with the "AddVektorBtn" tool, which becomes the checked
    // action.
    UnCheckAllTools(vektor);
    vektor->setChecked(true);
    state_.addpicmode = 0;
    RaiseFamily(ToolFamily::Graphics);
    own->setChecked(true);
    const bool bordersbefore = doc_.viewoptions.formtoolactive;
    ShowFormBorders();
    if (doc_.viewoptions.formtoolactive != bordersbefore) Repaint();
}

void ToolSelection::FillModeClick(int32_t mode) {
    if (mode < 0 || mode > 2) return;
    for (size_t i = 0; i < fills_.size(); ++i) {
        // Makes the three buttons act as a radio group. A click on the checked button has toggled
        // it off, and this sets it back. Before Connect the pointers are null and only the state
        // changes.
        if (fills_[i]) fills_[i]->setChecked(static_cast<int32_t>(i) == mode);
    }
    state_.fillmode = mode;
}

void ToolSelection::PasteinBackCheckClick() {
    state_.pasteinback = !state_.pasteinback;
    // The state decides and the button follows it, so both agree whether the call came from a
    // click or from code.
    if (pasteInBack_) pasteInBack_->setChecked(state_.pasteinback);
}

// Gives the index into texte, or -1 when there is no such object. The bounds are checked at each
// command because texte may have changed since the menu opened: with 5 entries, 0 to 4 pass.
int32_t ToolSelection::PopupObject() const {
    const int32_t n = state_.popupobjnr;
    return n >= 0 && static_cast<uint32_t>(n) < doc_.texte.count ? n : -1;
}

// Common path of the three text commands, which differ only in the two flags. It edits the stream
// range of the popup object on the current page and redraws only when something was written.
void ToolSelection::EditTextCommand(bool delit, bool zusammen) {
    const int32_t n = PopupObject();
    if (n < 0) return;
    const ttext& t = doc_.texte[static_cast<size_t>(n)];
    const int32_t page = CurrentPageNumber(doc_);
    if (page < 1 || static_cast<uint32_t>(page) > doc_.pages.count) return;
    // Page numbers start at 1 and the array at 0, so page 1 is pages[0].
    const auto content = PageContent(doc_.pages[static_cast<size_t>(page - 1)]);
    TextEditArgs args;
    args.gfrom = t.streampos;
    // The end is capped at the last byte of the content: with 100 bytes, a streamend of 120
    // becomes 99.
    args.gtoo = std::min(t.streamend, static_cast<int32_t>(content.size()) - 1);
    args.fontnr = args.fontnr2 = t.fontnr;
    args.delit = delit;
    args.zusammen = zusammen;
    args.interpretnew = true;
    TextDialogs dialogs;
    dialogs.changetext = changeTextDialog;
    if (EditTextFromTo(doc_, args, dialogs).written) {
        view_.DelAllPageBits();
        Repaint();
    }
}

void ToolSelection::ChangeTextClick() { EditTextCommand(false, true); }
void ToolSelection::Change2TextClick() { EditTextCommand(false, false); }
void ToolSelection::DelTextClick() { EditTextCommand(true, false); }

void ToolSelection::DelPicClick() {
    const int32_t n = PopupObject();
    if (n < 0) return;
    ttext& t = doc_.texte[static_cast<size_t>(n)];
    t.highlighted = false;
    // The positions are copied first, so the deletion does not depend on an entry of texte that
    // may change under it.
    const int32_t from = t.streampos, too = t.streamend;
    if (DelPicFromPageSrc(doc_, from, too)) {
        view_.DelAllPageBits();
        Repaint();
    }
}

void ToolSelection::RotPicClick() {
    const int32_t n = PopupObject();
    if (n < 0) return;
    ttext& t = doc_.texte[static_cast<size_t>(n)];
    DragFields f;
    // Numbered from 1 here, so the object at index 0 is passed as 1.
    f.dragdibnr = n + 1;
    f.dragpicstartpos = t.streampos;
    // The end lies two past streamend: 40 is passed as 42.
    f.dragpicendpos = t.streamend + 2;
    t.highlighted = false;
    // A dialog function that is not set counts as cancelled. An angle of 0 is an answer and is
    // carried out.
    const std::optional<double> angle = rotationDialog ? rotationDialog() : std::nullopt;
    if (!angle) return;
    if (SetPictureRotation(doc_, f, static_cast<float>(*angle), true, false, 0, 0)) {
        view_.DelAllPageBits();
        Repaint();
    }
}

}  // namespace halvora
