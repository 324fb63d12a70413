// The commands of the gestures program (see gesture.cpp) run on a main window: tools, options,
// mouse events in page points, keys and answers to the questions that follow. The window tests
// run the same commands in their own process.
#pragma once

#include <memory>
#include <string>

namespace halvora {
class TMainForm;
}

namespace halvora::testing {

class GestureScript {
public:
    explicit GestureScript(TMainForm& form);
    ~GestureScript();
    // Runs one command; an empty result means it ran, else the reason it did not.
    std::string Line(const std::string& line);
    // Runs the lines in order up to the first that fails ("line N: reason").
    std::string Run(const std::string& script);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Answers waiting questions and password dialogs from the event loop (every 10 ms); it rejects a
// password dialog it has no password for. Stopping drops the answers not given yet.
void StartAnsweringModals();
void StopAnsweringModals();
void AnswerNextPassword(const std::string& password);

}  // namespace halvora::testing
