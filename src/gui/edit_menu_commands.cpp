/*
 * Carries out the editing commands of the menus on the form's document. ConnectEditMenuCommands
 * puts the standard dialogs into a holder object owned by the form and ties the named actions to
 * the functions here. Questions to the user go through the holder's function objects, which are
 * looked up when a command runs. Commands that change the page hand the result of the edit to
 * ShowChange, which marks the document as modified and refreshes selection, page, caption and
 * action states. The font change for all pages runs as document work instead and does its own
 * refresh at the end.
 */
#include "gui/edit_menu_commands.h"

#include "document/cleanup.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/property_changes.h"
#include "edit/text/font_list.h"
#include "edit/text/new_text.h"
#include "gui/action_states.h"
#include "gui/forwarding_commands.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/page_view_tools.h"
#include "gui/palette_panel.h"
#include "gui/selection_state.h"
#include "pdf/content/content_splice.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "edit/undo_states.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>

#include <algorithm>
#include <set>

namespace halvora {

namespace {

// Holds the dialogs for as long as the form lives: as a child object it is deleted with the form,
// so the references captured by the menu handlers stay valid. EditMenuAnswers looks it up by the
// object name set here, so the two names must match.
class EditMenuCommands final : public QObject {
public:
    explicit EditMenuCommands(TMainForm& form) : QObject(&form) { setObjectName("EditMenuCommands"); }
    EditMenuDialogs dialogs;
};

// After a command changed the page content: the page again, its selection and the commands.
void ShowChange(TMainForm& form, bool modified) {
    // With false the modified flag stays as it is; it is not cleared.
    if (modified) SetStateToModified(form.doc());
    form.pageTools().gestures().RefreshSelectionRect();
    form.pageTools().ContentChanged();
    form.UpdateCaption();
    RefreshActionStates(form);
}

// Red is in the low byte: 0xFF8000 gives red 0, green 128, blue 255. ToColourRef is the inverse
// and drops the alpha value.
QColor FromColourRef(uint32_t c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

uint32_t ToColourRef(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) | (static_cast<uint32_t>(c.blue()) << 16);
}

// The fonts offered by "Font...": those of the selection's page; by "Change font of all text
// objects...": those that every page has.
std::vector<FontBoxItem> FontItems(DocumentState& doc, bool allpages) {
    // A page number below 1 in globalrrepage means that no page is set there, so the current page
    // is used.
    const int32_t page = doc.interp.globalrrepage >= 1 ? doc.interp.globalrrepage : CurrentPageNumber(doc);
    std::vector<FontBoxItem> items = PageFontItems(doc, allpages ? 1 : page);
    if (!allpages) return items;
    // Narrows page 1's list by each further page and stops once nothing is left. With fonts 3, 5,
    // 8 on page 1, 5, 8, 9 on page 2 and 5 on page 3, the list goes from 5, 8 to 5 alone, still in
    // page 1's order.
    for (uint32_t p = 2; p <= doc.pages.count && !items.empty(); ++p) {
        std::set<int32_t> here;
        for (const FontBoxItem& item : PageFontItems(doc, static_cast<int32_t>(p))) here.insert(item.fontnr);
        std::erase_if(items, [&](const FontBoxItem& item) { return !here.contains(item.fontnr); });
    }
    return items;
}

// The font dialog with the font list and the size in percent of each run's size.
std::optional<FontChoice> AskFont(TMainForm& form, bool allpages) {
    const std::vector<FontBoxItem> items = FontItems(form.doc(), allpages);
    QDialog dialog(&form);
    dialog.setObjectName("FontForm");
    dialog.setWindowTitle(allpages ? QObject::tr("Change font of all text objects") : QObject::tr("Font"));
    auto* fonts = new QComboBox(&dialog);
    fonts->setObjectName("ComboBox1");
    // This extra first row puts each font one row below its place in items.
    fonts->addItem(QObject::tr("(keep the font)"));
    for (const FontBoxItem& item : items) fonts->addItem(QString::fromStdU16String(item.Text()));
    auto* size = new QSpinBox(&dialog);
    size->setObjectName("FontSizeEd");
    size->setRange(1, 1000);
    size->setValue(100);
    size->setSuffix(" %");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QObject::tr("Font:"), fonts);
    layout->addRow(QObject::tr("Font size:"), size);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    FontChoice choice;
    choice.sizefactor = size->value() / 100.0;
    // Undoes that shift: row 3 is items[2]. Row 0 gives -1, so the choice keeps its defaults, font
    // number -1 and an empty resource name, and only the size factor counts, such as 1.5 for 150
    // %.
    const int index = fonts->currentIndex() - 1;
    if (index >= 0 && static_cast<size_t>(index) < items.size()) {
        choice.fontnr = items[static_cast<size_t>(index)].fontnr;
        choice.resname = QString::fromStdU16String(items[static_cast<size_t>(index)].resname).toStdString();
    }
    return choice;
}

void Undo(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (!UndoPossible(doc)) return;
    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    // False, because the undo call has already put the document into its state; marking it as
    // modified here would override that.
    ShowChange(form, false);
    // The annotation window shows the annotation undo selected again.
    form.commentchanged();
}

void RevertToSavedFile(TMainForm& form, EditMenuDialogs& dialogs) {
    DocumentState& doc = form.doc();
    // Without a file name there is nothing to read again, and without changes there is nothing to
    // drop.
    if (doc.pages.count == 0 || doc.opening.afilename.empty() || !doc.flags.modifieddocument) return;
    if (!dialogs.confirmRevert()) return;
    // A copy and not a reference, so the name stays intact even if OpenFile resets the opening
    // state.
    const std::string file = doc.opening.afilename;
    // The changes are dropped on purpose: the file is read again as it was saved.
    doc.flags.modifieddocument = false;
    form.OpenFile(file);
    RefreshActionStates(form);
}

void Copy(TMainForm& form) {
    CopyObjectClick(form.doc());
    // Copying leaves the page as it is, so only the commands are refreshed, such as Paste, which
    // needs copied objects.
    RefreshActionStates(form);
}

void Paste(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0 || doc.copytexte.count == 0) return;
    ShowChange(form, PasteObjects(doc, false));
}

