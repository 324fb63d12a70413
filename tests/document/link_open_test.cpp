// Opening a link's outside target: web addresses, and documents in the document's own folder
// only; never programs, other schemes or paths leading out of the folder.
#include "document/link_open.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace halvora {
namespace {

namespace fs = std::filesystem;

// Builds a small folder tree on disk for each test and asks PlanLinkOpen what it would do with a
// link's text, given the folder the document lies in. SetUp lays out two plain documents, a
// script, an executable and, beside that folder, a file reached by a symbolic link; the test then
// walks a table of link texts and expected kinds. The files have to exist for real, since the
// answer depends on what a path leads to and not only on how it is spelled.
class LinkOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("HALVORA_TEST_TMP");
        root = fs::path(base ? base : fs::temp_directory_path().string()) / "link_open_test";
        // A tree left by a run that broke off has to go first, because create_symlink throws when
        // link.pdf is already there.
        fs::remove_all(root);
        fs::create_directories(root / "docs" / "sub");
        fs::create_directories(root / "outside");
        Touch(root / "docs" / "other.pdf");
        Touch(root / "docs" / "sub" / "notes.txt");
        Touch(root / "docs" / "run.sh");
        Touch(root / "docs" / "tool");
        // The name has no extension, so the execute bit is the one sign here that this is a
        // program; add keeps the other permission bits.
        fs::permissions(root / "docs" / "tool", fs::perms::owner_exec, fs::perm_options::add);
        Touch(root / "outside" / "secret.pdf");
        // The link itself lies in docs and only its target lies outside, so comparing the spelled
        // path with the folder would accept it.
        fs::create_symlink(root / "outside" / "secret.pdf", root / "docs" / "link.pdf");
    }
    void TearDown() override { fs::remove_all(root); }
    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

    fs::path root;
};

TEST_F(LinkOpenTest, OnlyWebAddressesAndDocumentsInTheFolder) {
    const fs::path folder = root / "docs";
    struct Case {
        std::string execute;
        LinkOpenKind kind;
    };
    const Case cases[] = {
        {"https://example.org/page.html", LinkOpenKind::WebAddress},
        {"HTTP://example.org", LinkOpenKind::WebAddress},
        {"http://example.org/a b", LinkOpenKind::Refused},
        {"other.pdf", LinkOpenKind::Document},
        {"sub/notes.txt", LinkOpenKind::Document},
        {"sub\\notes.txt", LinkOpenKind::Document},
        {"./sub/../other.pdf", LinkOpenKind::Document},
        {"../outside/secret.pdf", LinkOpenKind::Refused},
        {(root / "outside" / "secret.pdf").string(), LinkOpenKind::Refused},
        {"link.pdf", LinkOpenKind::Refused},  // a link that leads out of the folder
        {"run.sh", LinkOpenKind::Refused},
        {"tool", LinkOpenKind::Refused},      // executable
        {"missing.pdf", LinkOpenKind::Refused},
        {"sub", LinkOpenKind::Refused},       // a folder
        {"file:///etc/passwd", LinkOpenKind::Refused},
        {"javascript:alert(1)", LinkOpenKind::Refused},
        {"mailto:a@b.c", LinkOpenKind::Refused},
        {"", LinkOpenKind::Refused},
    };
    for (const Case& c : cases) {
        const LinkOpenPlan plan = PlanLinkOpen(c.execute, folder);
        EXPECT_EQ(plan.kind, c.kind) << c.execute << ": " << plan.reason;
        if (plan.kind == LinkOpenKind::Refused) {
            EXPECT_FALSE(plan.reason.empty()) << c.execute;
        }
    }
    // The target is the resolved absolute path, so whoever opens it does not depend on the current
    // directory.
    EXPECT_EQ(PlanLinkOpen("other.pdf", folder).target, fs::canonical(folder / "other.pdf").string());
    // An unsaved document has no folder: only web addresses open.
    EXPECT_EQ(PlanLinkOpen("other.pdf", {}).kind, LinkOpenKind::Refused);
    EXPECT_EQ(PlanLinkOpen("https://example.org", {}).kind, LinkOpenKind::WebAddress);
}

}  // namespace
}  // namespace halvora
