// The delayed commit of annotation edits: every change in the annotation window restarts a
// 300 ms single-shot timer, and when the user pauses the window's values are copied into the
// annotation record with one undo state for the whole burst. A release of an annotation drag and
// the selection of another annotation commit a pending edit at once, so it is never lost.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace halvora {

class DocumentState;

class DelayedCommit final : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 300;

    DelayedCommit(DocumentState& doc, QObject* parent);

    // Copies the window's values into the selected annotation of page (1-based); the services it
    // calls save no undo state of their own. Empty: nothing to copy.
    std::function<void(int32_t page)> copyValues;
    // The page whose annotation the window shows.
    int32_t lastatvicecommentpage = 0;
    // The next commit saves no undo state.
    bool nexttimer1withnosaveundo = false;
    // The window's size box changed since the last commit: the commit sets the field heights.
    bool fontsizehasbeenmodified = false;
    // After the commit: the page is painted again.
    std::function<void(int32_t page)> repaintPage;

    // A change in the window: the commit runs kDelayMs after the last one.
    void Restart();
    // Commits at once (the timer's handler, also called directly); stops the timer first.
    void Timer1Timer();
    // Commits a change the window still holds (a drag's end, another annotation selected). Without
    // one nothing is copied: a commit would stamp the record and drop its appearance streams.
    void CommitPending() {
        if (pending()) Timer1Timer();
    }
    bool pending() const { return timer_.isActive(); }
    int64_t commits() const { return commits_; }

private:
    void Commit(int32_t page, bool quiet);

    DocumentState& doc_;
    QTimer timer_;
    int64_t commits_ = 0;
};

}  // namespace halvora
