// The services the core asks of its surroundings: message boxes, progress with cancel,
// questions and the error-messages window. The GUI implements them with Qt; headless runs
// and tests use the implementations in headless_services.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvora {

enum class MessageKind { Information, Warning, Error };

// Message boxes. Texts are UTF-16 like every user-interface text of the system.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(MessageKind kind, std::u16string_view text, std::u16string_view caption = {}) = 0;
};

// The opening dialog, status lines and the cancel button (Escape).
class Progress {
public:
    virtual ~Progress() = default;
    virtual void step(int percent) = 0;                    // 0..100
    virtual void status(std::u16string_view line) = 0;     // a line of the status list
    virtual void label(std::u16string_view text) { (void)text; }  // the current phase or page
    virtual bool cancelled() const = 0;
};

// Modal questions.
class Prompter {
public:
    virtual ~Prompter() = default;
    // Asks for a password; nullopt when the user cancels. The text is never stored by the caller.
    virtual std::optional<std::string> askPassword(std::u16string_view prompt) = 0;
    virtual bool askYesNo(std::u16string_view question, bool defaultAnswer) = 0;
    // A question with Yes, No and Cancel: 1, 0 or -1. Prompters without a Cancel answer as askYesNo
    // with Yes as the default.
    virtual int askYesNoCancel(std::u16string_view question, std::u16string_view caption) {
        (void)caption;
        return askYesNo(question, true) ? 1 : 0;
    }
};

// The error-messages window: one line at a time, never fails.
class MessageLog {
public:
    virtual ~MessageLog() = default;
    virtual void append(std::u16string_view line) = 0;
};

// The four services handed to the core together.
struct Services {
    MessageSink& messages;
    Progress& progress;
    Prompter& prompter;
    MessageLog& log;
};

}  // namespace halvora
