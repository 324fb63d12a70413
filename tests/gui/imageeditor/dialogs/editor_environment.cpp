// The application object on the offscreen platform, with the settings in a folder of this run.
#include "foundation/scratch_folder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Starts one QApplication for the whole run on the offscreen platform, with home and settings
// paths inside a scratch folder. The environment variables must be set before the application is
// built, and teardown destroys it before the folder.
class EditorDialogEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        home_ = std::make_unique<halvora::testing::ScratchFolder>();
        setenv("HOME", home_->path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home_->path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_->path() / "config").c_str(), 1);
        // QApplication keeps referring to argc and argv, so they must outlive SetUp.
        static int argc = 1;
        static char name[] = "test_gui_imageeditor_dialogs";
        static char* argv[] = {name, nullptr};
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type >= QtCriticalMsg) std::fprintf(stderr, "qt: %s\n", qPrintable(text));
        });
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName("Halvora");
        QApplication::setOrganizationName("Vorlund");
    }
    void TearDown() override {
        app_.reset();
        home_.reset();
    }

private:
    std::unique_ptr<halvora::testing::ScratchFolder> home_;
    std::unique_ptr<QApplication> app_;
};

// Registration during static initialisation comes before the tests run; GoogleTest takes ownership
// and deletes the object.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new EditorDialogEnvironment);

}  // namespace
