// The shrink dialog and the shrink and repair commands of the main window.
#include "gui/shrink_dialog.h"
#include "gui/dialog_buttons.h"

#include "gui/main_form.h"
#include "model/document_state.h"
#include "pdf/writer/page_regeneration.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

namespace {

// The first item ends up current without a further call, because adding items to an empty combo
// box selects index 0.
QComboBox* List(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

// The range has to be set before the value: a new spin box runs from 0 to 99, so a start value of
// 2000 would be cut to 99 if it came first.
QSpinBox* Number(QWidget* parent, const char* name, int low, int high, int value, const QString& suffix = {}) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

}  // namespace

TShrinkPDFForm::TShrinkPDFForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ShrinkPDFForm");
    setWindowTitle(tr("Shrink PDF"));
    // A default-constructed ShrinkSettings gives the start values of the check box and of the
    // numbers, except the pixel limit, which starts at the 2000 written here.
    const ShrinkSettings d;
    BWList_ = List(this, "BWList", {tr("JBIG2"), tr("CCITT fax compression")});
    PalettePics_ = List(this, "PalettePics", {tr("Convert to true color image"), tr("Flate compression")});
    TrueColorPics_ = List(this, "TrueColorPics", {tr("JPEG2000"), tr("JPEG")});
    ReduceResEd_ = Number(this, "ReduceResEd", 1, 100, static_cast<int>(d.ReduceResEd), " %");
    LimitCheck_ = new QCheckBox(tr("Limit picture width/height to:"), this);
    LimitCheck_->setObjectName("LimitCheck");
    LimitCheck_->setChecked(d.LimitCheck);
    MaxPixEd_ = Number(this, "MaxPixEd", 1, 100000, 2000, tr(" pixels"));
    // Set by hand as well as by the connection below, since toggled fires only on a later change
    // and not for the state the box starts with.
    MaxPixEd_->setEnabled(d.LimitCheck);
    connect(LimitCheck_, &QCheckBox::toggled, MaxPixEd_, &QWidget::setEnabled);
    JpegEd_ = Number(this, "JpegEd", 1, 100, static_cast<int>(d.JpegEd));
    Jpeg2000ED_ = Number(this, "Jpeg2000ED", 1, 1000, static_cast<int>(d.Jpeg2000ED));

    auto* form = new QFormLayout;
    form->addRow(tr("Compression for Black/White pictures:"), BWList_);
    form->addRow(tr("Compression for color palette pictures:"), PalettePics_);
    form->addRow(tr("Compression for true color pictures:"), TrueColorPics_);
    form->addRow(tr("Reduce image resolution to:"), ReduceResEd_);
    form->addRow(LimitCheck_, MaxPixEd_);
    form->addRow(tr("JPEG compression (100=best quality; 1=best compression):"), JpegEd_);
    form->addRow(tr("JPEG 2000 compression (file size one-tenth of a percent of uncompressed size):"), Jpeg2000ED_);
    auto* buttons = OkCancel(this);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
}

// Index 0 means JBIG2, conversion to true colour and JPEG2000, in the item order of the
// constructor.
void TShrinkPDFForm::ResetLists() {
    for (QComboBox* list : {BWList_, PalettePics_, TrueColorPics_}) list->setCurrentIndex(0);
}

// List choices leave as bare indices, so the order of the items in the constructor is part of
// their meaning: BWList 1 is CCITT fax and TrueColorPics 1 is JPEG. Reordering the items would
// silently change what is asked for. MaxPixEd is filled in even when LimitCheck is off, so a
// reader has to look at LimitCheck first.
ShrinkSettings TShrinkPDFForm::settings() const {
    ShrinkSettings s;
    s.BWList = BWList_->currentIndex();
    s.PalettePics = PalettePics_->currentIndex();
    s.TrueColorPics = TrueColorPics_->currentIndex();
    s.ReduceResEd = ReduceResEd_->value();
    s.LimitCheck = LimitCheck_->isChecked();
    s.MaxPixEd = MaxPixEd_->value();
    s.JpegEd = JpegEd_->value();
    s.Jpeg2000ED = Jpeg2000ED_->value();
    return s;
}

void ConnectShrinkAndRepair(TMainForm& form) {
    // The window is the parent and deletes the dialog. One instance serves every run of the
    // command, which is why entered numbers survive from one run to the next.
    auto* dialog = new TShrinkPDFForm(&form);
    QObject::connect(form.action("ShrinkPDF"), &QAction::triggered, &form, [&form, dialog] {
        if (form.doc().pages.count == 0) return;
        // Needed before each run because the reused dialog would otherwise still show the last
        // list choices.
        dialog->ResetLists();
        if (dialog->exec() != QDialog::Accepted) return;
        const ShrinkSettings settings = dialog->settings();
        // The work refers to the local settings and does not copy them, so it has to be finished
        // before this handler returns.
        form.RunDocumentWork([&form, &settings] { ShrinkPDFExecute(form.doc(), settings); });
    });
    QObject::connect(form.action("RepaitFileAction"), &QAction::triggered, &form, [&form] {
        if (form.doc().pages.count == 0) return;
        // Records that cannot be written are listed in the error-messages window by the repair.
        form.RunDocumentWork([&form] { RepaitFileActionExecute(form.doc()); });
    });
}

}  // namespace halvora
