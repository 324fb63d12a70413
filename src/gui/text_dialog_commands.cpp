// The main window's text and font dialogs and their commands.
#include "gui/text_dialog_commands.h"

#include "model/comment_record.h"
#include "pdf/content/content_splice.h"
#include "edit/text/justification.h"
#include "gui/add_text_dialog.h"
#include "gui/change_text_dialog.h"
#include "gui/font_dialogs.h"
#include "gui/main_form.h"
#include "gui/page_numbers_dialog.h"
#include "gui/tool_selection.h"
#include "gui/vector_text_dialog.h"
#include "model/document_state.h"
#include "edit/undo_states.h"
#include "pdf/content/font_record.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include <random>

namespace halvora {

namespace {

// Null for a negative number, one past the end, or a record whose textobj is not set. The pointer
// leads into doc.texte, so it must not be kept across a change of that table.
const ttext* RunOf(DocumentState& doc, int32_t objnr) {
    if (objnr < 0 || static_cast<uint32_t>(objnr) >= doc.texte.count) return nullptr;
    const ttext& t = doc.texte[static_cast<size_t>(objnr)];
    return t.textobj ? &t : nullptr;
}

ChangeTextKind KindOf(DocumentState& doc, const ttext& t) {
    // A run without a valid font number, such as the blank one made in ChangeTextOfRun, gets the
    // simple dialog.
    if (t.fontnr < 0 || static_cast<uint32_t>(t.fontnr) >= doc.fontrecords.fonts.count) return ChangeTextKind::Simple;
    const TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
    return f.cidfont || f.fontcodepage > 0 ? ChangeTextKind::Unicode : ChangeTextKind::Simple;
}

}  // namespace

// The form owns the set as its parent, and the object name is the key by which FormTextDialogs
// finds it. The dialogs are made on first use, each with the form as parent, so the raw pointers
// need no deletion here.
TextDialogSet::TextDialogSet(TMainForm& form) : QObject(&form), form_(form) { setObjectName("TextDialogs"); }

TAddTextForm& TextDialogSet::addText() {
    if (!addText_) addText_ = new TAddTextForm(form_.doc(), &form_);
    return *addText_;
}

TFontForm& TextDialogSet::font() {
    if (!font_) font_ = new TFontForm(form_.doc(), &form_);
    return *font_;
}

TSelectFontForm& TextDialogSet::selectFont() {
    if (!selectFont_) {
        selectFont_ = new TSelectFontForm(form_.doc(), &form_);
        // The charset box belongs to the "Add text" dialog, so asking for this dialog creates that
        // one too.
        selectFont_->charsetSource = addText().fontRow.CharSetBox;
    }
    return *selectFont_;
}

TAddVectorTextForm& TextDialogSet::vectorText() {
    if (!vectorText_) vectorText_ = new TAddVectorTextForm(&form_);
    return *vectorText_;
}

TPageNumbersForm& TextDialogSet::pageNumbers() {
    if (!pageNumbers_) pageNumbers_ = new TPageNumbersForm(form_.doc(), &form_);
    return *pageNumbers_;
}

TTextEditForm& TextDialogSet::changeText(ChangeTextKind kind) {
    // A reference to the slot, so that the assignment below stores the new dialog for later calls.
    // Slot 0 is the simple kind, slot 1 the other.
    TTextEditForm*& dialog = changeText_[kind == ChangeTextKind::Simple ? 0 : 1];
    if (!dialog) dialog = new TTextEditForm(form_.doc(), kind, &form_);
    return *dialog;
}

// Returns the form's set and creates it if there is none, so callers need not run
// ConnectTextDialogs first.
TextDialogSet& FormTextDialogs(TMainForm& form) {
    if (auto* set = form.findChild<TextDialogSet*>("TextDialogs", Qt::FindDirectChildrenOnly)) return *set;
    return *new TextDialogSet(form);
}

void ConnectTextDialogs(TMainForm& form) {
    FormTextDialogs(form);
    ToolSelection& tools = form.tools();
    // The run number is read when the command runs, not when it is connected; both lambdas here
    // capture only the form.
    tools.changeTextDialog = [&form](const std::u16string& text) {
        return ChangeTextOfRun(form, form.tools().state().popupobjnr, text);
    };
    if (QMenu* menu = form.textPopupMenu()) {
        if (auto* font = menu->findChild<QAction*>("TextPopupFont")) {
            font->setEnabled(true);
            QObject::connect(font, &QAction::triggered, &form,
                             [&form] { FontOfRun(form, form.tools().state().popupobjnr); });
        }
    }
}

bool AddTextAtViewPoint(TMainForm& form, int32_t x, int32_t y) {
    DocumentState& doc = form.doc();
    TAddTextForm& dialog = FormTextDialogs(form).addText();
    // The preview callbacks carry this call's point into a dialog that is shared by all calls.
    // Each one changes the document and then repaints the view.
    dialog.addPreview = [&form, &doc, x, y](const AddTextValues& v) {
        AddNewTextAtViewPoint(doc, x, y, v.answer.values);
        form.RefreshActiveView();
    };
    dialog.removePreview = [&form, &doc] {
        RckgngigmachenbiszumgespeichertenZustand1Click(doc);
        form.RefreshActiveView();
    };
    // AddTextClick gets the dialog as a function and decides itself when to run it; previewed is
    // passed through for RunAddTextForm to set.
    const bool added = AddTextClick(doc, FormTextDialogs(form).addTextState, x, y,
                                    [&dialog](const AddTextDialogSetup& setup, bool& previewed) {
                                        return RunAddTextForm(dialog, setup, previewed);
                                    });
    // The dialog outlives this call, so callbacks bound to this point must not remain in it.
    dialog.addPreview = nullptr;
    dialog.removePreview = nullptr;
    if (added) {
        // Centre and right justification line the new lines up on the point pressed.
        const AddTextValues v = dialog.values();
        const Justify mode = v.justify == 1 ? Justify::Centre : v.justify == 2 ? Justify::Right : Justify::Left;
        const std::u16string& text = v.answer.values.text;
        // Line breaks plus one: "a\nb" counts as 2 lines, and text without a break as 1.
        const auto lines = static_cast<int32_t>(std::count(text.begin(), text.end(), u'\n') + 1);
        JustifyAddedText(doc, CurrentPageNumber(doc), mode, lines, v.answer.values.inback);
    }
    // Repaints after Cancel as well, since a preview may have been on show.
    form.RefreshActiveView();
    return added;
}

bool FontOfRun(TMainForm& form, int32_t objnr) {
    DocumentState& doc = form.doc();
    const ttext* t = RunOf(doc, objnr);
    if (!t) return false;
    const std::optional<FontDialogValues> v = RunFontForm(FormTextDialogs(form).font(), *t);
    // The dialog may have added a font; the run's record is looked up again.
    t = RunOf(doc, objnr);
    // Cancel, a run that can no longer be found and a refusal by EditTextFont all end here,
    // without a repaint.
    if (!v || !t || !EditTextFont(doc, *t, *v)) return false;
    form.RefreshActiveView();
    return true;
}

std::optional<std::u16string> ChangeTextOfRun(TMainForm& form, int32_t objnr, const std::u16string& text) {
    DocumentState& doc = form.doc();
    if (const ttext* t = RunOf(doc, objnr)) return RunTextEditForm(FormTextDialogs(form).changeText(KindOf(doc, *t)), *t, text);
    // Without its run the text is still edited, without preview and glyph table.
    ttext none;
    // -1 is outside the range of font records, so this stand-alone run refers to no font.
    none.fontnr = -1;
    return RunTextEditForm(FormTextDialogs(form).changeText(ChangeTextKind::Simple), none, text);
}

std::optional<AddVectorTextValues> AskVectorText(TMainForm& form) {
    return RunAddVectorTextForm(FormTextDialogs(form).vectorText());
}

std::optional<SelectFontValues> AskSelectFont(TMainForm& form, std::u16string_view current) {
    return RunSelectFontForm(FormTextDialogs(form).selectFont(), current);
}

bool ChooseCommentFont(TMainForm& form, TComment& c) {
    const auto& fonts = form.doc().fontrecords.fonts;
    // Gives the base font name only if the flag is set and the number is within the font table;
    // otherwise an empty string, which makes the next source be tried.
    const auto named = [&fonts](bool set, int32_t nr) {
        return set && nr >= 0 && static_cast<uint32_t>(nr) < fonts.count ? fonts[static_cast<size_t>(nr)].basefont
                                                                         : std::u16string();
    };
    // A font already chosen for the field goes before its preset one. If neither can be named, the
    // dialog is opened with an empty name.
    std::u16string current = named(c.setfontforcom, c.fonttoset);
    if (current.empty()) current = named(c.fontnrpreset, c.fontnrpre);
    const std::optional<SelectFontValues> chosen = AskSelectFont(form, current);
    // Accepting without a listed font (a negative number) counts as Cancel. The check stands
    // before the first assignment, so the field is either changed completely or not at all.
    if (!chosen || chosen->fontnr < 0) return false;
    // From here all four members change together. The number drawn for the resource name lies
    // between 100000 and 1099999.
    c.setfontforcom = true;
    c.fonttoset = chosen->fontnr;
    // The field's resource name /FontToUse<n>: a number unlikely to meet one in the file.
    c.fontnrtouse = std::uniform_int_distribution<int32_t>(0, 999'999)(form.doc().objectedit.namerandom) + 100'000;
    c.comchanged = true;
    return true;
}

std::optional<PageNumbersValues> AskPageNumbers(TMainForm& form, const std::vector<std::u16string>& fonts,
                                                int32_t selected, LengthUnit unit) {
    return RunPageNumbersForm(FormTextDialogs(form).pageNumbers(), fonts, selected, unit);
}

}  // namespace halvora
