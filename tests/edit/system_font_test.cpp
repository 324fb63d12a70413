// Installed fonts added to a document: resource and base-font names, the descriptor values against
// an independent reading of the font's tables, Unicode fonts, symbol fonts and the Japanese
// character set.
#include "edit/text/new_font.h"
#include "edit_fixture.h"
#include "pdf/content/font_record.h"
#include "platform/font_match.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace halvora {
namespace {

using testing::EditFixture;
namespace fs = std::filesystem;

// Adds installed fonts to a document and checks the records this creates. Tail gives a record's
// dictionary text, from which DescriptorValues picks numbers by pattern; TableValues gets the same
// numbers from a Python script that reads the font file. Both return maps with the same keys, so
// the two readings can be compared name by name. Tests that need a missing font file or
// interpreter skip that part, except for the name test, which asks for DejaVu Sans by face.
std::string Tail(const TPDFFont& f) { return {f.fontdicttail.begin(), f.fontdicttail.end()}; }

// The values the table script prints, by name.
std::map<std::string, std::vector<double>> TableValues(const std::string& font, bool italic) {
    // The paths are put between single quotes for the shell, so blanks in them are fine but a
    // single quote is not.
    const std::string command =
        "/usr/bin/python3 '" + std::string(HALVORA_TESTS_DIR) + "/edit/font_tables.py' '" + font + "'" +
        (italic ? " italic" : "");
    std::map<std::string, std::vector<double>> values;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty map means the script could not be started; the descriptor test stops on it instead
    // of comparing nothing.
    if (!pipe) return values;
    std::string out;
    std::array<char, 1024> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    pclose(pipe);
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // A line is a name followed by its numbers, so a box line yields four values under one
        // key. Reading stops at the first word that is not a number.
        std::istringstream words(line);
        std::string name;
        words >> name;
        double v = 0;
        while (words >> v) values[name].push_back(v);
    }
    return values;
}

// The descriptor values of a font record's dictionary text, by the script's names.
std::map<std::string, std::vector<double>> DescriptorValues(const std::string& tail) {
    std::map<std::string, std::vector<double>> values;
    // The pattern fixes the order of the entries and, through the closing brackets, blank and $,
    // requires the descriptor to end the text. Without a match the keys stay absent, which the
    // callers test for.
    const std::regex box(R"(/FontBBox\[(-?\d+) (-?\d+) (-?\d+) (-?\d+)\] /Flags (\d+)/Ascent (-?\d+)/Descent (-?\d+)/ItalicAngle (-?[\d.]+)>> $)");
    std::smatch m;
    if (std::regex_search(tail, m, box)) {
        values["box"] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
        values["flags"] = {std::stod(m[5])};
        values["ascent"] = {std::stod(m[6])};
        values["descent"] = {std::stod(m[7])};
        values["angle"] = {std::stod(m[8])};
    }
    // Anchored at the start because the character range comes before everything else in a simple
    // font's text. Unicode fonts have no such range, so first and last are then missing.
    const std::regex range(R"(^/FirstChar (\d+) /LastChar (\d+) /Widths \[)");
    if (std::regex_search(tail, m, range)) {
        values["first"] = {std::stod(m[1])};
        values["last"] = {std::stod(m[2])};
    }
    return values;
}

bool Python() { return fs::exists("/usr/bin/python3"); }

