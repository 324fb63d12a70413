// The annotation panel's edits of the selected record: the controls filled from it, the marks of
// the delayed edits (their commit is the page view tools' one), the font colour and icon applied
// at once, the immediate edits (alignment, multi-line, colours, width, fill, popup), deleting
// with kids and popup, the list editor, following a link and Tab.
#pragma once

#include "edit/text/search_values.h"
#include "edit/tools/delayed_commit.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace halvora {

class DocumentState;
class TAnnotationForm;
class TMainForm;
struct TComment;
struct TPageRec;

class AnnotationPanelEdits final : public QObject {
    Q_OBJECT
public:
    AnnotationPanelEdits(TAnnotationForm& panel, TMainForm& form);

    DelayedCommit& commit() { return commit_; }
    // Fills the controls from the panel's record (nothing when there is none).
    void Load();

    // The desktop handler that opens a launched document; tests replace it.
    std::function<void(const QUrl&)> openDocument;
    // The list editor; nullopt when cancelled. Empty: the dialog.
    std::function<std::optional<std::vector<ListEntry>>(const std::vector<ListEntry>&)> editList;

    void DeleteSelected();
    void OpenUpChanged(bool on);
    void EditList();
    void FollowLink();
    void TabisPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The record the panel edits and its page (1-based); null when out of range.
    TComment* Record(int32_t* page = nullptr) const;
    void Connect();
    // A delayed edit: the commit restarts and the document is modified.
    void Delayed();
    // An immediate edit: the page repaints, its undo state is saved, the document is modified.
    void Immediate(int32_t page);
    void FillList(const TComment& c);

    TAnnotationForm& panel_;
    TMainForm& form_;
    DocumentState& doc_;
    DelayedCommit& commit_;  // the page view tools' one: drags and selections commit it too
};

}  // namespace halvora
