// Screenshots of the tool panel, the security tab and the DXF panel on a real display, kept as
// test output; runs only when HALVORA_SCREENSHOT_DIR names the folder (see screenshots_test.sh).
#include "gui/document_tabs.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/tool_selection.h"
#include "model/document_state.h"

#include <QAction>
#include <QGuiApplication>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace halvora {
namespace {

using namespace halvora::testing;

// The window as the screen shows it, saved as name; false when it is one flat colour.
bool Shoot(TMainForm& form, const std::filesystem::path& folder, const char* name) {
    QTest::qWait(300);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, form.x(), form.y(), form.width(), form.height());
    const QImage image = shot.toImage();
    EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    return colours.size() > 20;
}

TEST(Screenshots, ToolsTabsAndDxfPanel) {
    const char* out = std::getenv("HALVORA_SCREENSHOT_DIR");
    if (!out || !*out) GTEST_SKIP() << "HALVORA_SCREENSHOT_DIR is not set";
    const std::filesystem::path folder(out);
    std::filesystem::create_directories(folder);
    ScratchFolder scratch;
    auto form = OpenedForm(scratch, {{612, 792}});
    form->move(0, 0);
    form->activateWindow();

    form->tools().shapeButton("ToolButton4")->click();
    form->tools().fillButton(1)->click();
    EXPECT_TRUE(Shoot(*form, folder, "tools.png"));

    form->pageControl()->setCurrentIndex(kSecurityTab);
    form->documentTabs().encryptCheck->click();
    EXPECT_TRUE(Shoot(*form, folder, "tabs.png"));

    form->pageControl()->setCurrentIndex(kDxfTab);
    EXPECT_TRUE(Shoot(*form, folder, "dxf_panel.png"));
    form->doc().flags.modifieddocument = false;
}

}  // namespace
}  // namespace halvora
