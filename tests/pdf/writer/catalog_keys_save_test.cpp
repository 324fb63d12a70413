// The copied catalog never holds a key twice: when the save writes a new /Names, /Outlines or
// /Metadata entry, the old key is renamed whatever its value was (an empty or direct dictionary,
// a reference to nothing, a root that is no outline root), also with comments around the keys.
// A kind the catalog did not name is not added: a save carries no empty trees.
#include "save_fixture.h"

#include <regex>

namespace halvora::testing {
namespace {

// How often the key stands in the catalog object (object 1) of a saved file.
int KeyCount(const std::string& saved, const std::string& key) {
    const size_t at = saved.find("\r1 0 obj\r");
    const size_t end = saved.find("endobj", at);
    if (at == std::string::npos || end == std::string::npos) return -1;
    const std::string catalog = saved.substr(at, end - at);
    const std::regex pattern("/" + key + "(?![A-Za-z])");
    return static_cast<int>(std::distance(std::sregex_iterator(catalog.begin(), catalog.end(), pattern), std::sregex_iterator()));
}

class CatalogKeysSave : public SaveFixture {};

TEST_F(CatalogKeysSave, OldKeysAreRenamedWhenANewEntryIsWritten) {
    struct Case {
        const char* what;
        const char* entries;  // catalog entries before /Pages
        const char* object5;  // the body of object 5
        int names, outlines, metadata;  // how often the saved catalog holds each key
    };
    const Case cases[] = {
        {"empty names dictionary", "/Names << >>", "null", 1, 0, 0},
        {"names reference to nothing", "/Names 9 0 R", "null", 1, 0, 0},
        {"direct outline root", "/Outlines << /Count 0 >>", "null", 0, 1, 0},
        {"outline reference to a non-outline", "/Outlines 5 0 R", "<< >>", 0, 1, 0},
        {"metadata reference to nothing", "/Metadata 9 0 R", "null", 0, 0, 1},
        {"comments around the keys", "% one\r/Names << >> % two\n/Outlines 5 0 R %three\n", "<< /Foo 1 >>", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassicPdf pdf;
        pdf.Obj(1, std::string("<< /Type /Catalog ") + c.entries + " /Pages 2 0 R >>");
        pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 100 100 ] >>");
        pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
        pdf.Obj(4, StreamObj("0 0 m 10 10 l S"));
        pdf.Obj(5, c.object5);
        HeadlessServices h1, h2;
        DocumentState d{h1.services()}, again{h2.services()};
        Open(d, Finish(pdf, 5));
        std::string saved;
        ASSERT_TRUE(SavePDFToMemory(d, saved));
        for (const char* key : {"Names", "Outlines", "Metadata", "Pages"}) {
            EXPECT_LE(KeyCount(saved, key), 1) << key << "\n" << saved.substr(saved.find("\r1 0 obj\r"), 300);
        }
        EXPECT_EQ(KeyCount(saved, "Names"), c.names);
        EXPECT_EQ(KeyCount(saved, "Outlines"), c.outlines);
        EXPECT_EQ(KeyCount(saved, "Metadata"), c.metadata);
        WriteFile(Path("saved.pdf"), saved);
        ASSERT_EQ(openfilenow(again, Path("saved.pdf")), kOpenRead);
        EXPECT_EQ(again.pages.count, 1u);
    }
}

}  // namespace
}  // namespace halvora::testing
