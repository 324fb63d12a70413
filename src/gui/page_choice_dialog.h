// The page choice of "Extract pages...": the pages to write, typed as "1-3, 5".
#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

class QLineEdit;
class QPushButton;

namespace halvora {

// Proposed with the given pages; OK stays grey while the text names no page of the document.
class TPageChoiceForm final : public QDialog {
    Q_OBJECT
public:
    TPageChoiceForm(const std::vector<int32_t>& proposed, int32_t pagecount, QWidget* parent);
    QLineEdit* pagesEdit() const { return pagesed_; }
    QPushButton* okButton() const { return ok_; }
    // The pages typed, in the order given; empty while the text is not valid.
    std::vector<int32_t> pages() const;

private:
    int32_t pagecount_;
    QLineEdit* pagesed_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace halvora
