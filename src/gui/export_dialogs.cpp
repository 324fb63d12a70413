/*
 * Builds three small option dialogs whose widgets are their only state: constructors create the
 * fields, setters write into them and getters read them back, with nothing copied on OK. A getter
 * therefore returns the current field contents after a cancelled dialog as well, so a caller has
 * to look at the dialog's result first.
 */
#include "gui/export_dialogs.h"
#include "gui/dialog_buttons.h"
#include "gui/number_boxes.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

TOutputResForm::TOutputResForm(QWidget* parent) : QDialog(parent) {
    setObjectName("OutputResForm");
    setWindowTitle(tr("Output resolution"));
    auto* form = new QFormLayout(this);
    resolution_ = NumberBox(this, "ResolutionEd", 10, 10000, 5, 100);
    // The suffix is display text only: with "130 %" in the box, resolution() returns 130.
    resolution_->setSuffix(" %");
    form->addRow(tr("Image resolution:"), resolution_);
    form->addRow(OkCancel(this));
}

int TOutputResForm::resolution() const { return resolution_->value(); }

TBitmapResolution::TBitmapResolution(QWidget* parent) : QDialog(parent) {
    setObjectName("BitmapResolution");
    setWindowTitle(tr("Choose bitmap resulution and quality"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    resolution_ = NumberBox(this, "ResolutionEd", 10, 1440, 5, 150);
    resolution_->setSuffix(" DPI");
    form->addRow(tr("Image resolution:"), resolution_);
    auto* presets = new QHBoxLayout;
    // The presets lie inside the box's range of 10 to 1440, so setValue takes them unchanged. The
    // slot captures dpi by value because the loop variable is gone by the time a button is
    // clicked.
    for (const int dpi : {72, 96, 150, 300}) {
        auto* button = new QPushButton(QString::number(dpi) + " DPI", this);
        button->setObjectName(QString("Dpi%1Btn").arg(dpi));
        connect(button, &QPushButton::clicked, this, [this, dpi] { resolution_->setValue(dpi); });
        presets->addWidget(button);
    }
    form->addRow(presets);
    compression_ = NumberBox(this, "CompressionEd", 0, 100, 5, 15);
    form->addRow(tr("Image compression:"), compression_);
    form->addRow(new QLabel(tr("(0 = best Quality; 100 = smallest file)"), this));
    layout->addLayout(form);

    all_ = new QRadioButton(tr("Export all pages"), this);
    all_->setObjectName("AllPagesRadio");
    range_ = new QRadioButton(tr("Export selected page range"), this);
    range_->setObjectName("PageRangeRadio");
    all_->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(all_);
    group->addButton(range_);
    layout->addWidget(all_);
    layout->addWidget(range_);
    auto* pages = new QFormLayout;
    frompageed_ = NumberBox(this, "frompageed", 1, 1000000, 1, 1);
    topageed_ = NumberBox(this, "topageed", 1, 1000000, 1, 1);
    pages->addRow(tr("From page:"), frompageed_);
    pages->addRow(tr("To page:"), topageed_);
    layout->addLayout(pages);
    layout->addWidget(OkCancel(this));
}

PagePictureOptions TBitmapResolution::options() const {
    PagePictureOptions o;
    o.resolution = resolution_->value();
    o.compression = compression_->value();
    // The page numbers below are filled in even when allpages is true, so allpages tells whether
    // they count.
    o.allpages = all_->isChecked();
    o.frompage = frompageed_->value();
    o.topage = topageed_->value();
    return o;
}

// The spin box clamps to its range: setResolution(2000) leaves 1440 and setResolution(5) leaves
// 10.
void TBitmapResolution::setResolution(int dpi) { resolution_->setValue(dpi); }

// Checking range_ clears all_ through the exclusive button group, which is what makes options()
// report allpages as false; setting the numbers alone would not. A page number of 0 is raised to
// 1.
void TBitmapResolution::setPageRange(int from, int to) {
    range_->setChecked(true);
    frompageed_->setValue(from);
    topageed_->setValue(to);
}

TSelectFolderForm::TSelectFolderForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SelectFolderForm");
    setWindowTitle(tr("Create flip pages website..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Output folder for all HTML files and pictures:"), this));
    auto* row = new QHBoxLayout;
    DirectoryEdit1 = new QLineEdit(this);
    DirectoryEdit1->setObjectName("DirectoryEdit1");
    auto* browse = new QPushButton(tr("..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        // Browsing starts at the folder already in the field. A cancelled chooser returns an empty
        // string, and the field then keeps its text.
        const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), DirectoryEdit1->text());
        if (!chosen.isEmpty()) DirectoryEdit1->setText(chosen);
    });
    row->addWidget(DirectoryEdit1);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(OkCancel(this));
}

QString TSelectFolderForm::folder() const { return DirectoryEdit1->text(); }

void TSelectFolderForm::setFolder(const QString& folder) { DirectoryEdit1->setText(folder); }

}  // namespace halvora
