/*
 * Asks for a page range with two spin boxes that start at the first and last page, and hands the
 * chosen numbers back counted from 1.
 */
#include "gui/word_export_dialog.h"
#include "gui/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>

namespace halvora {

TExtractToWordForm::TExtractToWordForm(int pagecount, QWidget* parent) : QDialog(parent) {
    setObjectName("ExtractToWordForm");
    setWindowTitle(tr("Export some pages as Word file"));
    // A page count of 0 or less is treated as 1, so the range is never reversed; 12 pages give 1
    // to 12.
    const int last = std::max(pagecount, 1);
    frompageed_ = new QSpinBox(this);
    frompageed_->setObjectName("frompageed");
    frompageed_->setRange(1, last);
    frompageed_->setValue(1);
    topageed_ = new QSpinBox(this);
    topageed_->setObjectName("topageed");
    topageed_->setRange(1, last);
    topageed_->setValue(last);
    auto* buttons = OkCancel(this);
    auto* form = new QFormLayout(this);
    form->addRow(tr("From page:"), frompageed_);
    form->addRow(tr("To page:"), topageed_);
    form->addRow(buttons);
}

int TExtractToWordForm::from() const { return frompageed_->value(); }
int TExtractToWordForm::to() const { return topageed_->value(); }

}  // namespace halvora
