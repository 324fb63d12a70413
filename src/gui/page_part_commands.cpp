// Each command asks its questions first and then runs as one piece of document work, which shows
// the document, its page list and bookmarks again afterwards.
#include "gui/page_part_commands.h"

#include "document/cleanup.h"
#include "document/empty_pages.h"
#include "document/page_cycle.h"
#include "document/page_extract.h"
#include "document/page_geometry.h"
#include "document/page_insert.h"
#include "document/page_list.h"
#include "document/page_text_search.h"
#include "foundation/length_units.h"
#include "gui/ask_values.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/page_choice_dialog.h"
#include "gui/page_range_text.h"
#include "gui/page_size_dialog.h"
#include "gui/search_dialogs.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "render/page_painter.h"
#include "render/view_host.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

namespace {

// Turns the dialog's QString into the 8-bit file name encoding that the document functions take as
// std::string. QFile::decodeName is the way back, used where a stored name is preset in a dialog.
std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString Message(DocumentState& doc, int n) { return ToQString(doc.translation.LanguageMessage(n)); }

// A file name to write, preset with the document's name; nothing when cancelled.
std::optional<std::string> AskSaveName(TMainForm& form, const std::string& proposed = {}) {
    QFileDialog dialog(&form, QObject::tr("Save PDF file as"), QString(), QObject::tr("PDF files (*.pdf)"));
    dialog.setObjectName("SaveDialog1");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one, so "plan" comes back as "plan.pdf".
    dialog.setDefaultSuffix("pdf");
    // The caller's proposal wins over the name of the open document. When both are empty, nothing
    // is preset.
    const std::string& name = proposed.empty() ? form.doc().opening.afilename : proposed;
    if (!name.empty()) dialog.selectFile(QFile::decodeName(name.c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return LocalName(dialog.selectedFiles().front());
}

// PDF files to read, in the order the dialog gives them; empty when cancelled.
std::vector<std::string> AskPdfFiles(TMainForm& form, const char* objectname) {
    QFileDialog dialog(&form, QObject::tr("Open PDF file"), QString(), QObject::tr("PDF files (*.pdf)"));
    dialog.setObjectName(objectname);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Several files can be picked at once. Cancelling gives an empty list, so callers need just
    // one test for "nothing to do".
    dialog.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> files;
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QString& f : dialog.selectedFiles()) files.push_back(LocalName(f));
    return files;
}

// The search dialog for searching only: no replacement text, the button reads "Search". The text
// with every "↔" removed, or nothing when the dialog was not ended by that button.
std::optional<std::u16string> AskSearchText(TMainForm& form) {
    TSearchReplaceForm dialog(TSearchReplaceForm::Kind::Text, &form);
    dialog.replaceEdit()->hide();
    // Hiding an edit does not hide the label beside it, so the label is looked up through the
    // layout that holds the edit. A layout without that edit yields null and is passed over.
    for (QFormLayout* layout : dialog.findChildren<QFormLayout*>()) {
        if (QWidget* label = layout->labelForField(dialog.replaceEdit())) label->hide();
    }
    dialog.onlySelected()->hide();
    dialog.replaceAllButton()->setText(Message(form.doc(), 139));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return SearchTextOf(dialog.values().search);
}

// 1-based pages of the selected rows of the page list.
std::vector<int32_t> SelectedPages(const DocumentState& doc) {
    std::vector<int32_t> pages;
    for (const int32_t row : SelectedPageRows(doc)) {
        // Rows count from 0 and pages from 1, so row 4 becomes page 5. A row outside the document
        // is dropped, which lets callers index doc.pages with page - 1 without a further check.
        if (row >= 0 && static_cast<uint32_t>(row) < doc.pages.count) pages.push_back(row + 1);
    }
    return pages;
}

// The size reduction offered for written files (message 176): each file is opened, reduced and
// written again under its name; the last one stays open. Encrypted files are left alone: reducing
// them would need their passwords.
void OfferReduction(TMainForm& form, const std::vector<std::string>& files, bool ask) {
    DocumentState& doc = form.doc();
    // Encryption is read from the current save options, not from the files themselves, and applies
    // to the whole list.
    if (files.empty() || doc.saveoptions.EncryptCheck) return;
    // With ask false the question is skipped and the reduction starts at once. "No" is the default
    // button, so pressing Enter leaves the files as they were written.
    if (ask && QMessageBox::question(&form, Message(doc, 177), Message(doc, 176), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    form.RunDocumentWork([&] {
        for (const std::string& file : files) {
            // Opening makes the file the current document in doc, which the next two calls then
            // work on. A file that can not be opened is passed over and the loop goes on with the
            // next one.
            if (!openthePDFnow(doc, file)) continue;
            FileReducefilesize(doc);
            SavePDFNEW(doc, file);
        }
    });
}

// Beside the open file, named after it and the pages: "plan (pages 1-3).pdf".
std::string ExtractName(const DocumentState& doc, const std::vector<int32_t>& pages) {
    // With "/docs/plan.pdf" open, pages 1 to 3 give "/docs/plan (pages 1-3).pdf". Without an open
    // file the result is the bare name "extract (pages 1-3).pdf", with no folder. stem() drops
    // just the last extension, so "plan.v2.pdf" keeps "plan.v2".
    const std::filesystem::path open(doc.opening.afilename);
    const std::string stem = open.empty() ? std::string("extract") : open.stem().string();
    const std::string name = stem + " (pages " + PageRangeText(pages).toStdString() + ").pdf";
    return (open.empty() ? std::filesystem::path(name) : open.parent_path() / name).string();
}

// Two tests are needed. equivalent() recognises one existing file under two different paths, for
// example through a link, but yields false when a file does not exist yet. The comparison of
// absolute paths then covers a relative and a full spelling of the same name. The error code keeps
// both calls from throwing, and its value is not looked at.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) || std::filesystem::absolute(a, error) == std::filesystem::absolute(b, error);
}

// Goes from the proposed pages through the page choice and the file name to the written extract,
// and then to the optional size reduction. Leaving any of the dialogs without accepting it ends
// the command before a file is written.
void ExtractPagesBtnClick(TMainForm& form) {
    DocumentState& doc = form.doc();
    // This also keeps the clamp below valid: its upper bound, the page count, must not be less
    // than its lower bound 1.
    if (doc.pages.count == 0) return;
    // The rows selected in the page list are proposed, else the current page.
    std::vector<int32_t> proposed = SelectedPages(doc);
    if (proposed.empty()) {
        // The view's page is a floating point value and may lie outside the document. In a
        // document of 10 pages, 3.6 proposes page 4, 0 proposes page 1 and 12 proposes page 10.
        proposed.push_back(std::clamp(static_cast<int32_t>(std::lround(doc.view.pageed)), 1,
                                      static_cast<int32_t>(doc.pages.count)));
    }
    TPageChoiceForm choice(proposed, static_cast<int32_t>(doc.pages.count), &form);
    if (choice.exec() != QDialog::Accepted) return;
    std::vector<int32_t> pages = choice.pages();
    if (pages.empty()) return;
    std::sort(pages.begin(), pages.end());  // the file holds them in the document's order
    // The name is built from the sorted pages, so this has to come after the sort.
    const std::optional<std::string> file = AskSaveName(form, ExtractName(doc, pages));
    if (!file) return;
    // The extract would replace the whole document by a part of it.
    if (!doc.opening.afilename.empty() && SameFile(*file, doc.opening.afilename)) {
        QMessageBox::warning(&form, Message(doc, 177),
                             QObject::tr("The extracted pages can not be written over the open file. Please choose "
                                         "another name."));
        return;
    }
    // Set inside the work and read right after it, so the reduction is offered just for a file
    // that was really written.
    bool written = false;
    form.RunDocumentWork([&] { written = ExtractPages(doc, pages, *file); });
    // "Do not shrink" is tested first and wins when both options are checked. Otherwise "always
    // shrink" reduces without asking, and with neither option checked the user is asked.
    if (!written || form.action("DonotShrinkWhenExtractChecked")->isChecked()) return;
    OfferReduction(form, {*file}, !form.action("AlwaysShrinkWhenExtract")->isChecked());
}

// Splits with the rows selected in the page list. Having no row selected does not stop the
// command: SplitPDFBtnClick then receives an empty list of pages.
void SplitIntoFilesClick(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const std::optional<std::string> base = AskSaveName(form);
    if (!base) return;
    const std::vector<int32_t> pages = SelectedPages(doc);
    form.RunDocumentWork([&] { SplitPDFBtnClick(doc, pages, *base); });
}

// Both questions come before the search, so cancelling either one costs no pass through the pages.
// Inside the work, PartStartsByText finds where the parts begin and SplitAtPages writes them under
// the base name.
void SplitintoSepSearchTextBtnExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const std::optional<std::u16string> text = AskSearchText(form);
    if (!text) return;
    const std::optional<std::string> base = AskSaveName(form);
    if (!base) return;
    // The parts hold only what their pages reach already: no size reduction is offered.
    form.RunDocumentWork([&] { SplitAtPages(doc, PartStartsByText(doc, *text), *base); });
}

void DeletePagesWhichContainsTextStringExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const std::optional<std::u16string> text = AskSearchText(form);
    // Read after the search dialog has closed and before the work starts, so the search gets the
    // page that was current at that moment.
    const auto from = static_cast<int32_t>(std::lround(doc.view.pageed));
    // Pages marked before stay marked; "Delete marked pages finally" runs whatever the answer.
    form.RunDocumentWork([&] {
        if (text) {
            DeletePagesWhichContainsTextString(doc, *text, from);
        } else {
            DeleteMarkedPagesExecute(doc);
        }
    });
}

// The unit of the length dialogs and its points per unit for "Change size...".
LengthUnit DialogUnit(const DocumentState& doc) {
    return InterfaceLengthUnit(doc.translation.TranslationLanguage, doc.program.options.LanguageEnglish2);
}

PageBox DialogBox(double width, double height, double left, double bottom) { return {width, height, left, bottom, false}; }

// A dialog of one or two numbers ("Scale", "Move"); the values, or nothing when cancelled.
std::optional<std::vector<double>> AskNumbers(TMainForm& form, const char* objectname, const QString& title,
                                              const std::vector<std::pair<const char*, QString>>& fields,
                                              const std::vector<double>& start, double minimum, double maximum,
                                              const QString& unit) {
    // Builds one row for each entry of fields. start is read by the same index, so it needs at
    // least as many entries as fields. The values come back in the order of fields, which is why
    // callers can read X as [0] and Y as [1].
    QDialog dialog(&form);
    dialog.setObjectName(objectname);
    dialog.setWindowTitle(title);
    auto* layout = new QFormLayout(&dialog);
    std::vector<QDoubleSpinBox*> edits;
    for (size_t i = 0; i < fields.size(); ++i) {
        auto* edit = new QDoubleSpinBox(&dialog);
        edit->setObjectName(fields[i].first);
        // The order of these three calls matters. The spin box rounds its limits and value to the
        // decimals set, and it clamps a value to the range in force. With Qt's default upper limit
        // of 99.99, setting the scale of 100 before the range would leave 99.99.
        edit->setDecimals(4);
        edit->setRange(minimum, maximum);
        edit->setValue(start[i]);
        // The suffix is just shown in the field; value() returns the number without it.
        if (!unit.isEmpty()) edit->setSuffix(' ' + unit);
        layout->addRow(fields[i].second, edit);
        edits.push_back(edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<double> values;
    for (QDoubleSpinBox* e : edits) values.push_back(e->value());
    return values;
}

// The view's page rounded to a whole number, or 0 when that is not a page of the document, so
// callers test for 0 before they use it. Halves go to the even neighbour in the default rounding
// mode: 2.5 gives 2 and 3.5 gives 4. An empty document always gives 0.
int32_t CurrentPage(const DocumentState& doc) {
    const double p = std::nearbyint(doc.view.pageed);
    return p >= 1 && p <= doc.pages.count ? static_cast<int32_t>(p) : 0;
}

void PageScale1Click(TMainForm& form) {
    DocumentState& doc = form.doc();
    const int32_t p = CurrentPage(doc);
    if (p == 0) return;
    // The value stays a percentage all the way: half size reaches PageScale as 50, not as 0.5.
    const auto v = AskNumbers(form, "ScaleForm", QObject::tr("Scale"), {{"ScaleEd", QObject::tr("Scale:")}}, {100}, 1,
                              1000, "%");
    if (!v) return;
    form.RunDocumentWork([&] { PageScale(doc, p, (*v)[0]); });
}

void PageMove1Click(TMainForm& form) {
    DocumentState& doc = form.doc();
    const int32_t p = CurrentPage(doc);
    if (p == 0) return;
    // The numbers are handed on as typed, without conversion. This flag tells PageMove which unit
    // they are in, and the same flag picks the suffix shown in the dialog, so the two can not
    // disagree.
    const bool inches = DialogUnit(doc) == LengthUnit::Inch;
    const auto v = AskNumbers(form, "MoveForm", QObject::tr("Move"),
                              {{"MoveXEd", QObject::tr("X:")}, {"MoveYEd", QObject::tr("Y:")}}, {0, 0}, -100000, 100000,
                              inches ? "inch" : "mm");
    if (!v) return;
    form.RunDocumentWork([&] { PageMove(doc, p, (*v)[0], (*v)[1], inches); });
}

void AddCropMarginActionExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (CurrentPage(doc) == 0) return;
    const bool inches = DialogUnit(doc) == LengthUnit::Inch;
    // The starting margin is a round number in either unit; 0.1 inch is 2.54 mm, so the two
    // presets are close but not equal.
    const double start = inches ? 0.1 : 2;
    const auto v = AskNumbers(form, "MoveForm", QObject::tr("Move"),
                              {{"MoveXEd", QObject::tr("X:")}, {"MoveYEd", QObject::tr("Y:")}}, {start, start},
                              -100000, 100000, inches ? "inch" : "mm");
    if (!v) return;
    // The page is noted before the work and put back as its last step, so the document is shown
    // again at the page the user was on.
    const int32_t current = CurrentPage(doc);
    form.RunDocumentWork([&] {
        AddCropMargin(doc, (*v)[0], (*v)[1], inches);
        doc.view.pageed = current;
    });
}

// Renders a page for the empty-page test: the page painter into a picture at 0.72 pixels per point.
std::optional<RenderedPage> RenderForEmptyTest(DocumentState& doc, int32_t p, double zoom) {
    // Paints without a real view: the host is a NullViewHost and the picture lands in bit. The
    // result is a plain array of 32-bit pixels, or nothing when the page could not be painted.
    NullViewHost host;
    PaintPageArgs args;
    args.page = p;
    args.zoom = zoom;
    args.dpi = 72;
    args.annotations = true;
    TBitmapPart bit;
    PaintPageResult r;
    // The painter can ask to be called again through paintagain. The limit of 8 passes keeps a
    // page that goes on asking from looping forever; the result of the last pass is then used.
    for (int i = 0; i < 8; ++i) {
        r = PaintPage(doc, host, args, bit);
        if (!r.paintagain) break;
    }
    if (!r.painted || bit.image.isNull()) return std::nullopt;
    // With this format each pixel takes 32 bits, which is what allows a scan line to be read as
    // uint32_t below.
    const QImage image = bit.image.convertToFormat(QImage::Format_RGB32);
    RenderedPage out;
    out.width = image.width();
    out.height = image.height();
    // Both factors are widened before they are multiplied, so the product is not computed in int,
    // where a very large picture could overflow.
    out.pixels.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        // Rows are appended from top to bottom, width pixels each, so pixel (x, y) ends up at
        // index y * width + x.
        out.pixels.insert(out.pixels.end(), row, row + image.width());
    }
    return out;
}

void FileReducefilesize1Click(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    int32_t n = 0;
    form.RunDocumentWork([&] { n = FileReducefilesize(doc); });
    // The count is shown after the work in any case, also when it is 0.
    QMessageBox::information(&form, Message(doc, 175), Message(doc, 174) + ' ' + QString::number(n));
}

void RemoveAllEmbeddedFontsBtnExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const std::optional<std::string> file = AskSaveName(form);
    if (!file) return;
    bool written = false;
    int32_t n = 0;
    // The count comes back through the pointer, the success as the return value. The message
    // appears just when the file was written.
    form.RunDocumentWork([&] { written = RemoveAllEmbeddedFontsAndSave(doc, *file, &n); });
    if (written) QMessageBox::information(&form, Message(doc, 175), Message(doc, 174) + ' ' + QString::number(n));
}

