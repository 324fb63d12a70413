// Pictures of the German window, the translation editor and a look, taken from the screen when the
// run is given a display (tests/gui/look_screenshots_test.sh runs this under Xvfb); skipped
// otherwise.
#include "dictionary_fixture.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/styles.h"
#include "gui/translation_editor.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace halvora::testing;

// Opens a window with a German dictionary and saves three screen pictures: the window, the
// translation editor over it, and the window in the Aqua Graphite look. Keep grabs the whole
// primary screen, so whatever is in front at that moment is what the picture holds, and the steps
// have to run in this order. A failed grab or save fails the test without stopping it.
bool Keep(const QString& folder, const char* name) {
    // Keeps events running for 400 ms so that pending painting reaches the screen before it is
    // grabbed.
    QTest::qWait(400);
    const QPixmap shot = QApplication::primaryScreen()->grabWindow(0);
    return !shot.isNull() && shot.save(folder + "/" + name);
}

TEST(LookScreenshots, GermanWindowEditorAndLook) {
    const char* out = std::getenv("HALVORA_SCREENSHOT_DIR");
    // An unset variable and an empty one both skip the test.
    if (!out || !*out) GTEST_SKIP() << "HALVORA_SCREENSHOT_DIR names no folder";
    const QString folderName = QString::fromLocal8Bit(out);
    ScratchFolder folder;
    UserDictionary dictionary(kGermanWindow);
    auto form = OpenedForm(folder, {{612, 792}});
    form->move(0, 0);
    form->resize(1000, 760);
    // Menus are looked up by their English caption, even when the title shown is translated.
    ASSERT_EQ(form->menuAnchor("&File")->title(), "&Datei");
    EXPECT_TRUE(Keep(folderName, "german_window.png"));

    TTranslateForm editor(form->doc().translation, form->doc().services().messages, form.get());
    editor.FillStringGrid();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(Keep(folderName, "translation_editor.png"));
    editor.accept();

    form->action("AquaGraphite1")->trigger();
    EXPECT_EQ(FormStyleMenu(*form)->manager().current(), "Aqua Graphite");
    EXPECT_TRUE(Keep(folderName, "style_aqua_graphite.png"));
    form->action("Windows1")->trigger();
}

}  // namespace
}  // namespace halvora
