// The Annotations and forms menu's field and markup commands.
#include "gui/annotation_commands.h"

#include "annotations/csv_form_fill.h"
#include "annotations/field_layout.h"
#include "annotations/form_calculation.h"
#include "annotations/markup_records.h"
#include "gui/annotation_panel.h"
#include "gui/length_dialogs.h"
#include "gui/length_pair_dialogs.h"
#include "gui/main_form.h"
#include "gui/word_list_dialogs.h"
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "model/modified_state.h"
#include "render/keyword_highlights.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>

#include <cmath>

namespace halvora {

namespace {

// Fills the menu with commands on the annotations of the open document and carries them out. Each
// entry is made by Add, which gives the action an object name; action() finds it again by that
// name, also to read the checked options. Commands on selected fields use PanelPage, the page the
// annotation panel refers to, while those on the current annotation use CurrentPage, where 0 means
// no valid page. Most edits report whether they changed something and pass that to Changed, which
// redraws the view, marks the document as modified and updates the panel. The ask callbacks, when
// set, take the place of the dialogs.
uint32_t WindowsColour(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

}  // namespace

// The main form is the QObject parent and so owns this object, which keeps form_ and the captured
// document reference valid while the actions can fire.
AnnotationCommands::AnnotationCommands(TMainForm& form) : QObject(&form), form_(form) {
    setObjectName("AnnotationCommands");
    QMenu* menu = form.menuAnchor("Annotations/&Forms");
    if (!menu) {
        menu = form.menuBar()->addMenu(tr("Annotations/&Forms"));
    }
    menu->addSeparator();
    DocumentState& doc = form.doc();
    // Options the page view's tools read from their checked state.
    Add(menu, "AnnotationsFormsClickchangesorderofthefields1", tr("Click on field changes order of the fields"), [] {}, true);
    Add(menu, "FixFormFieldPosition", tr("Fix form field position"), [] {}, true);
    // A checkable action has already switched its state when triggered is emitted, so isChecked
    // gives the new setting.
    Add(menu, "AlwaysShowBorderCheck", tr("Always show border around form fields"), [this, &doc] {
        doc.viewoptions.AlwaysShowBorderCheck = action("AlwaysShowBorderCheck")->isChecked();
        form_.RefreshActiveView();
    }, true);
    Add(menu, "AnnotationsFormsAlignallselectedfieldstotheleft1", tr("Align all selected fields to the left"),
        [this, &doc] { Changed(AlignSelected(doc, PanelPage(), AlignEdge::Left)); });
    Add(menu, "AnnotationsFormsAlignallselectedfieldstothetop1", tr("Align all selected fields to the top"),
        [this, &doc] { Changed(AlignSelected(doc, PanelPage(), AlignEdge::Top)); });
    Add(menu, "AnnotationsFormsMakeheightofallselectedfieldsthesame1", tr("Make height of all selected fields the same"),
        [this, &doc] { Changed(MakeSameHeight(doc, PanelPage())); });
    Add(menu, "AnnotationsFormsMakespacebetweenallselectedfieldsthesame1",
        tr("Make space between all selected fields the same"), [this, &doc] { Changed(MakeEqualSpacing(doc, PanelPage())); });
    Add(menu, "AnnotationsFormsSelectallfields1", tr("Select all fields"), [this, &doc] {
        const int32_t page = CurrentPage();
        if (page < 1) return;
        TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
        // Has to come before the loop, which reads the page's comments list.
        EnsurePageAnnotations(doc, p);
        for (TComment& c : p.comments) c.selected = true;
        // acomment counts from 1, so this makes the first annotation the current one; on a page
        // without any it is left alone.
        if (p.comments.count > 0) p.acomment = 1;
        form_.RefreshActiveView();
        form_.commentchanged();
    });
    Add(menu, "FormFieldPositionExecute", tr("Position..."), [this, &doc] {
        const int32_t page = CurrentPage();
        if (page < 1) return;
        TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
        // acomment is 1-based: with three annotations 1 to 3 are accepted, and 0 or 4 ends the
        // command before the index is used.
        if (p.acomment < 1 || static_cast<uint32_t>(p.acomment) > p.comments.count) return;
        const TComment& c = p.comments[static_cast<size_t>(p.acomment - 1)];
        // Stays empty when the question is cancelled, and then nothing is moved.
        std::optional<std::pair<double, double>> at;
        if (askPosition) {
            at = askPosition(c.x1, c.y1);
        } else if (const auto v = AskPosition(&form_, PositionValues{c.x1, c.y1, 100})) {
            at = std::pair{v->x, v->y};
        }
        if (at) Changed(PositionCurrentAnnotation(doc, page, static_cast<float>(at->first), static_cast<float>(at->second)));
    });
    // Makes one copy at once with the spacing stored by the duplicate dialog; the next command
    // asks for the number and spacing first.
    Add(menu, "AnnotationsFormsDuplicateselectedfields1", tr("Duplicate selected fields"), [this] {
        const DuplicateFieldsValues v = TDuplicateForm::Stored();
        Duplicate(1, v.xspace, v.yspace);
    });
    Add(menu, "CreateMultipleDupsAction", tr("Create multiple duplicates..."), [this] {
        if (const auto v = AskDuplicateFields(&form_)) Duplicate(v->copies, v->xspace, v->yspace);
    });
    Add(menu, "AnnotationsFormsRotateselectedfields90totheleft1", tr("Rotate content of selected fields 90\u00B0 to the left"),
        [this, &doc] { Changed(RotateSelected(doc, PanelPage(), true)); });
    Add(menu, "AnnotationsFormsRotatefields90totheright1", tr("Rotate content of fields 90\u00B0 to the right"),
        [this, &doc] { Changed(RotateSelected(doc, PanelPage(), false)); });
    Add(menu, "BringFormFieldToTheBack", tr("Bring to the back"), [this, &doc] {
        // The document is marked as modified only if the order really changed, but the view is
        // redrawn in both cases.
        if (BringCurrentToBack(doc, CurrentPage())) {
            SetStateToModified(doc);
            form_.commentchanged();
        }
        form_.RefreshActiveView();
    });
    Add(menu, "BringFormFieldToTheTop", tr("Bring to the top"), [this, &doc] { Changed(BringCurrentToTop(doc, CurrentPage())); });
    Add(menu, "Action9", tr("Remove all annotions and form fields"), [this, &doc] {
        RemoveAllAnnotations(doc);
        // The panel follows: with no annotation left it hides.
        form_.commentchanged();
        SetStateToModified(doc);
        form_.RefreshActiveView();
    });
    menu->addSeparator();
    Add(menu, "EditHighlightkeywords2", tr("Highlight keywords..."), [this] { HighlightKeywordsExecute(); });
    Add(menu, "EditDeleteallhighlightannotations1", tr("Delete all new highlight annotations"), [this, &doc] {
        if (DeleteNewHighlights(doc) > 0) {
            SetStateToModified(doc);
            form_.commentchanged();
        }
        form_.RefreshActiveView();
    });
    Add(menu, "OptionsAddauthornametocommentfields1", tr("Add author name to comment fields"), [] {}, true);
    menu->addSeparator();
    QAction* calc = Add(menu, "CalcFormCheck", tr("Calculate form fields"), [&doc] { CalcFormCheckExecute(doc); }, true);
    // setChecked does not emit triggered, so taking over the document's setting here does not run
    // the calculation command.
    calc->setChecked(doc.form.CalcFormCheck);
    Add(menu, "RecreateAppearance", tr("Recreate appearance..."), [this, &doc] {
        RecreateAppearanceExecute(doc);
        form_.RefreshActiveView();
    });
    Add(menu, "SearchandReplaceinFormFields", tr("Search and Replace in form fields and comments..."), [this, &doc] {
        // Is filled only when both questions were answered; cancelling either one ends the command
        // without a change.
        std::optional<std::pair<QString, QString>> pair;
        if (askReplace) {
            pair = askReplace();
        } else {
            bool ok = false;
            const QString search = QInputDialog::getText(&form_, tr("Search and Replace"), tr("Search:"), QLineEdit::Normal, {}, &ok);
            if (!ok) return;
            const QString replacement = QInputDialog::getText(&form_, tr("Search and Replace"), tr("Replace with:"), QLineEdit::Normal, {}, &ok);
            if (ok) pair = std::pair{search, replacement};
        }
        // An empty search text ends the command, whereas an empty replacement is passed on.
        if (!pair || pair->first.isEmpty()) return;
        if (SearchandReplaceinFormFields(doc, pair->first.toStdU16String(), pair->second.toStdU16String()) > 0) {
            SetStateToModified(doc);
            form_.RefreshActiveView();
        }
    });
    Add(menu, "ImportCSVAction", tr("Import CSV file and fill out form..."), [this] { ImportCSVExecute(); });
}

// Creates an action owned by the menu and appends it, so the order of the calls is the order of
// the entries. The name must be unique, because action() looks the entry up by it. The checked
// state that triggered delivers is dropped; work that needs it has to ask the action.
QAction* AnnotationCommands::Add(QMenu* menu, const char* name, const QString& caption, std::function<void()> work,
                                 bool checkable) {
    auto* a = new QAction(caption, menu);
    a->setObjectName(name);
    a->setCheckable(checkable);
    menu->addAction(a);
    connect(a, &QAction::triggered, this, [work = std::move(work)] { work(); });
    return a;
}

// Searches the menu if the form knows it under this anchor, otherwise the whole form, so that
// actions in a menu added by the constructor are found too. The result is null for an unknown
// name.
QAction* AnnotationCommands::action(const char* name) const {
    QMenu* menu = form_.menuAnchor("Annotations/&Forms");
    return menu ? menu->findChild<QAction*>(name) : form_.findChild<QAction*>(name);
}

// May differ from CurrentPage; it is passed on without a range check here.
int32_t AnnotationCommands::PanelPage() const { return form_.annotationPanel().lastatvicecommentpage; }

// Turns the view's page number, a double, into a 1-based page or 0. In a document of 12 pages,
// 12.4 gives 12, while 12.6 rounds to 13 and gives 0. Callers subtract 1 for the index, so they
// have to rule out 0 first.
int32_t AnnotationCommands::CurrentPage() const {
    const double pageed = form_.doc().view.pageed;
    // NaN, infinity and huge values are refused before rounding; the limit of 1e9 keeps the result
    // within int32_t.
    if (!std::isfinite(pageed) || std::fabs(pageed) > 1e9) return 0;
    const auto p = static_cast<int32_t>(std::lround(pageed));
    return p >= 1 && static_cast<uint32_t>(p) <= form_.doc().pages.count ? p : 0;
}

// Common end of the editing commands. The view is redrawn even without a change; the modified mark
// and the panel update follow only a real one.
void AnnotationCommands::Changed(bool changed) {
    form_.RefreshActiveView();
    if (!changed) return;
    SetStateToModified(form_.doc());
    form_.commentchanged();
}

// Shared by the two duplicate commands. If no copy was made, not even the view is redrawn.
void AnnotationCommands::Duplicate(int32_t copies, double xspace, double yspace) {
    DocumentState& doc = form_.doc();
    if (MakeAnnotationCopies(doc, PanelPage(), copies, static_cast<float>(xspace), static_cast<float>(yspace),
                             doc.objectedit.namerandom) > 0)
        Changed(true);
}

void AnnotationCommands::HighlightKeywordsExecute() {
    DocumentState& doc = form_.doc();
    if (doc.pages.count == 0) return;
    std::optional<HighlightKeywords> rows =
        askKeywords ? askKeywords() : AskHighlightKeywords(&form_, DefaultHighlightKeywords());
    // Cancelled: the document and the view stay untouched.
    if (!rows) return;
    std::vector<KeywordRow> keywords;
    // The colours are converted to the order with red in the lowest byte: 0xFF8000 becomes
    // 0x0080FF. Bits above the 24 colour bits are dropped.
    for (const HighlightKeyword& k : *rows)
        keywords.push_back({k.keyword, WindowsColour(k.colour), static_cast<int32_t>(k.kind)});
    QAction* author = action("OptionsAddauthornametocommentfields1");
    // The author name is added only while the menu option is checked; an empty name is passed
    // otherwise.
    const std::u16string name = author && author->isChecked() ? LoginName() : std::u16string{};
    // The lambda refers to local variables, so the work has to be finished before this method
    // returns.
    form_.RunDocumentWork([&] { MarkKeywords(doc, keywords, name); });
    form_.RefreshActiveView();
}

void AnnotationCommands::ImportCSVExecute() {
    DocumentState& doc = form_.doc();
    if (doc.pages.count == 0) return;
    const QString file = askCsvFile ? askCsvFile()
                                    : QFileDialog::getOpenFileName(&form_, tr("Import CSV file"), {}, tr("CSV files (*.csv)"));
    if (file.isEmpty()) return;
    // Runs before the import is tried, so the highlights are gone even if it fails; the redraw at
    // the end therefore happens in both cases.
    DeHighlightAll(doc);
    if (ImportCSVFile(doc, QFile::encodeName(file).toStdString())) {
        // Comes after the import so that calculated fields are worked out from the imported
        // values.
        CalculateFormFields(doc);
        SetStateToModified(doc);
    }
    form_.RefreshActiveView();
}

}  // namespace halvora