// Pages compared as the view shows them: at the view's zoom and resolution.
void RemoveDuplicatesByPixels(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    // RenderForEmptyTest paints at a fixed 72 dpi, so the view's resolution has to go into the
    // zoom. On a view of 96 dpi the zoom grows by 96 / 72, about 1.33.
    const double zoom = doc.view.zoomed * form.view().dpi() / 72;
    form.RunDocumentWork([&] { RemoveDuplicatePagesComparePixels(doc, RenderForEmptyTest, zoom); });
}

void RemoveInvalidPicturesExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    int32_t n = 0;
    form.RunDocumentWork([&] { n = RemoveInvalidPictures(doc); });
    QMessageBox::information(&form, Message(doc, 179), Message(doc, 178) + ' ' + QString::number(n));
}

}  // namespace

// Works on the rows selected in the page list, so a caller that wants a certain page resized has
// to select its row first. The dialog starts with the sizes of the first selected page, and what
// is chosen there goes to ChangeSize for the whole selection.
void ChangeSizeBtnClick(TMainForm& form) {
    DocumentState& doc = form.doc();
    const std::vector<int32_t> pages = SelectedPages(doc);
    if (pages.empty()) return;
    const LengthUnit unit = DialogUnit(doc);
    // Points per dialog unit: 72 for inches, 72 / 25.4 or about 2.835 for millimetres. A page
    // 595.28 points wide is therefore shown as 210 mm. The same k goes to ChangeSize with the
    // chosen values, which are still in the dialog's unit.
    const double k = unit == LengthUnit::Inch ? 72 : 72 / kMillimetresPerInch;
    const PageResizeValues shown = PageSizeValuesOf(doc.pages[static_cast<size_t>(pages.front() - 1)], k);
    PageSizeValues start;
    start.unit = unit;
    start.media = DialogBox(shown.width, shown.height, shown.left, shown.bottom);
    start.usecrop = shown.usecrop;
    start.crop = DialogBox(shown.cropwidth, shown.cropheight, shown.cropleft, shown.cropbottom);
    start.useFreeZoom = true;
    start.zoom = 100;
    TPageSizeForm dialog(&form);
    dialog.setValues(start);
    // The zoom proportional to the page width compares with the crop width as the dialog shows it.
    const double w0 = dialog.values().crop.width;
    if (dialog.exec() != QDialog::Accepted) return;
    const PageSizeValues chosen = dialog.values();
    PageResizeValues v;
    v.width = chosen.media.width;
    v.height = chosen.media.height;
    v.left = chosen.media.left;
    v.bottom = chosen.media.bottom;
    v.usecrop = chosen.usecrop;
    v.cropwidth = chosen.crop.width;
    v.cropheight = chosen.crop.height;
    v.cropleft = chosen.crop.left;
    v.cropbottom = chosen.crop.bottom;
    v.zoom = chosen.zoom;
    // The dialog offers a free zoom or one that follows the page width, so one flag is the
    // opposite of the other.
    v.proportional = !chosen.useFreeZoom;
    // Kept as the exact floating point value, not rounded to a page, and restored inside the work
    // before the document is shown again.
    const double current = doc.view.pageed;
    form.RunDocumentWork([&] {
        ChangeSize(doc, pages, v, k, w0);
        doc.view.pageed = current;
    });
}

