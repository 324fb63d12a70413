// The services the core asks of the window: message boxes, the opening dialog with its progress
// and cancel button, the password dialog and questions, and the error-messages window.
#pragma once

#include "platform/services.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <string_view>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace halvora {

class BoxMessageSink final : public MessageSink {
public:
    explicit BoxMessageSink(QWidget* parent) : parent_(parent) {}
    void show(MessageKind kind, std::u16string_view text, std::u16string_view caption = {}) override;
    // Boxes shown so far, so a caller can tell whether a failure was already reported.
    int shownCount() const { return shown_; }

private:
    QWidget* parent_;
    int shown_ = 0;
};

// The opening dialog: a bar, the current phase and the list of status lines, with a cancel
// button (Escape works too), for the work between begin() and finish(). The dialog shows once the
// work has lasted 0.4 s; events are pumped every 40 ms of steps and status lines, so the cancel
// button works during long work.
class OpeningDialog final : public QDialog, public Progress {
    Q_OBJECT
public:
    // Also shown in the status bar's progress panel.
    std::function<void(int)> onStep;
    // The cancel button: the window tells the work that polls its own flag.
    std::function<void()> onCancel;
    explicit OpeningDialog(QWidget* parent);
    void step(int percent) override;
    void status(std::u16string_view line) override;
    void label(std::u16string_view text) override;
    bool cancelled() const override { return cancelled_; }
    // Starts a new piece of work (not cancelled, list emptied) and ends it.
    void begin();
    void finish();

protected:
    void reject() override;

private:
    void Pump();

    static constexpr qint64 kShowAfter = 400;    // ms
    static constexpr qint64 kPumpInterval = 40;  // ms

    QProgressBar* bar_ = nullptr;
    QProgressBar* bar2_ = nullptr;
    QElapsedTimer clock_;
    qint64 lastPump_ = 0;
    QLabel* phase_ = nullptr;
    QListWidget* lines_ = nullptr;
    bool cancelled_ = false;
};

class DialogPrompter final : public Prompter {
public:
    explicit DialogPrompter(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> askPassword(std::u16string_view prompt) override;
    bool askYesNo(std::u16string_view question, bool defaultAnswer) override;
    int askYesNoCancel(std::u16string_view question, std::u16string_view caption) override;

private:
    QWidget* parent_;
};

// The error-messages window: problems found while reading and painting, one a line.
class ErrorMessagesForm final : public QDialog, public MessageLog {
    Q_OBJECT
public:
    explicit ErrorMessagesForm(QWidget* parent);
    void append(std::u16string_view line) override;
    QStringList lines() const;

private:
    QPlainTextEdit* text_ = nullptr;
};

// Text of the core's UTF-16 strings for Qt.
QString ToQString(std::u16string_view text);
// Text of UTF-8 tables (captions, object names) for Qt.
QString FromUtf8View(std::string_view text);

}  // namespace halvora
