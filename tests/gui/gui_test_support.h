// Support for the window tests: the application object on the offscreen platform, a private
// user folder, small drawn PDF files, the render tool's picture of a page, and answers to the
// message boxes a test expects.
#pragma once

#include "foundation/scratch_folder.h"

#include <QImage>
#include <QMessageBox>

#include <filesystem>
#include <memory>
#include <string>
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

// The render tool's picture of page (1-based) at dpi; null when the tool failed.
QImage RenderToolPicture(const std::filesystem::path& file, int page, double dpi);

// Pixels that differ between two pictures of the same size (all of them when the sizes differ).
int64_t DifferentPixels(const QImage& a, const QImage& b);

// A shown main window started without parameters, with the program folder in a scratch folder.
std::unique_ptr<TMainForm> ShownForm(const ScratchFolder& folder, std::vector<std::string> params = {});

// Presses button on the next modal box that opens; returns at once.
void AnswerNextBox(QMessageBox::StandardButton button);
// The texts of the boxes answered so far by AnswerNextBox.
const std::vector<QString>& AnsweredTexts();

}  // namespace halvora::testing
