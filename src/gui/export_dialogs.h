// The dialogs of the page exports: the output resolution of the EMF export, the resolution,
// quality and page range of page pictures, and the output folder of the flip-page site.
#pragma once

#include "export/page_pictures.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace halvora {

// "Output resolution": "Image resolution:" in per cent, 10 to 10000 in steps of 5.
class TOutputResForm final : public QDialog {
    Q_OBJECT
public:
    explicit TOutputResForm(QWidget* parent = nullptr);
    int resolution() const;

private:
    QSpinBox* resolution_ = nullptr;
};

// "Choose bitmap resulution and quality".
class TBitmapResolution final : public QDialog {
    Q_OBJECT
public:
    explicit TBitmapResolution(QWidget* parent = nullptr);
    PagePictureOptions options() const;
    void setResolution(int dpi);
    void setPageRange(int from, int to);

private:
    QSpinBox* resolution_ = nullptr;
    QSpinBox* compression_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* range_ = nullptr;
    QSpinBox* frompageed_ = nullptr;
    QSpinBox* topageed_ = nullptr;
};

// "Create flip pages website...": the output folder.
class TSelectFolderForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFolderForm(QWidget* parent = nullptr);
    QString folder() const;
    void setFolder(const QString& folder);

private:
    QLineEdit* DirectoryEdit1 = nullptr;
};

}  // namespace halvora
