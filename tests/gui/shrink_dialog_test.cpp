// The shrink dialog and the shrink and repair commands from the main window: the settings the
// dialog hands over, the document left open under its name and marked modified, and the files
// saved afterwards as outside tools read them.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/shrink_dialog.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "pdf/writer/save_commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// One page with a 160 x 120 RGB picture stored without a filter, over a red frame.
std::string PicturePdf() {
    std::string pixels;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Smooth colours with a little grain: what a photograph gives a JPEG coder.
            const int grain = ((x * 7 + y * 13) % 5) * 3;
            pixels += static_cast<char>(std::min(255, x + grain));
            pixels += static_cast<char>(std::min(255, 2 * y + grain));
            pixels += static_cast<char>(std::min(255, 128 + (x - y) / 2 + grain));
        }
    }
    const std::string ops = "q 300 0 0 200 0 0 cm /Im1 Do Q 1 0 0 RG 4 w 10 10 280 180 re S\n";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
               "/Resources << /XObject << /Im1 5 0 R >> >> >>");
    pdf.Obj(4, "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "endstream");
    pdf.Obj(5, "<< /Type /XObject /Subtype /Image /Width 160 /Height 120 /ColorSpace /DeviceRGB "
               "/BitsPerComponent 8 /Length " + std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream");
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}, {5}}, "<< /Size 6 /Root 1 0 R >>"));
    return pdf.text;
}

