// The editor and its dialogs on a real (virtual) X display, for the closing note: each window is
// found by its title with xdotool and shot with ImageMagick's import into HALVORA_DIALOG_SHOTS.
// Run by image_editor_screenshots through xvfb-run; skipped elsewhere.
#include "gui/imageeditor/editor_window.h"
#include "gui/imageeditor/dialogs/colour_panel.h"

#include "foundation/scratch_folder.h"
#include "foundation/translation.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace halvora::testing {
namespace {

// Shoots the window into DIR/name.png; the window must be found under its title and the picture
// must hold more than one colour.
void Shot(QWidget* window, const QString& dir, const QString& name) {
    ASSERT_NE(window, nullptr) << name.toStdString();
    QTest::qWait(400);
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", QRegularExpression::escape(window->windowTitle())});
    search.waitForFinished(10000);
    const QStringList ids = QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_FALSE(ids.isEmpty()) << "no window titled " << window->windowTitle().toStdString();
    const QString file = dir + "/" + name + ".png";
    const QString id = QString::number(window->winId());
    EXPECT_EQ(QProcess::execute("import", {"-window", id, file}), 0) << name.toStdString();
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    bool varied = false;
    const QRgb first = shot.pixel(0, 0);
    for (int y = 0; y < shot.height() && !varied; y += 3)
        for (int x = 0; x < shot.width() && !varied; x += 3) varied = shot.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString() << " is blank";
}

TEST(ImageEditorScreens, EditorAndOneDialogPerFamily) {
    const char* out = std::getenv("HALVORA_DIALOG_SHOTS");
    if (out == nullptr || QApplication::platformName() != "xcb") GTEST_SKIP() << "not on an X display";
    const QString dir = QString::fromLocal8Bit(out);
    ScratchFolder folder;
    Translation translation;
    TDIBMainForm form(translation, folder.path());
    form.resize(900, 650);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Shot(&form, dir, "editor");
    // Each dialog is shot while it is shown, then cancelled.
    auto dialog = [&](const QString& name, const std::function<void()>& open) {
        QTimer::singleShot(0, [&, name] {
            QWidget* modal = QApplication::activeModalWidget();
            Shot(modal, dir, name);
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        });
        open();
    };
    form.askPrint = nullptr;
    form.printer().setOutputFormat(QPrinter::PdfFormat);
    form.printer().setOutputFileName(QString::fromStdString((folder.path() / "shot.pdf").string()));
    dialog("printing", [&] { form.Print(); });
    dialog("new_picture", [&] { form.NewPicture(); });
    form.askSaveFile = [&] { return std::make_pair(QString::fromStdString((folder.path() / "q").string()), 6); };
    dialog("jpeg_quality", [&] { form.SaveFileAs(); });
    // The families of the filter, colour and picture commands.
    ASSERT_TRUE(form.runCommand);
    const struct {
        const char* name;
        const char* caption;
        const char* menu;
    } families[] = {{"previews", "Brightness, contrast and saturation...", "Adjust"},
                    {"picture_commands", "Rotate...", "Image"},
                    {"depth_and_palette", "X colors (4 Bit/8 bits)...", "Decrease color depth"},
                    {"filters", "User defined filters...", "Image"}};
    for (const auto& f : families) {
        const std::u16string caption = QString(f.caption).toStdU16String(), menu = QString(f.menu).toStdU16String();
        dialog(f.name, [&] { form.runCommand(caption, menu); });
    }
    // Colour and text: the foreground sample's colour dialog and the text tool's "Add text".
    dialog("colour", [&] { QTest::mouseClick(form.colourPanel().Shape1, Qt::LeftButton); });
    dialog("text", [&] { form.textToolPressed(0, 0); });
}

}  // namespace
}  // namespace halvora::testing
