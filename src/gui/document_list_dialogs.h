// Windows that list parts of the document: the layers with their visibility, the fonts with
// "Save font..." and "Delete font", and the pages of "Add only some pages of a pdf file...".
#pragma once

#include "model/small_dialog_values.h"

#include <QDialog>

#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace halvora {

class DocumentState;
class TMainForm;
class Translation;

// "Layer": "Make visible" and "Make unvisible" switch the selected group; nested lists stay.
class TLayerForm final : public QDialog {
    Q_OBJECT
public:
    TLayerForm(DocumentState& doc, QWidget* parent = nullptr);
    QTreeWidget* tree() const { return TreeView1_; }
    void MakeVisible(bool visible);

private:
    DocumentState& doc_;
    QTreeWidget* TreeView1_ = nullptr;
};

// "Fonts...": one row per font record.
class TFontListForm final : public QDialog {
    Q_OBJECT
public:
    TFontListForm(DocumentState& doc, QWidget* parent = nullptr);
    void Refill();
    QTreeWidget* list() const { return ListView1_; }

    // Saves the selected font's program; nothing without a selection or a program.
    void SaveFontClick();
    void DeleteFontClick();

    // The save dialog: proposes filter 0 (OpenType), 1 (TrueType) or 2 (CFF); empty: cancelled.
    // Tests replace it.
    std::function<QString(int filter)> askFileName;
    // After a font was deleted (the document was opened anew).
    std::function<void()> onDeleted;

private:
    int SelectedRow() const;

    DocumentState& doc_;
    QTreeWidget* ListView1_ = nullptr;
};

// "Add only some pages of a pdf file...": rows are marked deleted or not; a click on a row shows
// its page through onShowPage.
class TAddOnlySomeForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAddOnlySomeForm(Translation& translation, QWidget* parent = nullptr);
    void setPages(const AddOnlySomePages& pages);
    AddOnlySomePages pages() const;
    QTreeWidget* list() const { return ListView1_; }
    void MarkSelected(bool deleted);

    std::function<void(int32_t page)> onShowPage;
    // "Ok, and add more...": the dialog closes with this result.
    static constexpr int kAddMore = 2;

private:
    QTreeWidget* ListView1_ = nullptr;
    int32_t theoldnum_ = 0;
    QString deletedText_, keptText_;
};

// The layer window for the document; the view shows the groups' new states afterwards.
void ShowLayers(TMainForm& form);
// The fonts window of the document.
void ShowFontList(TMainForm& form);

}  // namespace halvora