bool ToolPresent(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Runs a tool; its standard output, or nothing when it did not end with status 0.
std::optional<QString> Tool(const QString& name, const QStringList& args) {
    QProcess p;
    p.start(name, args);
    if (!p.waitForFinished(120'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Triggers the shrink command and, once its dialog is up, fills it and closes it with OK or
// Cancel. False when the dialog never showed.
bool ShrinkThroughDialog(TMainForm& form, const std::function<void(TShrinkPDFForm&)>& fill, bool ok) {
    bool shown = false;
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, [poll, &shown, &fill, ok] {
        auto* dialog = qobject_cast<TShrinkPDFForm*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        shown = true;
        fill(*dialog);
        if (ok) dialog->accept(); else dialog->reject();
    });
    poll->start(10);
    // The dialog is modal: trigger() returns once the command has ended.
    // A dialog that never finds its answer is closed, so the test fails instead of hanging.
    QTimer::singleShot(5000, poll, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    form.action("ShrinkPDF")->trigger();
    delete poll;
    return shown;
}

template <class W>
W* Field(TShrinkPDFForm& dialog, const char* name) {
    W* w = dialog.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class ShrinkAndRepairTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(PendingAnswers(), 0u); }
    ScratchFolder folder;
};

TEST_F(ShrinkAndRepairTest, DialogHandsOverItsFieldsAndStartsWithTheFirstListItems) {
    const fs::path file = folder.path() / "picture.pdf";
    std::ofstream(file, std::ios::binary) << PicturePdf();
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));

    // The defaults, then every field changed; Cancel leaves the document as it was.
    ShrinkSettings seen;
    ASSERT_TRUE(ShrinkThroughDialog(*form, [&](TShrinkPDFForm& d) {
        seen = d.settings();
        Field<QComboBox>(d, "BWList")->setCurrentIndex(1);
        Field<QComboBox>(d, "PalettePics")->setCurrentIndex(1);
        Field<QComboBox>(d, "TrueColorPics")->setCurrentIndex(1);
        Field<QSpinBox>(d, "ReduceResEd")->setValue(40);
        Field<QCheckBox>(d, "LimitCheck")->setChecked(true);
        Field<QSpinBox>(d, "MaxPixEd")->setValue(300);
        Field<QSpinBox>(d, "JpegEd")->setValue(30);
        Field<QSpinBox>(d, "Jpeg2000ED")->setValue(20);
    }, false));
    EXPECT_EQ(seen.BWList, 0);
    EXPECT_EQ(seen.PalettePics, 0);
    EXPECT_EQ(seen.TrueColorPics, 0);
    EXPECT_EQ(seen.ReduceResEd, 100);
    EXPECT_FALSE(seen.LimitCheck);
    EXPECT_EQ(seen.JpegEd, 75);
    EXPECT_EQ(seen.Jpeg2000ED, 50);
    EXPECT_FALSE(form->doc().flags.modifieddocument);

    // Shown again: the lists are back at their first items, the numbers are what was entered.
    ASSERT_TRUE(ShrinkThroughDialog(*form, [&](TShrinkPDFForm& d) { seen = d.settings(); }, false));
    EXPECT_EQ(seen.BWList, 0);
    EXPECT_EQ(seen.PalettePics, 0);
    EXPECT_EQ(seen.TrueColorPics, 0);
    EXPECT_EQ(seen.ReduceResEd, 40);
    EXPECT_TRUE(seen.LimitCheck);
    EXPECT_EQ(seen.MaxPixEd, 300);
    EXPECT_EQ(seen.JpegEd, 30);
    EXPECT_EQ(seen.Jpeg2000ED, 20);
    EXPECT_FALSE(form->doc().flags.modifieddocument);
}

TEST_F(ShrinkAndRepairTest, ShrinkLeavesTheDocumentOpenUnderItsNameWithSmallerPictures) {
    if (!ToolPresent("qpdf") || !ToolPresent("pdfimages")) GTEST_SKIP() << "qpdf or pdfimages is not installed";
    const fs::path file = folder.path() / "picture.pdf";
    const std::string original = PicturePdf();
    std::ofstream(file, std::ios::binary) << original;
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));

    ASSERT_TRUE(ShrinkThroughDialog(*form, [](TShrinkPDFForm& d) {
        Field<QComboBox>(d, "TrueColorPics")->setCurrentIndex(1);  // JPEG
        Field<QSpinBox>(d, "ReduceResEd")->setValue(50);
    }, true));
    DocumentState& doc = form->doc();
    EXPECT_EQ(doc.opening.afilename, file.string());
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_TRUE(form->windowTitle().endsWith(" - [picture.pdf*]")) << form->windowTitle().toStdString();
    ASSERT_EQ(doc.pages.count, 1u);
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), original) << "the shrink wrote over the opened file";
    }

    const fs::path out = folder.path() / "shrunk.pdf";
    SaveBtnClick(doc, out.string());
    ASSERT_TRUE(fs::exists(out));
    EXPECT_LT(fs::file_size(out), original.size() / 4);
    EXPECT_TRUE(Tool("qpdf", {"--check", QString::fromStdString(out.string())}));
    const std::optional<QString> list = Tool("pdfimages", {"-list", QString::fromStdString(out.string())});
    ASSERT_TRUE(list);
    // page num type width height color comp bpc enc ...
    const QStringList lines = list->split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << list->toStdString();
    const QStringList row = lines[2].simplified().split(' ');
    ASSERT_GE(row.size(), 9);
    EXPECT_EQ(row[3], "80");
    EXPECT_EQ(row[4], "60");
    EXPECT_EQ(row[8], "jpeg");
}

TEST_F(ShrinkAndRepairTest, RepairRegeneratesEveryPageAndTheSavedFileLooksTheSame) {
    if (!ToolPresent("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    fs::path file;
    auto form = OpenedForm(folder, {{300, 200}, {200, 300, 90}}, &file);
    DocumentState& doc = form->doc();
    form->action("RepaitFileAction")->trigger();
    EXPECT_TRUE(doc.flags.modifieddocument);
    for (uint32_t p = 0; p < doc.pages.count; ++p) EXPECT_TRUE(doc.pages[p].contentchanged) << p;

    const fs::path out = folder.path() / "repaired.pdf";
    SaveBtnClick(doc, out.string());
    ASSERT_TRUE(fs::exists(out));
    EXPECT_TRUE(Tool("qpdf", {"--check", QString::fromStdString(out.string())}));
    for (int page = 1; page <= 2; ++page) {
        const QImage before = RenderToolPicture(file, page, 36), after = RenderToolPicture(out, page, 36);
        ASSERT_FALSE(before.isNull());
        EXPECT_LE(DifferentPixels(before, after), int64_t{before.width()} * before.height() / 200) << page;
    }
}

}  // namespace
}  // namespace halvora
