// Services for runs without a display: messages go to stderr, progress is silent, nothing is
// cancelled, questions take their default answers and passwords come from a preset list.
#pragma once

#include "platform/services.h"

#include <deque>
#include <string>
#include <vector>

namespace halvora {

class StderrMessageSink final : public MessageSink {
public:
    void show(MessageKind kind, std::u16string_view text, std::u16string_view caption = {}) override;
    bool errorShown() const { return errorShown_; }
    const std::vector<std::u16string>& shown() const { return shown_; }

private:
    bool errorShown_ = false;
    std::vector<std::u16string> shown_;
};

class SilentProgress final : public Progress {
public:
    void step(int percent) override { lastStep_ = percent; }
    void status(std::u16string_view line) override { statusLines_.emplace_back(line); }
    bool cancelled() const override { return cancel_; }
    void requestCancel() { cancel_ = true; }
    int lastStep() const { return lastStep_; }
    const std::vector<std::u16string>& statusLines() const { return statusLines_; }

private:
    int lastStep_ = 0;
    bool cancel_ = false;
    std::vector<std::u16string> statusLines_;
};

class PresetPrompter final : public Prompter {
public:
    PresetPrompter() = default;
    explicit PresetPrompter(std::deque<std::string> passwords) : passwords_(std::move(passwords)) {}
    std::optional<std::string> askPassword(std::u16string_view prompt) override;
    bool askYesNo(std::u16string_view question, bool defaultAnswer) override;
    int passwordRequests() const { return passwordRequests_; }

private:
    std::deque<std::string> passwords_;
    int passwordRequests_ = 0;
};

class MemoryMessageLog final : public MessageLog {
public:
    void append(std::u16string_view line) override { lines_.emplace_back(line); }
    const std::vector<std::u16string>& lines() const { return lines_; }

private:
    std::vector<std::u16string> lines_;
};

// A bundle that owns one of each, for tests and command-line runs.
struct HeadlessServices {
    StderrMessageSink messages;
    SilentProgress progress;
    PresetPrompter prompter;
    MemoryMessageLog log;
    Services services() { return Services{messages, progress, prompter, log}; }
};

}  // namespace halvora
