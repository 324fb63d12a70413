// Document scripts and embedded files as the dialogs edit them: the message and expiration
// scripts with their escaping, adding, editing, deleting and listing entries, and saving them.
#include "app/dialogs/document_scripts.h"
#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "pdf/writer/name_trees_writer.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace halvora {
namespace {

namespace fs = std::filesystem;

class DocumentScripts : public ::testing::Test {
protected:
    HeadlessServices hs;
    std::unique_ptr<DocumentState> doc_ = std::make_unique<DocumentState>(hs.services());
    DocumentState& doc = *doc_;
};

TEST(MessageScripts, HelloWorldIsThirtyFiveBytes) {
    const std::u16string script = AlertScript(MessageText({u"Hello", u"World"}));
    EXPECT_EQ(script, u"this.app.alert(\"Hello\\nWorld\",3,0);");
    TNamedStream s;
    s.isnew = true;
    for (const char16_t c : script + u'\0') s.data.insert(s.data.end(), {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
    s.datalen = static_cast<int32_t>(s.data.size());
    EXPECT_EQ(ScriptStreamBytes(s).size(), 35u);
}

TEST(MessageScripts, EscapingKeepsTheStringClosed) {
    struct Case {
        std::vector<std::u16string> lines;
        std::u16string text;
    };
    for (const Case& c : {
             Case{{u"say \"hi\""}, u"say \\\"hi\\\""},
             // The message's own backslash is doubled before the quote's is added.
             Case{{u"a\\\"b"}, u"a\\\\\\\"b"},
             Case{{u"c:\\n"}, u"c:\\\\n"},
             Case{{u"x\ry\nz"}, u"x\\ry\\nz"},
             Case{{u"p\u2028q\u2029r"}, u"p\\u2028q\\u2029r"},
             Case{{u"one", u"", u"three"}, u"one\\n\\nthree"},
             Case{{}, u""},
         }) {
        EXPECT_EQ(MessageText(c.lines), c.text);
    }
}

TEST(MessageScripts, ExpirationComparesTheEnglishDate) {
    EXPECT_EQ(ExpirationDateText(2025, 3, 3), u"March 3, 2025");
    EXPECT_EQ(ExpirationDateText(1999, 12, 31), u"December 31, 1999");
    EXPECT_EQ(ExpirationScript(2025, 3, 3, MessageText({u"Expired"})),
              u"if (new Date()>new Date(\"March 3, 2025\")) {\r\nthis.app.alert(\"Expired\",3,0);\r\n"
              u"this.closeDoc();\r\n}");
}

TEST(SaveNames, FolderPartsAndDotsAreDropped) {
    struct Case {
        std::u16string name, proposed, extension;
    };
    for (const Case& c : {Case{u"report.txt", u"report.txt", u".txt"}, Case{u"../../x.txt", u"x.txt", u".txt"},
                          Case{u"..\\..\\evil.exe", u"evil.exe", u".exe"}, Case{u"/etc/passwd", u"passwd", u""},
                          Case{u"..", u"", u""}, Case{u"a/..", u"", u""}, Case{u".profile", u".profile", u""},
                          Case{u"archive.tar.gz", u"archive.tar.gz", u".gz"}}) {
        EXPECT_EQ(ProposedSaveName(c.name), c.proposed) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(SaveExtension(NamedList::EmbeddedFiles, c.name), c.extension);
    }
    EXPECT_EQ(SaveExtension(NamedList::Scripts, u"init"), u".js");
    EXPECT_EQ(SaveFilter(u".txt"), u"*.txt|*.txt");
}

TEST(ScriptFiles, TextIsUtf8OrTheWindowsCodePage) {
    EXPECT_EQ(ScriptFileText("app.alert(1);"), u"app.alert(1);");
    EXPECT_EQ(ScriptFileText("\xEF\xBB\xBF\x61=\"\xC3\xA9\";"), u"a=\"\u00e9\";");
    EXPECT_EQ(ScriptFileText("a=\"\xE9\x80\";"), u"a=\"\u00e9\u20ac\";");
}

TEST_F(DocumentScripts, ChangesAreListedAndMarkTheDocumentModified) {
    AddScript(doc, u"first", u"var a = 1;");
    TNamedStream& read = *doc.nametrees.java.Add();  // neither new nor read: not listed
    read.name = u"unread";
    AddScript(doc, u"second", u"x");
    EXPECT_TRUE(doc.flags.modifieddocument);
    const std::vector<NamedEntryRow> rows = ListedEntries(doc, NamedList::Scripts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (NamedEntryRow{0, u"first", 10, false}));
    EXPECT_EQ(rows[1], (NamedEntryRow{2, u"second", 1, false}));

    struct Step {
        const char* what;
        std::function<void()> run;
    };
    for (const Step& step : {Step{"delete", [&] { SetDeleted(doc, NamedList::Scripts, 2, true); }},
                             Step{"undelete", [&] { SetDeleted(doc, NamedList::Scripts, 2, false); }},
                             Step{"edit", [&] { SetScriptText(doc, 0, u"var b = \"\u00e9\";"); }},
                             Step{"add file", [&] { AddEmbeddedFile(doc, u"a.bin", std::string("\0\1", 2)); }}}) {
        doc.flags.modifieddocument = false;
        step.run();
        EXPECT_TRUE(doc.flags.modifieddocument) << step.what;
    }
    EXPECT_EQ(ScriptText(doc.nametrees.java[0]), u"var b = \"\u00e9\";");
    EXPECT_EQ(ListedEntries(doc, NamedList::EmbeddedFiles).at(0).size, 2u);
    SetDeleted(doc, NamedList::Scripts, 0, true);
    EXPECT_TRUE(ListedEntries(doc, NamedList::Scripts)[0].deleted);
}

TEST_F(DocumentScripts, EditedScriptReadFromTheFileKeepsItsStream) {
    TNamedStream& s = *doc.nametrees.java.Add();
    s.name = u"loaded";
    s.hasstream = s.loaded = true;
    s.data = {'o', 'l', 'd'};
    s.datalen = 3;
    EXPECT_EQ(ScriptText(s), u"old");
    SetScriptText(doc, 0, u"new text");
    EXPECT_EQ(ScriptStreamBytes(s), "new text");
    EXPECT_EQ(ListedEntries(doc, NamedList::Scripts)[0].size, 8u);
}

TEST_F(DocumentScripts, ScriptFileIsNamedAfterItAndSavedBack) {
    testing::ScratchFolder folder;
    const fs::path script = folder.path() / "init.js";
    std::ofstream(script, std::ios::binary) << "app.alert(\"hi\");\n";
    ASSERT_TRUE(AddJavaScript(doc, script));
    ASSERT_EQ(doc.nametrees.java.count, 1u);
    EXPECT_EQ(doc.nametrees.java[0].name, u"init.js");
    EXPECT_TRUE(doc.nametrees.java[0].isnew);
    EXPECT_FALSE(AddJavaScript(doc, folder.path() / "missing.js"));
    EXPECT_FALSE(AddJavaScript(doc, folder.path()));
    EXPECT_EQ(doc.nametrees.java.count, 1u);

    const fs::path out = folder.path() / "out.js";
    ASSERT_TRUE(SaveEntry(NamedList::Scripts, doc.nametrees.java[0], out));
    EXPECT_EQ(testing::ReadWholeFile(out), "app.alert(\"hi\");\n");
    // A folder that does not exist: the save says it failed.
    EXPECT_FALSE(SaveEntry(NamedList::Scripts, doc.nametrees.java[0], folder.path() / "none" / "out.js"));
}

}  // namespace
}  // namespace halvora
