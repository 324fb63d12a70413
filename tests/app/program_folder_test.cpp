#include "app/program_folder.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using namespace halvora::testing;

// A program run where it was built finds the build tree's data folder beside it; an installed one
// (or one whose build has no data folder) the folder under its prefix.
TEST(ProgramFolderOf, BuildTreeBeforeInstalledPrefix) {
    ScratchFolder scratch;
    const fs::path build = scratch.path() / "build" / "release";
    const fs::path installed = scratch.path() / "usr" / "bin";
    fs::create_directories(build / "share" / "halvora");
    fs::create_directories(installed);
    EXPECT_EQ(ProgramFolderOf(build / "halvora"), build / "share" / "halvora" / "");
    EXPECT_EQ(ProgramFolderOf(installed / "halvora"), scratch.path() / "usr" / "share" / "halvora" / "");
}

TEST(ProgramFolderOf, TheEnvironmentComesFirst) {
    ScratchFolder scratch;
    EnvOverride data("HALVORA_DATA_DIR", scratch.path().string());
    EXPECT_EQ(ProgramFolder(), scratch.path() / "");
}

}  // namespace
}  // namespace halvora
