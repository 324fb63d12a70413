// Crop boxes, white margins, the content editor, the layer comparison and link opening in the
// main window.
#include "gui/page_commands.h"

#include "document/content_editor.h"
#include "document/crop_box.h"
#include "document/layer_comparison.h"
#include "document/link_open.h"
#include "pdf/content/content_splice.h"
#include "edit/tools/page_gestures.h"
#include "gui/content_edit_dialogs.h"
#include "gui/length_pair_dialogs.h"
#include "gui/main_form.h"
#include "gui/number_boxes.h"
#include "gui/page_view_tools.h"
#include "gui/picture_dialogs.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "render/page_picture.h"
#include "render/white_margins.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>

namespace halvora {

namespace {

// The current page, when it is one of the document.
std::optional<int32_t> CurrentPage(DocumentState& doc) {
    // Page numbers start at 1. Testing for less than 1 first keeps zero and negative numbers away
    // from the unsigned cast, where -1 would become a huge value.
    const int32_t page = CurrentPageNumber(doc);
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return std::nullopt;
    return page;
}

// The shared last step of the commands that changed a page: the view is refreshed first, then the
// form is told that the document changed. Commands that return early because nothing changed must
// not get here.
void AfterPageChange(TMainForm& form) {
    form.RefreshActiveView();
    form.documentChangedByPages();
}

// "Mode": the combination and the displacement, kept between runs.
std::optional<LayerComparison> AskDifferenceMode(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName("DifferenceModeForm");
    dialog.setWindowTitle(QObject::tr("Mode"));
    auto* r1 = new QRadioButton(QObject::tr("Show difference of text and graphic"), &dialog);
    r1->setObjectName("RadioButton1");
    auto* r2 = new QRadioButton(QObject::tr("Show both layers at a different position"), &dialog);
    r2->setObjectName("RadioButton2");
    auto* r3 = new QRadioButton(
        QObject::tr("Show difference of text and graphic and text layer at a different position"), &dialog);
    r3->setObjectName("RadioButton3");
    QSpinBox* dx = NumberBox(&dialog, "DisplaceXEd", 0, 100, 1, 5);
    QSpinBox* dy = NumberBox(&dialog, "DisplaceYEd", 0, 100, 1, 5);
    const auto storage = TMainForm::FormStorage();
    // Stored modes are not in the order of the buttons: 1 is the first button, 2 the third, and 0
    // or any other number the second. With nothing stored the second button is therefore checked.
    const int mode = storage->value("DifferenceModeForm/mode", 0).toInt();
    (mode == 1 ? r1 : mode == 2 ? r3 : r2)->setChecked(true);
    // The spin box clamps what it is given, so a stored number outside its range cannot reach the
    // comparison.
    dx->setValue(storage->value("DifferenceModeForm/displacex", 5).toInt());
    dy->setValue(storage->value("DifferenceModeForm/displacey", 5).toInt());

    auto* form = new QFormLayout;
    form->addRow(QObject::tr("Displacement in X direction:"), dx);
    form->addRow(QObject::tr("Displacement in Y direction:"), dy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    for (QWidget* w : {static_cast<QWidget*>(r1), static_cast<QWidget*>(r2), static_cast<QWidget*>(r3)}) layout->addWidget(w);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Leaving here on Cancel comes before the writes below, so the settings of the last accepted
    // run stay stored.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    LayerComparison how;
    // The reverse of the mapping used when the dialog was filled; the two must change together.
    // Checking the third button stores 2, which checks the third button again next time.
    how.mode = r1->isChecked() ? 1 : r3->isChecked() ? 2 : 0;
    how.displacex = dx->value();
    how.displacey = dy->value();
    storage->setValue("DifferenceModeForm/mode", how.mode);
    storage->setValue("DifferenceModeForm/displacex", how.displacex);
    storage->setValue("DifferenceModeForm/displacey", how.displacey);
    return how;
}

}  // namespace

void EditCropBoxExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    const std::optional<int32_t> page = CurrentPage(doc);
    if (!page) return;
    // The dialog starts from the page's present margins. Pages are numbered from 1 but stored from
    // 0, so page 3 is read at index 2.
    const std::optional<CropBoxValues> values =
        AskCropBox(&form, CropMarginsOf(doc.pages[static_cast<size_t>(*page - 1)]));
    if (!values) return;
    EditCropBoxApply(doc, *page, *values);
    AfterPageChange(form);
}

void PageRemovecropbox1Click(TMainForm& form) {
    const std::optional<int32_t> page = CurrentPage(form.doc());
    // A false result from RemoveCropBox ends the command without a refresh and without reporting a
    // change.
    if (!page || !RemoveCropBox(form.doc(), *page)) return;
    AfterPageChange(form);
}

void PageCrop1Click(TMainForm& form) {
    // This only hands over to the page tools' gesture object for the current page, so unlike its
    // neighbours it neither looks up the page nor reports a change here.
    form.pageTools().gestures().StartPageCrop(CropPages::Current);
}

void RemoveWhiteMarginsActionExecute(TMainForm& form) {
    const std::optional<int32_t> page = CurrentPage(form.doc());
    if (!page) return;
    // The view's resolution and the form are passed on for the margin search; only a true result
    // is reported as a page change.
    if (RemoveWhiteMarginsExecute(form.doc(), form, *page, form.view().dpi())) AfterPageChange(form);
}

// Takes the page's content as text, lets the user edit it in a modal dialog and writes the whole
// text back. A page that yields no text opens no editor. The text is UTF-16 both ways, so the
// conversion to and from QString loses nothing.
void EditBtnClick(TMainForm& form) {
    DocumentState& doc = form.doc();
    const std::optional<int32_t> page = CurrentPage(doc);
    if (!page) return;
    const std::optional<std::u16string> text = PageContentEditText(doc, *page);
    if (!text) return;
    TEditContentForm editor(doc.translation, doc.services().messages, &form);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The style hint and fixed pitch guide Qt's font matching towards another fixed-width font
    // should the system's one not be available.
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    editor.memo()->setFont(mono);
    // With wrapping off, each line on screen is one line of the content, and long lines scroll
    // sideways.
    editor.memo()->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.setText(QString::fromStdU16String(*text));
    // The page changes only on "Change content".
    if (editor.exec() != QDialog::Accepted) return;
    ChangePageContent(doc, *page, editor.text().toStdU16String());
    AfterPageChange(form);
}

void ShowLayerDifference(TMainForm& form, const LayerComparison& how) {
    DocumentState& doc = form.doc();
    const std::optional<int32_t> page = CurrentPage(doc);
    if (!page) return;
    // Zoom and resolution are read once before the comparison, so each picture painted through the
    // callback has the same scale and the pictures can be compared point by point.
    const double zoom = doc.view.zoomed, dpi = form.view().dpi();
    const std::optional<dib> result = CompareLayers(doc, how, [&](DocumentState& d, dib& out) {
        return PaintPageToDib(d, form, *page, zoom, dpi, out);
    });
    // The view is refreshed before the result is tested, so it is also brought up to date when the
    // comparison gives no picture.
    form.RefreshActiveView();
    if (!result) return;
    ShowPicture(&form, DibToQImage(*result));
}

void ShowDifferenceBtnExecute(TMainForm& form) {
    if (const std::optional<LayerComparison> how = AskDifferenceMode(&form)) ShowLayerDifference(form, *how);
}

void OpenLinkTarget(QWidget* parent, DocumentState& doc, const std::string& execute) {
    const std::filesystem::path name = doc.opening.afilename;
    // The plan gets the document's own folder to judge file targets by. A document without a file
    // name yet passes an empty path.
    const LinkOpenPlan plan = PlanLinkOpen(execute, name.empty() ? std::filesystem::path() : name.parent_path());
    const QString shown = QString::fromStdString(execute);
    if (plan.kind == LinkOpenKind::Refused) {
        // Both texts go into one arg call, which fills the two places in a single pass. With two
        // chained calls, a "%2" inside the link's own text would be replaced by the reason.
        QMessageBox::warning(parent, QObject::tr("Link"),
                             QObject::tr("The link target is not opened: %1\n%2").arg(shown, QString::fromStdString(plan.reason)));
        return;
    }
    // No is the default button, so pressing Enter without reading does not open the target;
    // anything but Yes ends here.
    const auto answer = QMessageBox::question(parent, QObject::tr("Link"),
                                              QObject::tr("Open the link target?\n%1").arg(shown),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    // A file must go through fromLocalFile, which escapes characters that have a meaning in
    // addresses. Parsed as an address, a name such as "a#b.pdf" would lose everything from the "#"
    // on.
    const QUrl url = plan.kind == LinkOpenKind::WebAddress ? QUrl(QString::fromStdString(plan.target))
                                                           : QUrl::fromLocalFile(QFile::decodeName(plan.target.c_str()));
    QDesktopServices::openUrl(url);
}

}  // namespace halvora
