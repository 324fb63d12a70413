// A picture of the search and small dialogs, taken from the screen when the run is given a
// display (tests/gui/dialog_screenshots_test.sh runs this under Xvfb); skipped otherwise.
#include "gui/content_edit_dialogs.h"
#include "gui/search_dialogs.h"
#include "gui/small_value_dialogs.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace halvora {
namespace {

// Lays three independent forms out on the primary screen and saves one grab of the whole screen as
// small_dialogs.png. Their positions keep them apart: the editor covers x from 0 to 640, and the
// search and opacity forms start at 660. The editor and the opacity form must be exposed before
// Find runs and the grab is taken.
TEST(SmallDialogScreenshots, SearchContentAndOpacity) {
    const char* out = std::getenv("HALVORA_SCREENSHOT_DIR");
    if (!out || !*out) GTEST_SKIP() << "HALVORA_SCREENSHOT_DIR names no folder";
    HeadlessServices hs;
    DocumentState doc(hs.services());

    TEditContentForm content(doc.translation, hs.messages);
    content.setText("q\n1 0 0 RG 2 w\n10 10 m 200 150 l S\nBT /F1 12 Tf 20 160 Td (Plan 7) Tj ET\nQ");
    content.searchEdit()->setText("plan");
    content.move(0, 0);
    content.resize(640, 480);
    content.show();
    TSearchReplaceForm search(TSearchReplaceForm::Kind::Text);
    search.setValues({u"Wand", u"Mauer", false});
    search.move(660, 0);
    search.show();
    TOpaCityForm opacity;
    opacity.setValues({60, 100});
    opacity.move(660, 320);
    opacity.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opacity));
    content.FindBtnClick();
    // Keeps the event loop running so that the selection made by Find is painted before the grab.
    QTest::qWait(400);
    const QPixmap shot = QApplication::primaryScreen()->grabWindow(0);
    // A null grab ends the test here, before save.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(out) + "/small_dialogs.png"));
}

}  // namespace
}  // namespace halvora
