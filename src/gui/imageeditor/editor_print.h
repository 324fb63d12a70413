// "Print picture...": the size of the picture on the page (full page or percentages, the aspect
// ratio kept, centred) with a preview of the printer's page.
#pragma once

#include "imageeditor/print_layout.h"
#include "platform/dib/dib.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QPrinter;
class QRadioButton;
class QSpinBox;

namespace halvora {

class TPrintForm;

class PrintPreviewBox final : public QWidget {
    Q_OBJECT
public:
    PrintPreviewBox(TPrintForm& form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPrintForm& form_;
};

class TPrintForm final : public QDialog {
    Q_OBJECT
public:
    // The picture is lent for the preview while the dialog is open.
    TPrintForm(const dib& picture, QPrinter& printer, QWidget* parent);
    PrintChoice choice() const;
    // The printable page in printer pixels.
    int32_t pageWidth() const;
    int32_t pageHeight() const;
    const dib& picture() const { return di_; }

    PrintPreviewBox* PrintPaintBox = nullptr;
    QRadioButton* UseFullCheck = nullptr;
    QRadioButton* UserdefCheck = nullptr;
    QSpinBox* BreitEdit = nullptr;
    QSpinBox* HochEdit = nullptr;
    QCheckBox* SverhCheck = nullptr;
    QCheckBox* ZentrCheck = nullptr;

    void BreitEditChange();
    void HochEditChange();

private:
    const dib& di_;
    QPrinter& printer_;
    bool inedit_ = false;
};

// Prints the picture on one page of the printer; false when the printer could not begin.
bool PrintPictureOn(QPrinter& printer, const dib& picture, const PrintChoice& choice, const QString& title);

}  // namespace halvora
