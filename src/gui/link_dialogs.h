// "Add link annotation" and "Select link location": the target of a new link, and its
// destination picked with a click on a page preview.
#pragma once

#include "app/dialogs/link_values.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

namespace halvora {

class DocumentState;
class ViewHost;

// The page preview: the page painted by the page painter at (5, 5) and a red cross at the
// destination.
class LocationPreview final : public QWidget {
    Q_OBJECT
public:
    LocationPreview(QWidget* parent, DocumentState& doc, ViewHost& host, LinkLocation& location);
    void setPage(int32_t page, double zoom);
    double dpi() const;
    double zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Repaint();

    DocumentState& doc_;
    ViewHost& host_;
    LinkLocation& location_;
    int32_t page_ = 1;
    double zoom_ = 50;
    QImage picture_;
};

class TSelectLocationForm final : public QDialog {
    Q_OBJECT
public:
    // location: the destination (globalxp, globalyp), changed by clicks.
    TSelectLocationForm(QWidget* parent, DocumentState& doc, ViewHost& host, LinkLocation& location);
    int32_t page() const;
    QSpinBox* ZoomEd3 = nullptr;
    QSpinBox* PageED3 = nullptr;
    QPushButton* SetTo00Btn = nullptr;
    QScrollArea* ScrollBox3 = nullptr;
    LocationPreview* PaintBox3 = nullptr;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void PageChanged();

    DocumentState& doc_;
    LinkLocation& location_;
};

class TAddLinkForm final : public QDialog {
    Q_OBJECT
public:
    TAddLinkForm(QWidget* parent, DocumentState& doc, ViewHost& host, LinkLocation& location);
    void setValues(const AddLinkValues& values);
    AddLinkValues values() const;
    // Shows the location dialog and takes its page, however it was closed.
    void ClickIntoBtnClick();

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QSpinBox* PageEd = nullptr;
    QLineEdit* LinkDestEd = nullptr;
    QLineEdit* LaunchEd = nullptr;
    QPushButton* ClickIntoBtn = nullptr;

private:
    DocumentState& doc_;
    ViewHost& host_;
    LinkLocation& location_;
};

std::optional<AddLinkValues> AskLinkTarget(QWidget* parent, DocumentState& doc, ViewHost& host, LinkLocation& location,
                                           const AddLinkValues& current = {});

}  // namespace halvora
