/*
 * Links the annotation panel to the delayed commit: an edit restarts the commit's timer, and the
 * values are read from the controls when the commit asks for them. Several edits in quick
 * succession are thus copied together, in their latest state. ConnectDelayedCommit installs both
 * halves, and AnnotationPanelValues does the reading.
 */
#include "gui/annotation_panel_commit.h"

#include "edit/tools/delayed_commit.h"
#include "gui/annotation_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace halvora {

namespace {

template <typename W>
W* Control(const TAnnotationForm& panel, std::string_view name) {
    // The result is null when the name is unknown or the control is of another class.
    return qobject_cast<W*>(panel.control(name));
}

}  // namespace

AnnotationWindowValues AnnotationPanelValues(const TAnnotationForm& panel, bool heightchanged) {
    AnnotationWindowValues v;
    if (const auto* memo = Control<QPlainTextEdit>(panel, "KommentarMemo")) v.text = memo->toPlainText().toStdU16String();
    // A current row of -1 means nothing is chosen, and v.choice then keeps its initial state.
    if (const auto* list = Control<QListWidget>(panel, "AnnotListBox"); list && list->currentRow() >= 0) {
        v.choice = list->currentRow();
    }
    if (const auto* name = Control<QLineEdit>(panel, "CaptionEd")) v.caption = name->text().toStdU16String();
    // isVisibleTo asks whether the box would show if the panel did, so the answer holds even while
    // the panel is hidden.
    if (const auto* button = Control<QLineEdit>(panel, "ButtonCaptionEd"); button && button->isVisibleTo(&panel)) {
        v.buttoncaption = button->text().toStdU16String();
    }
    // The box holds whole points, so copying it back unasked could alter a height: 0.3 inch is
    // 21.6 points and shows as 22.
    if (const auto* size = Control<QSpinBox>(panel, "FontSizeEd"); size && heightchanged) v.fieldheight = size->value();
    return v;
}

// The lambdas keep references, so panel and doc must outlive their use by commit. With commit as
// context object, the connections end when it is destroyed.
void ConnectDelayedCommit(TAnnotationForm& panel, DelayedCommit& commit, DocumentState& doc) {
    const auto changed = [&panel, &commit] {
        if (panel.dontchangenow) return;
        commit.lastatvicecommentpage = panel.lastatvicecommentpage;
        commit.Restart();
    };
    QObject::connect(Control<QPlainTextEdit>(panel, "KommentarMemo"), &QPlainTextEdit::textChanged, &commit, changed);
    QObject::connect(Control<QListWidget>(panel, "AnnotListBox"), &QListWidget::currentRowChanged, &commit, changed);
    // The button caption is committed with the rest: typed alone it would wait for another change.
    for (const char* box : {"CaptionEd", "ButtonCaptionEd"}) {
        QObject::connect(Control<QLineEdit>(panel, box), &QLineEdit::textChanged, &commit, changed);
    }
    for (const char* box : {"FontColorBox", "IconBox"}) {
        QObject::connect(Control<QComboBox>(panel, box), &QComboBox::currentIndexChanged, &commit, changed);
    }
    QObject::connect(Control<QSpinBox>(panel, "FontSizeEd"), &QSpinBox::valueChanged, &commit, [&panel, &commit, changed] {
        if (panel.dontchangenow) return;
        // Set before the restart, so that copyValues finds it and includes the height.
        commit.fontsizehasbeenmodified = true;
        changed();
    });
    commit.copyValues = [&panel, &commit, &doc](int32_t page) {
        CopyAnnotationWindowValues(doc, page, AnnotationPanelValues(panel, commit.fontsizehasbeenmodified));
    };
}

}  // namespace halvora
