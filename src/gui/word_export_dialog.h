// The page range dialog of "Export some pages as Word file...".
#pragma once

#include <QDialog>

class QSpinBox;

namespace halvora {

// From and to page, proposed as the whole document each time.
class TExtractToWordForm final : public QDialog {
    Q_OBJECT
public:
    TExtractToWordForm(int pagecount, QWidget* parent);
    int from() const;
    int to() const;

private:
    QSpinBox* frompageed_ = nullptr;
    QSpinBox* topageed_ = nullptr;
};

}  // namespace halvora