void ConnectPagePartCommands(TMainForm& form) {
    // The form is both the captured object and the context of the connection. Qt drops the
    // connection when the form is destroyed, so a slot can not run with a reference to a form that
    // is gone.
    const auto on = [&form](const char* name, auto&& slot) {
        QObject::connect(form.action(name), &QAction::triggered, &form, slot);
    };
    // Slots that capture doc refer to the form's DocumentState itself, not to a copy, so they see
    // its state at the time of the click.
    DocumentState& doc = form.doc();
    on("PagesExtractpages1", [&form] { ExtractPagesBtnClick(form); });
    on("SplitPDFBtn", [&form] { SplitIntoFilesClick(form); });
    on("SplitintoSepSearchTextBtn", [&form] { SplitintoSepSearchTextBtnExecute(form); });
    on("SplitDoublePagesBtn", [&form, &doc] {
        if (doc.pages.count > 0) form.RunDocumentWork([&doc] { SplitDoublePagesBtnExecute(doc); });
    });
    on("AddPagesOnlyFilesBtn", [&form, &doc] {
        std::vector<std::string> files = AskPdfFiles(form, "OpenDialog1");
        if (files.empty()) return;
        // MergeCycle receives the files in the reverse of the dialog's order: a, b, c are passed
        // as c, b, a.
        std::reverse(files.begin(), files.end());
        form.RunDocumentWork([&] { MergeCycle(doc, files); });
    });
    on("AlternateMixAction", [&form, &doc] {
        if (doc.pages.count == 0) return;
        std::vector<std::string> files = AskPdfFiles(form, "OpenDialog4");
        if (files.empty()) return;
        // Reversed in the same way as for adding files, here for the mixing of pages.
        std::reverse(files.begin(), files.end());
        form.RunDocumentWork([&] { AlternateMixActionExecute(doc, files); });
    });
    on("DeleteMarkedPages", [&form, &doc] { form.RunDocumentWork([&doc] { DeleteMarkedPagesExecute(doc); }); });
    on("DeletePagesWhichContainsTextString", [&form] { DeletePagesWhichContainsTextStringExecute(form); });
    on("PropertiesChangesize1", [&form] { ChangeSizeBtnClick(form); });
    on("PageChangeSizebtn", [&form, &doc] {
        const int32_t p = CurrentPage(doc);
        if (p == 0) return;
        // ChangeSizeBtnClick takes its pages from the selection, so the current page is selected
        // first. Page p is row p - 1.
        SelectPageRows(doc, {p - 1});
        ChangeSizeBtnClick(form);
    });
    on("PageScale1", [&form] { PageScale1Click(form); });
    on("PageMove1", [&form] { PageMove1Click(form); });
    on("AddCropMarginAction", [&form] { AddCropMarginActionExecute(form); });
    // This and the next command share one function; the flag is true for text and false for
    // pictures.
    on("RemoveText", [&form, &doc] { form.RunDocumentWork([&doc] { RemoveObjectsOfKind(doc, true); }); });
    on("RemoveAllPictures", [&form, &doc] { form.RunDocumentWork([&doc] { RemoveObjectsOfKind(doc, false); }); });
    on("RemoveShadingAction", [&form, &doc] {
        const double current = doc.view.pageed;
        form.RunDocumentWork([&doc, current] {
            RemoveShadingActionExecute(doc);
            doc.view.pageed = current;
        });
    });
    on("Action13", [&form] { RemoveInvalidPicturesExecute(form); });
    on("FileReducefilesize1", [&form] { FileReducefilesize1Click(form); });
    on("DelEmptyPagesBtn", [&form, &doc] {
        // This command and the next one use the same renderer for the test and differ just in the
        // last argument.
        form.RunDocumentWork([&doc] { DelEmptyPagesBtnExecute(doc, RenderForEmptyTest, false); });
    });
    on("DelEmptyPagesnotonlymarkAction", [&form, &doc] {
        form.RunDocumentWork([&doc] { DelEmptyPagesBtnExecute(doc, RenderForEmptyTest, true); });
    });
    on("RemoveDuplicatepages", [&form, &doc] { form.RunDocumentWork([&doc] { RemoveDuplicatepagesExecute(doc); }); });
    on("RemoveDoublicatePagesComparePixelsAction", [&form] { RemoveDuplicatesByPixels(form); });
    on("RemoveAllEmbeddedFontsBtn", [&form] { RemoveAllEmbeddedFontsBtnExecute(form); });
}

}  // namespace halvora