TEST(SystemFont, ResourceAndBaseFontNames) {
    EditFixture f({""});
    DocumentState& doc = f.doc();
    NewFontChoice dejavu;
    dejavu.face = u"DejaVu Sans";
    const TPDFFont& first = doc.fontrecords.fonts[static_cast<size_t>(AddNewFont(doc, dejavu))];
    EXPECT_EQ(first.resname, u"/DejaVuSans");
    // A blank is dropped from the resource name but written as #20, its hex code, in the base font
    // name.
    EXPECT_EQ(first.basefont, u"/DejaVu#20Sans");
    EXPECT_EQ(first.fontname, u"DejaVu Sans");
    // Copied so that the comparison below does not depend on the first record once another font
    // has been added.
    const std::u16string firstName = first.resname;
    dejavu.bold = true;
    const TPDFFont& second = doc.fontrecords.fonts[static_cast<size_t>(AddNewFont(doc, dejavu))];
    EXPECT_EQ(second.basefont, u"/DejaVu#20Sans,Bold");
    // The bold font has the same face and would get the same resource name, so a digit is added to
    // keep the names distinct within the document.
    ASSERT_EQ(second.resname.size(), firstName.size() + 1);  // one more digit
    EXPECT_TRUE(second.resname.starts_with(firstName));
    EXPECT_TRUE(second.resname.back() >= u'0' && second.resname.back() <= u'9');
    EXPECT_TRUE(second.bold && !second.italic);
    // Both carry their programs, measured at 1000 units per em.
    EXPECT_FALSE(second.fontdata.empty());
    EXPECT_EQ(second.fontdatalen, static_cast<int32_t>(second.fontdata.size()));
    EXPECT_EQ(second.fontcodepage, 0);
    EXPECT_EQ(second.fontsubtype, 2);
}

TEST(SystemFont, DescriptorEqualsTheFontsOwnTables) {
    if (!Python()) GTEST_SKIP() << "no /usr/bin/python3";
    struct Case {
        const char* file;
        bool italic;  // chosen as italic in the dialog
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", false},  // fixed pitch
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", true},    // slanted
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", true},
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", false},
    };
    for (const Case& c : cases) {
        if (!fs::exists(c.file)) continue;
        EditFixture f({""});
        NewFontChoice choice;
        // The face is deliberately unlike the file's own name: the descriptor values have to come
        // from the file.
        choice.face = u"Chosen";
        choice.italic = c.italic;
        const TPDFFont& font = f.doc().fontrecords.fonts[static_cast<size_t>(AddNewFontFromFile(f.doc(), choice, c.file, 0))];
        const auto expected = TableValues(c.file, c.italic);
        ASSERT_FALSE(expected.empty()) << c.file;
        const auto shown = DescriptorValues(Tail(font));
        for (const char* name : {"box", "ascent", "descent", "angle", "flags", "first", "last"}) {
            ASSERT_TRUE(shown.contains(name)) << c.file << " " << name << "\n" << Tail(font);
            // Equal sizes are required first because the loop below indexes both vectors by the
            // expected count.
            ASSERT_EQ(shown.at(name).size(), expected.at(name).size()) << name;
            for (size_t i = 0; i < expected.at(name).size(); ++i)
                EXPECT_NEAR(shown.at(name)[i], expected.at(name)[i], 1e-4) << c.file << " " << name;
        }
        EXPECT_FLOAT_EQ(font.descent, static_cast<float>(expected.at("descent")[0])) << c.file;
    }
}

