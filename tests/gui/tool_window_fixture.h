// A shown main window on a small drawn PDF file, driven with the gestures program's commands: the
// fixture the page-view tool tests share.
#pragma once

#include "foundation/scratch_folder.h"
#include "gui/main_form.h"
#include "model/document_state.h"
#include "tools/gesture_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace halvora::testing {

class ToolWindowTest : public ::testing::Test {
protected:
    // Opens the file text in a new window (the old one is closed first); false when it did not
    // open.
    bool OpenPdf(const std::string& pdf);
    DocumentState& doc() { return form->doc(); }
    // Runs the commands; fails the test with the reason when one did not run.
    void Run(const std::string& script);
    // Picks the tools, then shows page n again (the tools' panels change the view's size).
    void Pick(const std::string& tools, int32_t page = 1);
    void ShowPage(int32_t page);
    std::string Content(int32_t page = 1);
    size_t UndoStates() { return doc().undo.undopages.size(); }

    ScratchFolder folder;
    std::filesystem::path file;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<GestureScript> script_;
};

}  // namespace halvora::testing
