// Each command asks its questions first, then changes the document as one piece of document work
// (which shows the document, its page list and bookmarks again afterwards).
#include "gui/page_operations.h"

#include "document/page_cycle.h"
#include "document/page_extract.h"
#include "document/page_geometry.h"
#include "document/page_insert.h"
#include "document/page_list.h"
#include "gui/add_pages_dialog.h"
#include "gui/document_list_dialogs.h"
#include "gui/main_form.h"
#include "gui/page_part_commands.h"
#include "gui/small_value_dialogs.h"
#include "model/document_state.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>
#include <functional>
#include <optional>

namespace halvora {

namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// One PDF file to open, or nothing when cancelled.
std::optional<std::string> AskPdfFile(TMainForm& form) {
    QFileDialog dialog(&form, QObject::tr("Open PDF file"), QString(), QObject::tr("PDF files (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return LocalName(dialog.selectedFiles().front());
}

// The base name of the parts, preset with the document's name; nothing when cancelled.
std::optional<std::string> AskPartsName(TMainForm& form) {
    QFileDialog dialog(&form, QObject::tr("Save PDF file as"), QString(), QObject::tr("PDF files (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("pdf");
    const std::string& name = form.doc().opening.afilename;
    if (!name.empty()) dialog.selectFile(QFile::decodeName(name.c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return LocalName(dialog.selectedFiles().front());
}

// "Bookmark level": 1 ... 1000; the last value is offered again.
std::optional<int32_t> AskBookmarkLevel(TMainForm& form) {
    static int32_t last = 1;
    QDialog dialog(&form);
    dialog.setObjectName("BookLevelForm");
    dialog.setWindowTitle(QObject::tr("Bookmark level"));
    auto* edit = new QSpinBox(&dialog);
    edit->setObjectName("BookEd");
    edit->setRange(1, 1000);
    edit->setValue(last);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QObject::tr("Bookmark level:"), edit);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    last = edit->value();
    return last;
}

// The page that inserted pages go in front of: the selected row's page while the "Pages" tab is
// shown, else the current page.
int32_t InsertionPage(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (form.pageControl()->currentIndex() == kPagesTab) {
        const std::vector<int32_t> rows = SelectedPageRows(doc);
        if (!rows.empty()) doc.view.pageed = rows.front() + 1;
    }
    return static_cast<int32_t>(std::lround(doc.view.pageed));
}

// "Add only some pages of a pdf file...", repeated while the dialog ends with "Ok, and add more...".
void AddOnlySomePagesExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    for (;;) {
        const std::optional<std::string> file = AskPdfFile(form);
        if (!file) return;
        std::optional<AddOnlySomePages> choice;
        form.RunDocumentWork([&] { choice = AppendForChoice(doc, *file); });
        if (!choice) return;
        TAddOnlySomeForm dialog(doc.translation, &form);
        dialog.setPages(*choice);
        dialog.onShowPage = [&form](int32_t page) {
            form.doc().view.pageed = page;
            form.RefreshActiveView();
        };
        const int result = dialog.exec();
        if (result != QDialog::Accepted && result != TAddOnlySomeForm::kAddMore) return;
        const AddOnlySomePages chosen = dialog.pages();
        form.RunDocumentWork([&] { DropUnchosenPages(doc, chosen); });
        if (result != TAddOnlySomeForm::kAddMore) return;
    }
}

// Runs an adding command and moves what it added in front of the insertion page.
void InsertWith(TMainForm& form, const std::function<void()>& add) {
    const int32_t apag = InsertionPage(form);
    DocumentState& doc = form.doc();
    const auto c0 = static_cast<int32_t>(doc.pages.count);
    add();
    if (static_cast<int32_t>(doc.pages.count) <= c0) return;
    form.RunDocumentWork([&] { PlaceAddedPages(doc, c0, apag); });
}

void AddPagesBtnClick(TMainForm& form) {
    DocumentState& doc = form.doc();
    const std::optional<AddPagesValues> values =
        AskPagesToAdd(&form, doc.program, doc.program.options.AddPagesForm);
    if (!values || values->files.empty()) return;
    form.RunDocumentWork([&] { MergeCycle(doc, values->files); });
}

// "New and empty PDF file": a modified document is saved first when the user says so.
void FileNewandemptyPDFfile1Click(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.flags.modifieddocument) {
        const int answer = doc.services().prompter.askYesNoCancel(doc.translation.LanguageMessage(157),
                                                                   doc.translation.LanguageMessage(82));
        if (answer < 0) return;
        if (answer == 1) {
            doc.flags.SaveWasSuccessful = false;
            form.action("SaveAction")->trigger();
            if (!doc.flags.SaveWasSuccessful) return;
        }
    }
    bool opened = false;
    form.RunDocumentWork([&] { opened = NewEmptyDocument(doc); });
    // The new document's page gets its size from the page size dialog.
    if (!opened || doc.pages.count == 0) return;
    SelectPageRows(doc, {0});
    ChangeSizeBtnClick(form);
}

bool PageSizeDialogAfterNewPage(TMainForm& form) { return form.action("ShowPageSizeDialogCheck")->isChecked(); }

// Each new page, with "Show page size dialog after adding a new and empty page", is given its size
// before the next one is added.
void AddNewPages(TMainForm& form, int32_t n) {
    DocumentState& doc = form.doc();
    for (int32_t k = 0; k < n; ++k) {
        bool added = false;
        form.RunDocumentWork([&] {
            added = AddNewEmptyPage(doc);
            // The new last page is the one the page list shows selected.
            if (doc.pages.count > 0) SelectPageRows(doc, {static_cast<int32_t>(doc.pages.count) - 1});
        });
        if (!added) return;
        if (PageSizeDialogAfterNewPage(form)) ChangeSizeBtnClick(form);
    }
}

void InsertNewPages(TMainForm& form, int32_t n) {
    const int32_t apag = InsertionPage(form);
    DocumentState& doc = form.doc();
    int32_t inserted = 0;
    form.RunDocumentWork([&] { inserted = InsertNewEmptyPages(doc, n, apag); });
    if (inserted <= 0 || !PageSizeDialogAfterNewPage(form)) return;
    std::vector<int32_t> rows;
    for (int32_t k = 0; k < inserted; ++k) rows.push_back(apag - 1 + k);
    SelectPageRows(doc, rows);
    ChangeSizeBtnClick(form);
}

void SplitFavBtnClick(TMainForm& form) {
    DocumentState& doc = form.doc();
    const std::optional<int32_t> level = AskBookmarkLevel(form);
    if (!level || doc.pages.count == 0) return;
    const std::optional<std::string> base = AskPartsName(form);
    if (!base) return;
    form.RunDocumentWork([&] { SplitFavBtnExecute(doc, *level, *base); });
}

}  // namespace

void AddPagesList(TMainForm& form, const std::vector<std::string>& files) {
    if (files.empty()) return;
    form.RunDocumentWork([&] { MergeCycle(form.doc(), files); });
}

void ConnectPageOperations(TMainForm& form) {
    const auto on = [&form](const char* name, auto&& slot) {
        QObject::connect(form.action(name), &QAction::triggered, &form, slot);
    };
    on("DelPageBtn", [&form] {
        // The question comes before the work: only a deletion needs the document shown again.
        if (DelPageBtnExecute(form.doc())) form.RunDocumentWork([] {});
    });
    on("AddPagesAction", [&form] { AddPagesBtnClick(form); });
    on("PagesAddpages1", [&form] { AddPagesBtnClick(form); });
    on("AddOnlySomePages", [&form] { AddOnlySomePagesExecute(form); });
    on("InsertPages", [&form] { InsertWith(form, [&form] { AddPagesBtnClick(form); }); });
    on("InsertOnlySomePages", [&form] { InsertWith(form, [&form] { AddOnlySomePagesExecute(form); }); });
    on("FileNewandemptyPDFfile1", [&form] { FileNewandemptyPDFfile1Click(form); });
    on("PagesAddnewandemptypage1", [&form] { AddNewPages(form, 1); });
    on("AddaNumberOfNewPagesBtn", [&form] {
        if (const std::optional<int32_t> n = AskNumberOfPages(&form)) AddNewPages(form, *n);
    });
    on("InsertNewPage", [&form] { InsertNewPages(form, 1); });
    on("InsertANumberofnewpagesBtn", [&form] {
        if (const std::optional<int32_t> n = AskNumberOfPages(&form)) InsertNewPages(form, *n);
    });
    on("SplitFavBtn", [&form] { SplitFavBtnClick(form); });
    on("CenterAllAction", [&form] { form.RunDocumentWork([&form] { CenterAllActionExecute(form.doc()); }); });
}

}  // namespace halvora
