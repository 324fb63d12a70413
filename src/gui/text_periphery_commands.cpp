/*
 * Ties the text commands of the main form to the document functions that do the work.
 * ConnectTextPeriphery is the entry point: it installs the block editor callback, fills the Text
 * menu and attaches a handler to each action it finds. The handlers act on the form's document and
 * then refresh the active view. Dialogs are passed in as functions returning an optional, where an
 * empty result means the user cancelled, so the import can also run with other answers.
 */
#include "gui/text_periphery_commands.h"

#include "pdf/content/content_splice.h"
#include "edit/text/justification.h"
#include "edit/text/text_block.h"
#include "edit/text/text_statistics.h"
#include "edit/tools/text_tools.h"
#include "gui/content_edit_dialogs.h"
#include "gui/creation_tools.h"
#include "gui/main_form.h"
#include "gui/system_font_dialog.h"
#include "model/document_state.h"

#include <QAction>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>

namespace halvora {

std::optional<std::u16string> RunEditBlockForm(TEditBlockForm& dialog, const std::vector<std::u16string>& lines) {
    QStringList text;
    for (const std::u16string& line : lines) text << QString::fromStdU16String(line);
    // The lines become one text separated by line feeds; the edited text goes back as one string
    // too and is not split here.
    dialog.setText(text.join('\n'));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.text().toStdU16String();
}

ImportTextDialogs StandardImportDialogs(TMainForm& form) {
    ImportTextDialogs d;
    // Both functions hold the form by reference, so they must not be called after it is gone.
    d.file = [&form]() -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(&form, QObject::tr("Import text file..."), QString(),
                                                          QObject::tr("Text files (*.txt);;All files (*)"));
        if (file.isEmpty()) return std::nullopt;
        return file;
    };
    d.font = [&form]() -> std::optional<ImportFont> {
        QFontDialog* dialog = NewFontDialog(&form);
        const bool ok = dialog->exec() == QDialog::Accepted;
        // The font is read while the dialog still exists; deleteLater destroys it only once
        // control is back in an event loop.
        const QFont f = dialog->selectedFont();
        dialog->deleteLater();
        if (!ok) return std::nullopt;
        ImportFont font;
        font.choice.face = f.family().toStdU16String();
        font.choice.bold = f.bold();
        font.choice.italic = f.italic();
        font.choice.embed = true;
        font.choice.unicode = form.doc().program.options.AddTextForm.UnicodeCheck;
        // Qt reports a point size of -1 for a font sized in pixels, and 12 then takes its place; a
        // size of 10.5 is kept.
        font.size = static_cast<float>(f.pointSizeF() > 0 ? f.pointSizeF() : 12);
        return font;
    };
    return d;
}

bool ImportTextActionExecute(TMainForm& form, const ImportTextDialogs& dialogs) {
    // A function that is not set counts as cancelled. The file is asked for first, so cancelling
    // there skips the font dialog.
    const std::optional<QString> file = dialogs.file ? dialogs.file() : std::nullopt;
    if (!file) return false;
    const std::optional<ImportFont> font = dialogs.font ? dialogs.font() : std::nullopt;
    if (!font) return false;
    const bool done = ImportTextFile(form.doc(), QFile::encodeName(*file).toStdString(), *font);
    // The view is refreshed whether or not the import succeeded; the caller learns the outcome
    // from the result.
    form.RefreshActiveView();
    return done;
}

void ConnectTextPeriphery(TMainForm& form) {
    DocumentState& doc = form.doc();
    // "Change" of the text-block tool opens the block in the text-block editor.
    TextTools& texts = FormCreationTools(form).texts();
    texts.editBlock = [&form](int32_t from, int32_t too, int32_t fobj, int32_t tobj) {
        DocumentState& d = form.doc();
        // The dialog lives on the stack for the whole EditTextBlock call, because the inner
        // function refers to it.
        TEditBlockForm dialog(d.translation, d.services().messages, &form);
        return EditTextBlock(d, from, too, fobj, tobj, [&dialog](const std::vector<std::u16string>& lines) {
            return RunEditBlockForm(dialog, lines);
        });
    };

    // Names without an action are skipped. With the form as context object, Qt drops the
    // connection when the form is destroyed.
    auto connect = [&form](const char* name, auto work) {
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, work);
    };
    if (QMenu* text = form.menuAnchor("&Text")) {
        text->addSeparator();
        for (const char* name : {"TextLeftjustifyselectedtext1", "TextRightjustifyselectedtext1",
                                 "TextCenterjustifytext1", "TextJustifyselectedtextonbothsides1", "MergeTextAction"}) {
            if (QAction* a = form.action(name)) text->addAction(a);
        }
    }
    const std::pair<const char*, Justify> modes[] = {{"TextLeftjustifyselectedtext1", Justify::Left},
                                                     {"TextRightjustifyselectedtext1", Justify::Right},
                                                     {"TextCenterjustifytext1", Justify::Centre}};
    for (const auto& [name, mode] : modes) {
        // The mode is copied into the handler, since the loop variable no longer exists when the
        // action is triggered.
        connect(name, [&form, &doc, mode = mode] {
            if (doc.pages.count == 0) return;
            JustifyText(doc, mode);
            form.RefreshActiveView();
        });
    }
    connect("TextJustifyselectedtextonbothsides1", [&form, &doc] {
        if (doc.pages.count == 0) return;
        JustifyBothSides(doc);
        form.RefreshActiveView();
    });
    connect("MergeTextAction", [&form, &doc] {
        if (doc.pages.count == 0) return;
        // Lowered before the run, so that an Escape from an earlier command does not carry over
        // into this one.
        doc.flags.escapepressed = false;
        MergeTextActionExecute(doc);
        form.RefreshActiveView();
    });
    connect("CountCharacterAction", [&form, &doc] {
        doc.flags.escapepressed = false;
        CountCharacterActionExecute(doc);
        form.RefreshActiveView();
    });
    connect("ImportTextAction", [&form] { ImportTextActionExecute(form, StandardImportDialogs(form)); });
}

}  // namespace halvora
