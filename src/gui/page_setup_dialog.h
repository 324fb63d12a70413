// "Page setup": the printing resolution, scale mode, scale, moves and margins, with a preview of
// the page on the printer's paper and the printer's own set-up dialog.
#pragma once

#include "app/dialogs/length_dialogs.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPrinter;
class QPushButton;

namespace halvora {

// The preview box: the paper in the printer's proportion and the page picture on it.
class PageSetupPreviewBox final : public QWidget {
    Q_OBJECT
public:
    explicit PageSetupPreviewBox(QWidget* parent);
    std::function<std::optional<PageSetupPreview>()> geometry;
    QImage picture;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TPageSetupForm final : public QDialog {
    Q_OBJECT
public:
    // printer: the printer the set-up applies to, owned by the caller.
    TPageSetupForm(QWidget* parent, QPrinter& printer);
    ~TPageSetupForm() override;
    // The page's size in inches (pw, ph) and its picture (di).
    void setPage(double widthInches, double heightInches, const QImage& picture);
    void setValues(const PageSetupValues& values);
    PageSetupValues values() const;
    // The preview's geometry in the box as it is now.
    std::optional<PageSetupPreview> previewGeometry() const;
    PrinterPage printerPage() const;

    QDoubleSpinBox* DPIEd = nullptr;
    QCheckBox* UsePhysicalResCheck = nullptr;
    QComboBox* ScaleMode = nullptr;
    QDoubleSpinBox* ZoomEd = nullptr;
    QDoubleSpinBox* MoveXEd = nullptr;
    QDoubleSpinBox* MoveYEd = nullptr;
    QDoubleSpinBox* MarginXEd = nullptr;
    QDoubleSpinBox* MarginYEd = nullptr;
    PageSetupPreviewBox* PaintBox1 = nullptr;
    QPushButton* PrinterSetupBtn = nullptr;
    QPushButton* DefaultBtn = nullptr;

private:
    void DefaultBtnClick();
    void PrinterSetupBtnClick();

    QPrinter& printer_;
    double pw_ = 0, ph_ = 0;
};

// Shows the dialog for the printer and page; the values after OK.
std::optional<PageSetupValues> AskPageSetup(QWidget* parent, QPrinter& printer, const PageSetupValues& current,
                                            double widthInches, double heightInches, const QImage& picture);

}  // namespace halvora