void Delete(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    // The selected annotations and fields go the way the annotation window deletes them.
    if (TKommentarMenu* menu = AnnotationContextMenu(form); menu && menu->deleteComment) {
        const int32_t page = CurrentPageNumber(doc);
        // Checked before the index is formed, as page numbers start at 1 and the pages array at 0.
        if (page >= 1 && static_cast<uint32_t>(page) <= doc.pages.count) {
            const TPageRec& rec = doc.pages[static_cast<size_t>(page - 1)];
            // Calls the annotation window's delete only if some annotation is selected or
            // acomment, which also counts from 1, points at an existing one.
            if (std::any_of(rec.comments.begin(), rec.comments.end(), [](const TComment& c) { return c.selected; }) ||
                (rec.acomment >= 1 && static_cast<uint32_t>(rec.acomment) <= rec.comments.count)) {
                menu->deleteComment();
            }
        }
    }
    // The count is tested first, so DelSelectedObjects runs only with a selection. ShowChange runs
    // in both cases, because the annotation step may have changed the page; its argument speaks
    // for the page objects alone.
    const bool deleted = SelectedObjectCount(doc) > 0 && DelSelectedObjects(doc);
    ShowChange(form, deleted);
}

void SelectAll(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    SelectAllObjects(doc);
    form.pageTools().gestures().RefreshSelectionRect();
    // A repaint is enough here, since selecting changes no content and must not mark the document
    // as modified.
    form.pageTools().Repaint();
    RefreshActionStates(form);
}

void ChangeColour(TMainForm& form, EditMenuDialogs& dialogs) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const std::optional<QColor> colour = dialogs.askColour(FromColourRef(doc.objectedit.Shape1));
    if (!colour || !colour->isValid()) return;
    // Stored before the objects are changed, so the palette shows the new colour and the next
    // dialog starts with it, even when SetColor1 changes nothing.
    doc.objectedit.Shape1 = ToColourRef(*colour);
    form.palettePanel().ShowColours();
    ShowChange(form, SetColor1(doc, doc.objectedit.Shape1, doc.objectedit.Shape2, true, false));
}

