// The "Pages" tab: one row per page with its thumbnail and state beside a zoomable preview; marks,
// hidden content and page moves by buttons with auto-repeat, by n steps, to the start or the end
// and by drag and drop inside the list. The rows, marks and moves themselves are the document's
// page list (document/page_list.h); this is their view.
#pragma once

#include "render/view_host.h"

#include <QIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace halvora {

class DocumentState;
class PagePreviewBox;

// The list: drops are taken only from itself and handed to the page list's drop rule.
class PageListView final : public QTreeWidget {
    Q_OBJECT
public:
    explicit PageListView(QWidget* parent);
    // Called with the row under the drop point, -1 below the last row.
    std::function<void(int32_t row)> dropped;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool FromHere(const QMimeData* data) const;
};

class TPagesTab final : public QWidget {
    Q_OBJECT
public:
    TPagesTab(DocumentState& doc, ViewHost& host, QWidget* parent);

    // Rows, icons and selection from the document's page list (after opening or a change).
    void Refill();
    // The preview of the first selected row and the refresh of its thumbnail.
    void PaintBox2Paint();
    // "Read in all page icons", with progress; CancelReadIn stops it before the next page.
    void ReadinAllTumbsExecute();
    void CancelReadIn();
    // "Move back x times..." / "Move forwards x times...": n steps.
    void MoveTimes(int32_t n, bool towardsstart);
    void setShowPreview(bool on) { showpreview_ = on; }
    // Selects the row of page (1-based) alone and shows it, as the page view moves to it.
    void FollowPage(int32_t page);
    // Extra popup items of other commands (rotation, size, extraction).
    void addPopupActions(const QList<QAction*>& actions);

    PageListView* ListView1 = nullptr;
    QToolButton* MoveUpBtn = nullptr;
    QToolButton* MoveDownBtn = nullptr;
    QToolButton* MoveTotheStart = nullptr;
    QToolButton* MoveToTheEnd = nullptr;
    QToolButton* DelPBtn = nullptr;
    QSpinBox* ZoomEd2 = nullptr;
    PagePreviewBox* PaintBox2 = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QMenu* PagesPopup = nullptr;
    QAction* ReadinAllTumbs = nullptr;
    QAction* CancelReadinAllTumbs = nullptr;
    QAction* DeleteDelete1 = nullptr;
    QAction* DeleteDontdelete1 = nullptr;
    QAction* HideContent = nullptr;
    QAction* ShowContentAgain = nullptr;
    QAction* SelectAllPages = nullptr;
    QTimer Timer2, PageMoveTimer, PageMoveTimer2;
    // Previews painted so far (tests count them).
    int32_t previewpaints = 0;
    // Asks for the steps of the "x times" moves; tests replace it. 0: cancelled.
    std::function<int32_t(bool towardsstart)> askTimes;

signals:
    // The page list changed the document (marks, boxes or order).
    void documentChanged();
    // A double-click asks to show the page (1-based) in the page view.
    void showPageRequested(int32_t page);

private:
    void BuildList();
    void BuildButtons(QWidget* bar);
    void BuildPopup();
    void SyncFromDocument();
    void SelectionChanged();
    void Run(const std::function<void()>& command);
    void StartRepeat(bool up);
    void StopRepeat();
    void StepClicked(bool up);
    void RepeatStep();
    void SetRowIcon(int32_t row);
    double dpi() const;

    DocumentState& doc_;
    ViewHost& host_;
    // The one icon of every row whose page has not been drawn yet.
    QIcon blankicon_;
    bool syncing_ = false;
    bool showpreview_ = true;
    bool pagebuttonup_ = false;
    bool inpagemovetimer2_ = false;
};

}  // namespace halvora
