/*
 * Lets the user type the pages to extract and turns the text into page numbers. The text is parsed
 * anew on each change to decide whether OK is enabled, and again when the caller asks for the
 * pages, so both follow the same rule.
 */
#include "gui/page_choice_dialog.h"

#include "gui/dialog_buttons.h"
#include "gui/page_range_text.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace halvora {

TPageChoiceForm::TPageChoiceForm(const std::vector<int32_t>& proposed, int32_t pagecount, QWidget* parent)
    : QDialog(parent), pagecount_(pagecount) {
    setObjectName("PageChoiceForm");
    setWindowTitle(tr("Extract pages"));
    pagesed_ = new QLineEdit(PageRangeText(proposed), this);
    pagesed_->setObjectName("pagesed");
    pagesed_->selectAll();
    auto* buttons = OkCancel(this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Pages:"), pagesed_);
    form->addRow(new QLabel(tr("Page numbers and ranges from 1 to %1, e.g. \"1-3, 5\"").arg(pagecount), this));
    form->addRow(buttons);
    const auto check = [this] { ok_->setEnabled(!pages().empty()); };
    connect(pagesed_, &QLineEdit::textChanged, this, check);
    // Run once by hand, since the proposed text was set before the signal was connected.
    check();
}

std::vector<int32_t> TPageChoiceForm::pages() const {
    return ParsePageRange(pagesed_->text(), pagecount_).value_or(std::vector<int32_t>{});
}

}  // namespace halvora
