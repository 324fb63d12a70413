// Support for the window tests: the application object on the offscreen platform, a private
// user folder, small drawn PDF files, the render tool's picture of a page, and answers to the
// message boxes a test expects.
#pragma once

#include "foundation/scratch_folder.h"

#include <QImage>
#include <QMessageBox>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {
class TMainForm;
}

namespace halvora::testing {

struct TestPage {
    float width = 612, height = 792;  // media box in points
    int rotate = 0;
};

// A PDF file of the pages, each drawn with a few coloured shapes that show its orientation.
std::string DrawnPdf(const std::vector<TestPage>& pages);

// A 300 x 200 point page drawn by ops with Helvetica as /F1; with info the trailer names an
// information dictionary (/Producer only).
std::string OnePagePdf(std::string_view ops, bool info = false);

// The render tool's picture of page (1-based) at dpi with its annotations, as the view shows it;
// null when the tool failed.
QImage RenderToolPicture(const std::filesystem::path& file, int page, double dpi);

// Pixels that differ between two pictures of the same size (all of them when the sizes differ).
int64_t DifferentPixels(const QImage& a, const QImage& b);

// A shown main window started without parameters, with the program folder in a scratch folder.
std::unique_ptr<TMainForm> ShownForm(const ScratchFolder& folder, std::vector<std::string> params = {});

// A shown main window with a drawn PDF file of the pages ("plan.pdf" in the folder) open; file
// receives the file's name.
std::unique_ptr<TMainForm> OpenedForm(const ScratchFolder& folder, const std::vector<TestPage>& pages,
                                      std::filesystem::path* file = nullptr);

// Answers the next message boxes that open with these buttons, in order; returns at once.
void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons);
inline void AnswerNextBox(QMessageBox::StandardButton button) { AnswerBoxes({button}); }
// Answers the next input dialogs (the password dialog): a text is typed and confirmed, nullopt
// cancels.
void AnswerInputs(std::vector<std::optional<QString>> texts);
// While set, message boxes that find no answer waiting are confirmed with OK.
void SetAutoOk(bool on);
// Answers still waiting for their window, and dropping them.
size_t PendingAnswers();
void ClearAnswers();
// The texts of the windows answered so far (message box texts, input dialog labels).
std::vector<QString>& AnsweredTexts();

}  // namespace halvora::testing