void ChangeFont(TMainForm& form, EditMenuDialogs& dialogs) {
    DocumentState& doc = form.doc();
    if (SelectedObjectCount(doc) == 0) return;
    const std::optional<FontChoice> choice = dialogs.askFont(false);
    if (!choice) return;
    // The values of "keep the font" are passed on as they are; the edit's result decides whether
    // the document counts as modified.
    ShowChange(form, ChangeFontforObjects(doc, choice->fontnr, choice->resname, choice->sizefactor));
}

// Every text run of every page in the chosen font; Escape stops before the next page.
void ChangeFontOfAllObjects(TMainForm& form, EditMenuDialogs& dialogs) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const std::optional<FontChoice> choice = dialogs.askFont(true);
    if (!choice) return;
    // The current page is noted before the walk over the pages and put back afterwards, so the
    // user ends up where the command was started.
    const double current = doc.view.pageed;
    bool changed = false;
    form.RunDocumentWork([&] {
        const SelectFilter filter = doc.objectedit.filter;
        // Makes SelectAllObjects pick text only. The user's own filter is put back after the loop,
        // also when the loop was cancelled.
        doc.objectedit.filter = SelectFilter::Text;
        Progress& progress = doc.services().progress;
        const auto count = static_cast<int32_t>(doc.pages.count);
        for (int32_t p = 1; p <= count && !progress.cancelled(); ++p) {
            // Whole percent: page 50 of 200 gives 25. The count is at least 1, as an empty
            // document returned above.
            progress.step(p * 100 / count);
            // A page that cannot be interpreted is passed over, and the walk goes on with the next
            // one.
            if (!InterpretForSelection(doc, p)) continue;
            SelectAllObjects(doc);
            // The operator |= does not short-circuit, so the change runs on each page reached,
            // whatever earlier pages gave.
            changed |= ChangeFontforObjects(doc, choice->fontnr, choice->resname, choice->sizefactor);
            SelectNoObjects(doc);
        }
        doc.objectedit.filter = filter;
        // Zero means no page is set, so a later FontItems call falls back to the current page.
        doc.interp.globalrrepage = 0;
    });
    doc.view.pageed = current;
    // Cancelling does not take back the pages already done, so they still count as a modification.
    if (changed) SetStateToModified(doc);
    form.RefreshActiveView();
    form.UpdateCaption();
    RefreshActionStates(form);
}

}  // namespace

// Finds the holder or makes it on first use, so calls for the same form share one set of dialogs.
// ConnectEditMenuCommands assigns all three functions, so a replacement has to be put in after it.
EditMenuDialogs& EditMenuAnswers(TMainForm& form) {
    // The holder has no meta-object of its own; its name finds it.
    auto* commands = static_cast<EditMenuCommands*>(form.findChild<QObject*>("EditMenuCommands", Qt::FindDirectChildrenOnly));
    if (!commands) commands = new EditMenuCommands(form);
    return commands->dialogs;
}

void ConnectEditMenuCommands(TMainForm& form) {
    EditMenuDialogs& dialogs = EditMenuAnswers(form);
    dialogs.askColour = [&form](const QColor& start) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(start, &form, QObject::tr("Change color"));
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    dialogs.askFont = [&form](bool allpages) { return AskFont(form, allpages); };
    dialogs.confirmRevert = [&form] {
        // No is the default button, so a plain Enter keeps the changes.
        return QMessageBox::question(&form, QObject::tr("Undo (go back to the saved state)"),
                                     QObject::tr("Drop every change and read the saved file again?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    // A name without an action is passed over silently. Connecting a second time would run each
    // command twice per click, so this belongs in the form's set-up once.
    const auto on = [&form](const char* name, auto work) {
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, work);
    };
    on("EditUndo1", [&form] { Undo(form); });
    on("EditUndogobacktothesavedstate1", [&form, &dialogs] { RevertToSavedFile(form, dialogs); });
    on("EditCopy1", [&form] { Copy(form); });
    on("EditPaste1", [&form] { Paste(form); });
    on("EditDelete1", [&form] { Delete(form); });
    on("SelectAllAction", [&form] { SelectAll(form); });
    on("ChangeColorAction", [&form, &dialogs] { ChangeColour(form, dialogs); });
    on("FontAction", [&form, &dialogs] { ChangeFont(form, dialogs); });
    on("ChangeFontOfAllObjects", [&form, &dialogs] { ChangeFontOfAllObjects(form, dialogs); });
}

}  // namespace halvora
