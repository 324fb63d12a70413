// Screenshots of the page size dialog (lengths) and the script list (document contents) on a real
// display, kept as test output; runs only when HALVORA_DIALOG_SHOTS names the folder (see
// dialog_screenshots_test.sh).
#include "gui/page_size_dialog.h"
#include "gui/script_dialogs.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace halvora {
namespace {

// The dialog as the screen shows it, saved as name; false when it is nearly one flat colour.
bool Shoot(QWidget& dialog, const std::filesystem::path& folder, const char* name) {
    dialog.move(0, 0);
    dialog.show();
    dialog.activateWindow();
    QTest::qWait(400);
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0, dialog.x(), dialog.y(), dialog.width(), dialog.height()).toImage();
    EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5) colours.insert(image.pixel(x, y));
    return colours.size() > 5;
}

TEST(DialogScreenshots, PageSizeAndScripts) {
    const char* out = std::getenv("HALVORA_DIALOG_SHOTS");
    if (!out || !*out) GTEST_SKIP() << "HALVORA_DIALOG_SHOTS is not set";
    const std::filesystem::path folder(out);
    std::filesystem::create_directories(folder);

    TPageSizeForm size(nullptr);
    PageSizeValues v;
    v.media = {210, 297, 0, 0, true};
    v.crop = {200, 287, 5, 5, false};
    size.setValues(v);
    EXPECT_TRUE(Shoot(size, folder, "page_size.png"));

    HeadlessServices hs;
    auto doc = std::make_unique<DocumentState>(hs.services());
    AddScript(*doc, u"hello", AlertScript(MessageText({u"Hello", u"World"})));
    AddScript(*doc, u"expiry", ExpirationScript(2025, 3, 3, MessageText({u"Expired"})));
    AddEmbeddedFile(*doc, u"report.txt", "bytes");
    TNamedEntriesForm scripts(nullptr, *doc, NamedList::Scripts);
    EXPECT_TRUE(Shoot(scripts, folder, "scripts.png"));
}

}  // namespace
}  // namespace halvora
