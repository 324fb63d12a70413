// Embedded files and document scripts written on save and read back: keys that need escaping,
// data that survives compression, deleted entries that leave the file, and the names dictionary.
#include "parts_fixture.h"

#include "pdf/writer/name_trees_writer.h"

namespace halvora::testing {
namespace {

TNamedStream* AddEntry(TDynaArray<TNamedStream>& list, const std::u16string& name, const std::string& data) {
    TNamedStream* s = list.Add();
    s->name = name;
    s->data.assign(data.begin(), data.end());
    s->datalen = static_cast<int32_t>(data.size());
    s->isnew = true;
    return s;
}

std::string Utf16LE(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out + std::string(2, '\0');
}

TEST(NameTreeKeys, EveryByteIsEscaped) {
    EXPECT_EQ(NameTreeKeyString(u"a)"), "(\\376\\377\\000\\141\\000\\051)");
    // A unit whose bytes are a bracket or a backslash cannot end the string early.
    EXPECT_EQ(NameTreeKeyString(u"\u285c"), "(\\376\\377\\050\\134)");
}

TEST(ScriptStreams, TextInMemoryBecomesAsciiOrUtf16BE) {
    TNamedStream s;
    const std::string ascii = Utf16LE(u"app.alert(1);");
    s.data.assign(ascii.begin(), ascii.end());
    s.datalen = static_cast<int32_t>(s.data.size());
    EXPECT_EQ(ScriptStreamBytes(s), "app.alert(1);");
    const std::string wide = Utf16LE(u"x=\"\u00e9\u4e2d\"");
    s.data.assign(wide.begin(), wide.end());
    s.datalen = static_cast<int32_t>(s.data.size());
    EXPECT_EQ(ScriptStreamBytes(s), std::string("\xFE\xFF\0x\0=\0\"\0\xE9\x4E\x2D\0\"", 14));
    s.hasstream = true;  // read from a stream of the file: its bytes as they were
    EXPECT_EQ(ScriptStreamBytes(s), wide.substr(0, static_cast<size_t>(s.datalen)));
}

class NameTreesSave : public SaveFixture {};

TEST_F(NameTreesSave, EmbeddedFilesAndScriptsRoundTrip) {
    // A names dictionary of its own with an empty script tree: both are written anew.
    Open(doc, OnePageFile(" /Names 6 0 R", {}, {"<< /JavaScript 7 0 R >>", "<< /Names [ ] >>"}));
    ASSERT_TRUE(doc.catalog.javasettedknowobj);
    std::string binary;
    for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7) & 0xFF);
    AddEntry(doc.nametrees.EmbeddedFiles, u"z (b) \\ \u00e9.txt", "hello (world)\r\n");
    AddEntry(doc.nametrees.EmbeddedFiles, u"\u0444\u0430\u0439\u043b.bin", binary);
    AddEntry(doc.nametrees.EmbeddedFiles, u"gone.txt", "x")->deleted = true;
    AddEntry(doc.nametrees.java, u"init", Utf16LE(u"var a = \"(\";"));
    const std::string saved = SaveAndReopen();
    ExpectQpdfClean(Path("saved.pdf"));

    ASSERT_EQ(back.nametrees.EmbeddedFiles.count, 2u);
    // Keys are written sorted by their UTF-16 units: 'z' (007A) before U+0444.
    EXPECT_EQ(back.nametrees.EmbeddedFiles[0].name, u"z (b) \\ \u00e9.txt");
    EXPECT_EQ(back.nametrees.EmbeddedFiles[1].name, u"\u0444\u0430\u0439\u043b.bin");
    const auto data = [](const TNamedStream& s) { return std::string(s.data.begin(), s.data.end()); };
    EXPECT_EQ(data(back.nametrees.EmbeddedFiles[0]), "hello (world)\r\n");
    EXPECT_EQ(data(back.nametrees.EmbeddedFiles[1]), binary);
    EXPECT_EQ(saved.find("gone.txt"), std::string::npos);
    ASSERT_EQ(back.nametrees.java.count, 1u);
    EXPECT_EQ(back.nametrees.java[0].name, u"init");
    EXPECT_TRUE(back.nametrees.java[0].hasstream);
    EXPECT_EQ(data(back.nametrees.java[0]), "var a = \"(\";");
    EXPECT_EQ(back.catalog.namesobj, 6);
    EXPECT_EQ(saved.find("\r7 0 obj"), std::string::npos);

    // Saved again: loaded entries are kept, a deleted one disappears with its objects.
    HeadlessServices hs3;
    DocumentState third{hs3.services()};
    back.nametrees.EmbeddedFiles[0].deleted = true;
    const int32_t goneobj = back.nametrees.EmbeddedFiles[0].specobj;
    const int32_t gonestream = back.nametrees.EmbeddedFiles[0].streamobj;
    std::string again;
    ASSERT_TRUE(SavePDFToMemory(back, again));
    WriteFile(Path("again.pdf"), again);
    ExpectQpdfClean(Path("again.pdf"));
    ASSERT_EQ(openfilenow(third, Path("again.pdf")), kOpenRead);
    ASSERT_EQ(third.nametrees.EmbeddedFiles.count, 1u);
    EXPECT_EQ(data(third.nametrees.EmbeddedFiles[0]), binary);
    EXPECT_EQ(again.find("\r" + std::to_string(goneobj) + " 0 obj"), std::string::npos);
    EXPECT_EQ(again.find("\r" + std::to_string(gonestream) + " 0 obj"), std::string::npos);
    ASSERT_EQ(third.nametrees.java.count, 1u);
    EXPECT_EQ(data(third.nametrees.java[0]), "var a = \"(\";");
}

TEST_F(NameTreesSave, EmptyDocumentGetsBothTreesAndKeepsOtherNames) {
    Open(doc, OnePageFile(" /Names << /Dests 6 0 R >>", {}, {"<< /Names [ (d1) [ 3 0 R /Fit ] ] >>"}));
    ASSERT_TRUE(doc.catalog.namessetted);
    const std::string saved = SaveAndReopen();
    ExpectQpdfClean(Path("saved.pdf"));
    // The inline dictionary's key is renamed and a names object of its own takes its place.
    EXPECT_NE(saved.find("/oldNames"), std::string::npos);
    EXPECT_NE(saved.find("<<\r/Names []\r>>\rendobj\r"), std::string::npos);
    EXPECT_NE(saved.find("/Dests 6 0 R"), std::string::npos);
    EXPECT_TRUE(back.catalog.embsetted);
    EXPECT_TRUE(back.catalog.javasetted);
    EXPECT_TRUE(back.catalog.destsetted);
    EXPECT_EQ(back.nametrees.EmbeddedFiles.count, 0u);
}

}  // namespace
}  // namespace halvora::testing