// A copy of the font whose Windows Unicode character map claims the symbol encoding.
fs::path SymbolCopy(const fs::path& font, const fs::path& folder) {
    std::ifstream in(font, std::ios::binary);
    std::string d{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Font files store numbers with the high byte first. The casts to uint8_t keep bytes above 127
    // from being sign-extended.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1])); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    // The table count is at byte 4. The directory starts at byte 12 with 16 bytes per table: the
    // tag first and the table's offset 8 bytes in.
    const uint32_t tables = u16(4);
    for (uint32_t i = 0; i < tables; ++i) {
        if (d.compare(12 + 16 * i, 4, "cmap") != 0) continue;
        const size_t cmap = u32(12 + 16 * i + 8);
        for (uint32_t r = 0; r < u16(cmap + 2); ++r) {
            // The map's records follow its 4-byte header and take 8 bytes each, so the second one
            // starts at cmap + 12.
            const size_t record = cmap + 4 + 8 * r;
            // Platform 3 with encoding 1 is Windows Unicode, and encoding 0 is Windows symbol.
            // Clearing the low byte of the encoding is enough, and no offset or length in the file
            // changes.
            if (u16(record) == 3 && u16(record + 2) == 1) d[record + 3] = 0;
        }
    }
    const fs::path copy = folder / "symbol.ttf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(copy, std::ios::binary) << d;
    return copy;
}

TEST(SystemFont, SymbolUnicodeAndJapaneseFonts) {
    EditFixture f({""});
    DocumentState& doc = f.doc();
    const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(sans)) GTEST_SKIP() << "no DejaVu Sans";

    // A symbol font: Symbolic, never Nonsymbolic, as the table script also says.
    const fs::path symbol = SymbolCopy(sans, f.folder());
    NewFontChoice plain;
    plain.face = u"Symbolic";
    const std::string symbolTail = Tail(doc.fontrecords.fonts[static_cast<size_t>(AddNewFontFromFile(doc, plain, symbol.string(), 0))]);
    // Indexing the map gives an empty vector when the pattern did not match, hence the size check
    // before element 0 is used.
    const auto symbolFlags = DescriptorValues(symbolTail)["flags"];
    ASSERT_EQ(symbolFlags.size(), 1u) << symbolTail;
    // 36 is 4 for Symbolic plus 32 for Nonsymbolic, so a result of 4 means the first bit is set
    // and the second is not.
    EXPECT_EQ(static_cast<int>(symbolFlags[0]) & 36, 4) << symbolTail;
    if (Python()) {
        EXPECT_EQ(TableValues(symbol.string(), false)["flags"], symbolFlags);
    }

    // Unicode: no widths array, the descriptor first; the glyph map and widths of every code.
    NewFontChoice unicode;
    unicode.face = u"DejaVu Sans";
    unicode.unicode = true;
    const TPDFFont& u = doc.fontrecords.fonts[static_cast<size_t>(AddNewFontFromFile(doc, unicode, sans, 0))];
    EXPECT_TRUE(Tail(u).starts_with("/FontDescriptor <</Type/FontDescriptor ")) << Tail(u);
    EXPECT_EQ(Tail(u).find("/Widths"), std::string::npos);
    EXPECT_EQ(Tail(u).find("/FirstChar"), std::string::npos);
    EXPECT_EQ(u.fontsubtype, 4);
    // Two bytes for each of the 65536 codes.
    ASSERT_EQ(u.cidtogiddata.size(), 131072u);
    // The entry of code 0x416 starts at byte 2092; either byte being nonzero means the code has a
    // glyph.
    EXPECT_NE(u.cidtogiddata[2 * 0x416] | u.cidtogiddata[2 * 0x416 + 1], 0);  // Cyrillic Zhe
    ASSERT_TRUE(u.cidwidths);
    EXPECT_GT(u.cidwidths->widths[u'A'], 500);

    // The Japanese character set: code page 932, no program, widths as /W, default width 1000.
    NewFontChoice japanese;
    japanese.face = u"DejaVu Sans";
    japanese.japanese = true;
    // Embedding is requested on purpose, to show that the record drops it when there is no
    // program.
    japanese.embed = true;
    const TPDFFont& j = doc.fontrecords.fonts[static_cast<size_t>(AddNewFontFromFile(doc, japanese, sans, 0))];
    EXPECT_EQ(j.fontcodepage, 932);
    EXPECT_TRUE(j.fontdata.empty());
    EXPECT_FALSE(j.embedfont);  // nothing to embed
    EXPECT_TRUE(Tail(j).starts_with("/W [ 32 [")) << Tail(j);
    EXPECT_TRUE(Tail(j).ends_with("] ] "));
    ASSERT_TRUE(j.cidwidths);
    EXPECT_EQ(j.cidwidths->defaultwidth, 1000);
    // With Unicode as well: no text, every glyph index 0.
    japanese.unicode = true;
    const TPDFFont& ju = doc.fontrecords.fonts[static_cast<size_t>(AddNewFontFromFile(doc, japanese, sans, 0))];
    EXPECT_TRUE(Tail(ju).empty());
    ASSERT_EQ(ju.cidtogiddata.size(), 131072u);
    // The map keeps its full size although every entry is zero, so a check of the size alone would
    // not tell it from a filled one.
    EXPECT_TRUE(std::all_of(ju.cidtogiddata.begin(), ju.cidtogiddata.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace halvora
