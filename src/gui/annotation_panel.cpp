// The annotation panel's visibility table and its update after an annotation change.
#include "gui/annotation_panel.h"

#include "annotations/comment_links.h"
#include "edit/objects/selection.h"
#include "gui/small_controls.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <cmath>

namespace halvora {

namespace {

using namespace std::string_view_literals;

// ShowControlsFor looks each of these names up in the panel and uses the result unchecked, so a
// name added here also needs an add() in the constructor and a rule in Visible. OpenUpCheck and
// DelComBtn are absent, so their visibility is not touched from this table.
constexpr std::array kControls = {
    "DontFillBtn"sv,  "LineWidEd"sv,      "CommentIntColorBox"sv, "FontColorBox"sv,   "KommentarMemo"sv,
    "AnnotListBox"sv, "ComFontBtn"sv,     "FontSizeEd"sv,         "FontSizeLabel"sv,  "CaptionEd"sv,
    "Label15"sv,      "EditListBtn"sv,    "ButtonCaptionEd"sv,    "MultilineCheck"sv, "AlignBox"sv,
    "IconBox"sv,      "Label14"sv,        "DuplicateBtn"sv,       "Label17"sv,        "FollowLink"sv,
    "CommentColorBox"sv,
};

bool OneOf(int32_t k, std::initializer_list<int32_t> kinds) {
    for (const int32_t x : kinds)
        if (k == x) return true;
    return false;
}

// Kinds: 1 note, 2 free text, 3 stamp, 7 widget, 8 link, 9 line, 10 square, 11 circle,
// 12 polygon, 13 polyline, 16 ink.
bool Visible(std::string_view c, int32_t k, int32_t b, bool ch) {
    // Button kinds 3 and 4 count both as button and as radio. Kind 2, for example, is a button but
    // no radio: it loses the memo and the font button, keeps the caption box and gains
    // ButtonCaptionEd.
    const bool button = b >= 1 && b <= 4;
    const bool radio = b == 3 || b == 4;
    if (c == "DontFillBtn") return OneOf(k, {2, 7, 10, 11, 12});
    if (c == "LineWidEd") return OneOf(k, {7, 9, 10, 11, 12, 13, 16});
    if (c == "CommentIntColorBox") return OneOf(k, {7, 10, 11, 12});
    if (c == "FontColorBox" || c == "FontSizeEd" || c == "FontSizeLabel") return k == 7;
    // A choice field gets AnnotListBox in place of the memo, so the two are not shown together.
    if (c == "KommentarMemo") return k != 8 && !button && !ch;
    if (c == "AnnotListBox") return ch;
    if (c == "ComFontBtn" || c == "MultilineCheck" || c == "AlignBox") return k == 7 && !button && !ch;
    if (c == "CaptionEd" || c == "Label15") return k < 8 && !radio;
    if (c == "EditListBtn") return k == 7 && ch;
    if (c == "ButtonCaptionEd") return k == 7 && b == 2;
    if (c == "IconBox" || c == "Label14") return k == 1 || k == 3;
    // The button kind alone decides here; the annotation kind is not asked.
    if (c == "DuplicateBtn") return radio;
    if (c == "Label17" || c == "FollowLink") return k == 8;
    // Link (8) is left out, as are 14, 15 and anything above 16.
    if (c == "CommentColorBox") return k < 8 || OneOf(k, {9, 10, 11, 12, 13, 16});
    return false;
}

}  // namespace

std::span<const std::string_view> AnnotationPanelControls() { return kControls; }

// Gives the same answers ShowControlsFor acts on, without needing a panel. A name outside the
// table yields false.
bool AnnotationControlVisible(std::string_view control, int32_t k, int32_t b, bool ch) {
    return Visible(control, k, b, ch);
}

// Builds the controls in a single column, in the order of the add calls. They are children of the
// dialog, which deletes them; controls_ holds plain pointers for lookup by name.
TAnnotationForm::TAnnotationForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName("AnnotationForm");
    setWindowTitle(tr("Annotation"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // The object name and the map key are the same string. emplace keeps the first entry, so a
    // name used twice would leave the second widget out of the lookup.
    auto add = [&](const char* name, QWidget* w) {
        w->setObjectName(name);
        controls_.emplace(name, w);
        grid->addWidget(w, row++, 0);
    };
    add("KommentarMemo", new QPlainTextEdit(this));
    add("AnnotListBox", new QListWidget(this));
    add("Label15", new QLabel(tr("Caption:"), this));
    add("CaptionEd", new QLineEdit(this));
    add("ButtonCaptionEd", new QLineEdit(this));
    add("ComFontBtn", new QPushButton(tr("Font..."), this));
    add("FontSizeLabel", new QLabel(tr("Height/Font size:"), this));
    add("FontSizeEd", new QSpinBox(this));
    add("FontColorBox", new TVarenColorComboBox(this));
    add("CommentColorBox", new TVarenColorComboBox(this));
    add("CommentIntColorBox", new TVarenColorComboBox(this));
    add("DontFillBtn", new QPushButton(tr("Don't fill"), this));
    add("LineWidEd", new QSpinBox(this));
    add("MultilineCheck", new QCheckBox(tr("Multi line field"), this));
    add("AlignBox", new QComboBox(this));
    add("EditListBtn", new QPushButton(tr("Edit list..."), this));
    add("Label14", new QLabel(tr("Comment icon/stamp"), this));
    add("IconBox", new QComboBox(this));
    add("DuplicateBtn", new QPushButton(tr("Duplicate selected fields"), this));
    add("Label17", new QLabel(tr("Link"), this));
    add("FollowLink", new QPushButton(tr("Following this link"), this));
    add("OpenUpCheck", new QCheckBox(tr("Pop up the comment when opening the pdf file"), this));
    add("DelComBtn", new QPushButton(tr("Delete"), this));
    // The static casts rely on the classes passed to add above, and at() throws if a name was not
    // added. The item order is data: the index of AlignBox is the record's quadding, 0 to 2.
    auto* align = static_cast<QComboBox*>(controls_.at("AlignBox"));
    align->addItems({tr("Left align"), tr("Center"), tr("Right align")});
    auto* icons = static_cast<QComboBox*>(controls_.at("IconBox"));
    // The index in this list is what a record stores as its name, so the order must stay: 0 to 6
    // are icons, 7 to 20 stamps. A new entry also needs the limit of 20 in
    // AnnotationPanelEdits::Load raised.
    for (const char* item : {"Icon: comment", "Icon: insert", "Icon: note", "Icon: paragraph", "Icon: new paragraph",
                             "Icon: key", "Icon: help", "Stamp: approved", "Stamp: as is", "Stamp: confidential",
                             "Stamp: departmental", "Stamp: draft", "Stamp: experimental", "Stamp: expired",
                             "Stamp: final", "Stamp: for comment", "Stamp: for public release", "Stamp: not approved",
                             "Stamp: not for public release", "Stamp: sold", "Stamp: top secret"})
        icons->addItem(tr(item));
    // A spin box stops at 99 by default and cuts larger values silently. The height is shown in
    // points, so a field two inches high needs 144.
    static_cast<QSpinBox*>(controls_.at("FontSizeEd"))->setRange(0, 2000);
    static_cast<QSpinBox*>(controls_.at("LineWidEd"))->setRange(0, 100);
    controls_.at("KommentarMemo")->setToolTip(tr("Filled"));
    controls_.at("CommentColorBox")->setToolTip(tr("Line color"));
    controls_.at("CommentIntColorBox")->setToolTip(tr("Background color"));
    controls_.at("FontColorBox")->setToolTip(tr("Font color"));
    controls_.at("LineWidEd")->setToolTip(tr("Line width"));
}

// The map's transparent comparison allows the lookup without building a string. An unknown name
// gives null.
QWidget* TAnnotationForm::control(std::string_view name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

void TAnnotationForm::ShowControlsFor(int32_t k, int32_t b, bool ch) {
    // The memo and the font button first: the memo takes the focus before the others change.
    for (const std::string_view name : {"KommentarMemo"sv, "ComFontBtn"sv})
        control(name)->setVisible(Visible(name, k, b, ch));
    QWidget* memo = control("KommentarMemo");
    // isVisible is false while the panel itself is hidden, so the memo gets the focus only if the
    // caller has already shown the panel, as commentchanged does.
    if (memo->isVisible() && memo->isEnabled()) memo->setFocus();
    for (const std::string_view name : kControls) {
        if (name == "KommentarMemo" || name == "ComFontBtn") continue;
        control(name)->setVisible(Visible(name, k, b, ch));
    }
}

// Page and annotation numbers are 1-based, and 0 means none. The function resolves both before
// touching the panel, and a number out of range takes the same path as no annotation: the panel is
// hidden.
void commentchanged(DocumentState& doc, TAnnotationForm& panel, const QRect& mainGeometry) {
    const double pageed = doc.view.pageed;
    // llround has no defined result for NaN or values too large for its type, so those become 0,
    // which fails the page test. A page box of 2.6 gives page 3, which is pages[2].
    const int64_t p = std::isfinite(pageed) && std::fabs(pageed) < 1e9 ? std::llround(pageed) : 0;
    TPageRec* page = nullptr;
    int32_t c = 0;
    if (p >= 1 && p <= static_cast<int64_t>(doc.pages.count)) {
        page = &doc.pages[static_cast<size_t>(p - 1)];
        c = page->acomment;
    }
    if (page && c >= 1 && static_cast<uint32_t>(c) <= page->comments.count) {
        // The two flags cover the time in which the panel changes: the change handlers return
        // early on dontchangenow. Both are set to false at the end, whatever they held before, and
        // on the hiding path too.
        doc.undo.nosaveundo = true;
        panel.dontchangenow = true;
        const TComment& com = page->comments[static_cast<size_t>(c - 1)];
        // The panel's handlers find their record through this page number, not through the page
        // box, so it must be set before they run.
        panel.lastatvicecommentpage = static_cast<int32_t>(p);
        DeHighlightCommentsOtherThanThisPage(doc, static_cast<int32_t>(p));
        if (!panel.placed) {
            panel.placed = true;
            // The size is settled first because the height enters the position. With a main window
            // at top 100, 800 high, and a panel 300 high, the top edge lands at 100 + 800 - 300 -
            // 20 = 580.
            panel.adjustSize();
            panel.move(mainGeometry.left() + 20, mainGeometry.top() + mainGeometry.height() - panel.height() - 20);
        }
        panel.show();
        const int32_t b = GetBtnType(page->comments, static_cast<uint32_t>(c - 1));
        panel.ShowControlsFor(com.kind, b, com.texts->formtype == u"/Ch");
        panel.dontchangenow = false;
        doc.undo.nosaveundo = false;
    } else {
        panel.hide();
        panel.dontchangenow = false;
        doc.undo.nosaveundo = false;
    }
    // Showing a selection changes nothing: the commands that change a record mark the document.
    PruefeObObjekteAusgewaehlt(doc);
}

}  // namespace halvora
