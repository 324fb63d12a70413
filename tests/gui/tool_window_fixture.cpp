/*
 * Opens PDF text in a shown main window and drives that window with script commands. OpenPdf
 * creates the window and the script runner bound to it, so it has to come before the other calls.
 * Pick turns its tool list into script lines, passes them to Run and then has ShowPage lay out and
 * paint the page.
 */
#include "gui/tool_window_fixture.h"

#include "pdf/content/content_splice.h"
#include "gui/gui_test_support.h"
#include "gui/page_view.h"

#include <QApplication>

#include <fstream>

namespace halvora::testing {

bool ToolWindowTest::OpenPdf(const std::string& pdf) {
    // The runner refers to the form, so it is released first.
    script_.reset();
    form.reset();
    file = folder.path() / "tools.pdf";
    std::ofstream(file, std::ios::binary) << pdf;
    form = ShownForm(folder);
    const bool opened = form->OpenFile(file.string());
    StartAnsweringModals();
    script_ = std::make_unique<GestureScript>(*form);
    return opened;
}

void ToolWindowTest::Run(const std::string& script) {
    const std::string why = script_->Run(script);
    ASSERT_TRUE(why.empty()) << why;
}

void ToolWindowTest::ShowPage(int32_t page) {
    doc().view.pageed = page;
    form->view().SetScrollposToPage();
    form->view().PaintBox1Paint();
    QApplication::processEvents();
}

void ToolWindowTest::Pick(const std::string& tools, int32_t page) {
    std::string script;
    for (size_t at = 0; at < tools.size();) {
        const size_t end = tools.find('\n', at);
        const std::string line = tools.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Both spellings work: "Notiz1" and "tool Notiz1" each become the line "tool Notiz1".
        script += (line.rfind("tool ", 0) == 0 ? line : "tool " + line) + "\n";
        at = end == std::string::npos ? tools.size() : end + 1;
    }
    Run(script);
    ShowPage(page);
}

std::string ToolWindowTest::Content(int32_t page) {
    // Pages are numbered from 1, the array from 0.
    const auto c = PageContent(doc().pages[static_cast<size_t>(page - 1)]);
    return {c.begin(), c.end()};
}

}  // namespace halvora::testing
