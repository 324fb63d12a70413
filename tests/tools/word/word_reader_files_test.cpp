// The word tool on the Word fixtures (made by LibreOffice from tests/fixtures/word/*.fodt): what
// it reads, its PDF against outside readers and LibreOffice's own PDF, and damaged files.
#include "tools/word/word_shell.h"

#include "tools/word/word_doc_reader.h"
#include "tools/word/word_preview.h"
#include "tools/word/word_reader.h"
#include "tools/word/word_storage.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <sstream>
#include <random>
#include <regex>

namespace halvora::word::testing {
namespace {

namespace fs = std::filesystem;

// The fixtures in kNames go through the comparison with other text readers, the comparison with
// LibreOffice's PDF and the random damage; a name added there must satisfy all three. "anchored"
// and "unread" are used by name in single tests only.
const fs::path kFixtures = fs::path(HALVORA_TESTS_DIR) / "fixtures" / "word";
const std::string kTool = HALVORA_WORD_TOOL_PATH;
const std::vector<std::string> kNames{"formats", "tables", "sections", "headers", "pictures"};

// The json member is what the tool wrote to standard output, err what it wrote to its error
// stream.
struct DocRun {
    int exitcode = -1;
    std::string json, err;
};

// The error stream goes into a file next to the output, named like it with ".err" added, so the
// output's directory must exist before the call. A test that checks the directory for leftovers
// has to remove that file first.
DocRun RunTool(const fs::path& in, const fs::path& out, const std::string& extra = "") {
    const fs::path err = fs::path(out).concat(".err");
    const ShellRun r = Shell(kTool + " '" + in.string() + "' '" + out.string() + "' " + extra, err.string());
    return {r.exitcode, r.out, ReadText(err)};
}

// A JSON string value of the tool's output (its own escapes: \", \\ and \u00XX).
std::string JsonText(const std::string& json, const std::string& key) {
    // The text starts 5 characters after the key's own length: two quotes, colon, blank and
    // opening quote. Line ends and tabs in the text must come as hex escapes, since a backslash
    // followed by any other letter gives just that letter.
    const size_t at = json.find("\"" + key + "\": \"");
    if (at == std::string::npos) return {};
    std::string out;
    for (size_t i = at + key.size() + 5; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] != '\\') {
            out += json[i];
        } else if (json[++i] == 'u') {
            // The four digits make one byte. Characters beyond ASCII are expected unescaped as
            // UTF-8 and pass through the first branch byte by byte.
            out += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16));
            i += 4;
        } else {
            out += json[i];
        }
    }
    return out;
}

// A JSON value of the tool's output as written: a number, a word, or a bracketed array or object.
std::string JsonRaw(const std::string& json, const std::string& key) {
    // Returns the value exactly as printed, so the expected strings in the tests include the
    // tool's blanks and number format. A missing key gives an empty string.
    const size_t at = json.find("\"" + key + "\": ");
    if (at == std::string::npos) return {};
    const size_t start = at + key.size() + 4;
    size_t end = start;
    int depth = 0;
    // Commas end a value only outside brackets: "2," gives 2, while [3, 3, 3, 12, 12] runs on
    // until its own bracket closes. Quotes are not tracked, so strings inside a value must hold
    // only balanced brackets.
    for (; end < json.size(); ++end) {
        const char c = json[end];
        if (c == '[' || c == '{') ++depth;
        else if (c == ']' || c == '}') {
            // A closing bracket at depth 0 belongs to the object around the value, as after the
            // last member of a row.
            if (depth == 0) break;
            if (--depth == 0) {
                ++end;
                break;
            }
        } else if (depth == 0 && (c == ',' || c == '\n')) {
            break;
        }
    }
    return json.substr(start, end - start);
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The share of `want`'s words that `got` has in the same order (longest common subsequence).
double InOrder(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // Nothing wanted counts as fully found, which also avoids dividing by zero.
    if (want.empty()) return 1;
    std::vector<size_t> prev(want.size() + 1, 0), cur(want.size() + 1, 0);
    for (const std::string& g : got) {
        // Two rows of the usual table are enough, as each cell needs only its left, upper and
        // upper left neighbour. Index 0 stays 0 in both. For got "a b c d" and want "a c x" the
        // last cell is 2, so the share is 2/3; extra words in got cost nothing.
        for (size_t j = 1; j <= want.size(); ++j) cur[j] = g == want[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        std::swap(prev, cur);
    }
    // The last swap has moved the finished row into prev; with no words in got it is still all
    // zeros.
    return static_cast<double>(prev[want.size()]) / static_cast<double>(want.size());
}

TEST(WordReaderFiles, FixturesReadTheirContent) {
    const fs::path dir = TempDir("read_fixtures");
    // One row is one tool run and one key, with the value compared as raw text. A fixture may
    // stand in several rows and is then converted again for each.
    struct Expect {
        std::string name, key, value;
    };
    for (const Expect& e : std::vector<Expect>{
             {"formats", "properties", R"({"title": "Formats fixture", "subject": "Reader formats", "author": "Fixture Author", "keywords": "fonts", "comments": "Small document of formats"})"},
             {"formats", "page_mm", "[210.008, 297.003]"},
             {"formats", "tables", "[]"},
             {"tables", "tables", "[3, 3, 3, 12, 12]"},
             {"sections", "pages", "2"},
             {"headers", "onall", "[0, 0, 5, 5, 6, 6]"},
             {"headers", "pages", "4"},
             {"pictures", "pictures", "[[64, 32], [48, 40], [1182, 591]]"},
             // What the conversion leaves out or shows otherwise is listed, each kind once.
             {"tables", "not_read", "[]"},
             {"anchored", "not_read", "[]"},
             {"unread", "not_read",
              R"(["footnotes: their text is left out", "comments: left out", )"
              R"("text kept above and below a floating picture: flows beside it", "raised or lowered text: drawn on the line", )"
              R"("table cells aligned to their middle or bottom: drawn from the top", )"
              R"("floating pictures: placed at their anchor in the text, not at their own position"])"},
         }) {
        const DocRun r = RunTool(kFixtures / (e.name + ".doc"), dir / (e.name + ".pdf"), "--text");
        ASSERT_EQ(r.exitcode, 0) << e.name << r.err;
        EXPECT_EQ(JsonRaw(r.json, "read"), "true");
        EXPECT_EQ(JsonRaw(r.json, e.key), e.value) << e.name;
    }
    const DocRun h = RunTool(kFixtures / "headers.doc", dir / "h.pdf", "--text");
    // With the text option the output has one string per area, under the area's number: 0 is the
    // body, the others looked up here are headers and footers. The lengths cut the text to the
    // expected words, 17 characters for "Title page header".
    EXPECT_EQ(JsonText(h.json, "1").substr(0, 17), "Title page header");
    EXPECT_EQ(JsonText(h.json, "3").substr(0, 17), "Even page header ");  // a page field follows
    EXPECT_EQ(JsonText(h.json, "6").substr(0, 15), "Odd page footer");
    const std::string pdf = Shell("pdftotext " + (dir / "h.pdf").string() + " -").out;
    // The JSON text shows a page field without its number, so only the PDF can prove that the
    // fields are filled in and that even and odd headers land on the right pages.
    if (Installed("pdftotext")) {
        EXPECT_NE(pdf.find("Even page header 2"), std::string::npos);
        EXPECT_NE(pdf.find("Odd page header 3"), std::string::npos);
        EXPECT_NE(pdf.find("Even page header 4"), std::string::npos);
    }
    const DocRun f = RunTool(kFixtures / "formats.doc", dir / "f.pdf", "--text");
    const std::string body = JsonText(f.json, "0");
    // The tabs must survive as characters between the words, whatever filling they are drawn with.
    EXPECT_NE(body.find("Tabs\tdotted\tdashed\tlined\n"), std::string::npos);
    EXPECT_NE(body.find("Quotes \u201ccurly\u201d and a dash \u2013 plus \u00fc and \u20ac signs."), std::string::npos);
    const DocRun t = RunTool(kFixtures / "tables.doc", dir / "t.pdf", "--text");
    // Both paragraphs of a cell come out in one line, joined by a blank, with the line end after
    // the cell.
    EXPECT_NE(JsonText(t.json, "0").find("\nFirst paragraph in a cell Second paragraph in the cell\n"), std::string::npos);
}

TEST(WordReaderFiles, BodyTextAgreesWithCatdocAndAntiword) {
    const fs::path dir = TempDir("text_oracles");
    for (const std::string& name : kNames) {
        const fs::path doc = kFixtures / (name + ".doc");
        const DocRun r = RunTool(doc, dir / (name + ".pdf"), "--text");
        ASSERT_EQ(r.exitcode, 0) << name;
        // Splitting at blanks on both sides makes line breaks and padding irrelevant, which each
        // program sets in its own way.
        const std::vector<std::string> ours = Words(JsonText(r.json, "0"));
        for (const std::string& oracle : {std::string("catdoc -d utf-8"), std::string("antiword -w 0")}) {
            const std::string program = oracle.substr(0, oracle.find(' '));
            // antiword draws tables as rows of text: a cell's second paragraph comes after the row.
            if (program == "antiword" && name == "tables") continue;
            if (!Installed(program)) continue;
            const ShellRun o = Shell(oracle + " '" + doc.string() + "'");
            if (o.exitcode != 0) continue;  // antiword refuses some files LibreOffice writes
            const std::vector<std::string> theirs = Words(o.out);
            // antiword shows pictures as "[pic]"; neither is a word of ours.
            std::vector<std::string> words;
            std::copy_if(theirs.begin(), theirs.end(), std::back_inserter(words), [](const std::string& w) { return w != "[pic]" && w != "|"; });
            // The share is taken of the other program's words: at most one in a hundred may be
            // missing or out of order here, while words that only our reader finds do not lower
            // it.
            EXPECT_GE(InOrder(ours, words), 0.99) << name << " against " << program;
        }
    }
}

// Non-blank characters of each page of a PDF.
std::vector<size_t> PageCharacters(const fs::path& pdf) {
    std::vector<size_t> counts;
    const std::string text = Shell("pdftotext '" + pdf.string() + "' -").out;
    size_t n = 0;
    for (const char c : text) {
        // pdftotext ends each page with a form feed, so there is one count per page, 0 for an
        // empty one, and the size of the result is the page count. Counting is by bytes, so a
        // letter such as ü counts twice, equally in both PDFs compared.
        if (c == '\f') counts.push_back(n), n = 0;
        else if (!std::isspace(static_cast<unsigned char>(c))) ++n;
    }
    return counts;
}

// The pixel size as stored in the PDF, and the resolution that follows from the width the picture
// takes on the page.
struct ListedImage {
    int width = 0, height = 0, ppi = 0;  // ppi across
};

// The pictures `pdfimages -list` shows, in order.
std::vector<ListedImage> ListImages(const fs::path& pdf) {
    std::vector<ListedImage> images;
    std::istringstream lines(Shell("pdfimages -list '" + pdf.string() + "'").out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream row(line);
        // Splitting at blanks gives the columns named below, so f[3] and f[4] are the pixel size
        // and f[12] the resolution across. The header, the dashed rule and mask rows fail the type
        // test.
        std::vector<std::string> f{std::istream_iterator<std::string>(row), {}};
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        if (f.size() < 14 || f[2] != "image") continue;
        images.push_back({std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[12])});
    }
    return images;
}

TEST(WordReaderFiles, PdfAgreesWithLibreOfficesPdfOfTheSameDocument) {
    if (!Installed("soffice") || !Installed("pdftotext") || !Installed("pdfimages")) GTEST_SKIP() << "soffice or poppler-utils missing";
    const fs::path dir = TempDir("pdf_oracle");
    // LibreOffice converts all the documents in one start (each start costs seconds), with a profile
    // of its own, so that an office suite the user runs is not disturbed.
    std::string documents;
    for (const std::string& name : kNames) documents += " '" + (kFixtures / (name + ".doc")).string() + "'";
    // The exit status is not looked at; a failed conversion shows below as a missing PDF, reported
    // with the name of the document.
    Shell("soffice -env:UserInstallation=file://" + (dir / "profile").string() + " --headless --convert-to pdf --outdir '" +
          dir.string() + "'" + documents);
    for (const std::string& name : kNames) {
        const fs::path doc = kFixtures / (name + ".doc");
        // LibreOffice writes name.pdf into the same directory, so our file needs another name or
        // one would replace the other.
        const fs::path ours = dir / (name + "_ours.pdf");
        ASSERT_EQ(RunTool(doc, ours).exitcode, 0) << name;
        ASSERT_TRUE(fs::exists(dir / (name + ".pdf"))) << name << ": LibreOffice wrote no PDF";
        const std::vector<size_t> a = PageCharacters(ours), b = PageCharacters(dir / (name + ".pdf"));
        // Must stop the test on a difference, because the loop below indexes both lists with the
        // same page number. On a page where LibreOffice shows 1000 characters, 850 to 1150 pass;
        // on an empty page only 0 does.
        ASSERT_EQ(a.size(), b.size()) << name;
        for (size_t p = 0; p < a.size(); ++p)
            EXPECT_LE(std::abs(static_cast<double>(a[p]) - static_cast<double>(b[p])), 0.15 * static_cast<double>(b[p]))
                << name << " page " << p + 1 << ": " << a[p] << " against " << b[p];
    }
    // Each picture at its pixel size, and the pictures LibreOffice keeps as pixels at its size on
    // the page (the same pixels per inch); the metafile, which it keeps as drawing, at 600 dpi.
    const std::vector<ListedImage> list = ListImages(dir / "pictures_ours.pdf"), theirs = ListImages(dir / "pictures.pdf");
    // Three pictures against two: the one LibreOffice keeps as a drawing is not in its list. It
    // must be the last in the document, since the loop pairs the pictures by position.
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(theirs.size(), 2u);
    const std::array<std::array<int, 2>, 3> sizes{{{64, 32}, {48, 40}, {1182, 591}}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].width, sizes[i][0]) << i;
        EXPECT_EQ(list[i].height, sizes[i][1]) << i;
        // At 600 pixels per inch the 1182 by 591 pixels cover about 50 by 25 mm. The tolerance of
        // 3 percent allows 582 to 618 here.
        const int ppi = i < theirs.size() ? theirs[i].ppi : 600;
        EXPECT_NEAR(list[i].ppi, ppi, 0.03 * ppi) << i;
    }
}

// A copy of a fixture with `bytes` written at offset `at` of its stream `stream` (found in the
// file sector by sector).
Bytes Patched(const Bytes& file, const std::string& stream, size_t at, const Bytes& bytes) {
    // A compound file scatters a stream over sectors, so an offset in the stream says nothing
    // about the place in the file. The stream is read out once, and its 512-byte pieces are then
    // looked up in the raw bytes. The length never changes, and without the stream the copy comes
    // back as it was.
    CompoundFile storage;
    EXPECT_TRUE(storage.Open(file));
    const Bytes* s = storage.Stream(stream);
    Bytes out = file;
    if (!s) return out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Worked out for each byte, as a patch may cross into a sector that lies elsewhere: 16
        // bytes at offset 510 put two at the end of sector 0 and 14 at the start of sector 1.
        const size_t pos = at + i, sector = pos / 512;
        if (pos >= s->size()) break;
        const auto first = s->begin() + static_cast<std::ptrdiff_t>(sector * 512);
        const auto last = s->begin() + static_cast<std::ptrdiff_t>(std::min(s->size(), sector * 512 + 512));
        // The search runs in the untouched file, not in the copy; otherwise the first byte written
        // would keep the same sector from being found for the next one.
        const auto found = std::search(file.begin(), file.end(), first, last);
        // A piece that does not lie in the file in one stretch is left alone, so some of the bytes
        // may stay unwritten.
        if (found == file.end()) continue;
        out[static_cast<size_t>(found - file.begin()) + pos % 512] = bytes[i];
    }
    return out;
}

Bytes Load(const fs::path& p) {
    const std::string s = ReadText(p);
    return Bytes(s.begin(), s.end());
}

// A picture LibreOffice places on the page (12 cm and 0.5 cm from its edges, by the shape's
// position properties) becomes a picture frame there, in its own size, on the first page; the
// picture that floats in its paragraph stands at its anchor in the text.
TEST(WordReaderFiles, APicturePlacedOnThePageStandsThere) {
    const Bytes file = Load(kFixtures / "unread.doc");
    FixedFontMetrics metrics;
    WordDocument doc(metrics);
    // The reader returns its complaint as text, so an empty string means success.
    ASSERT_EQ(ReadWordDocument(doc, file), "");
    NullSurface none(metrics, 96);
    // The pass lays the document out with nothing to draw on. The page and box of a frame are
    // checked only after it.
    PreviewPass(doc, none, 96);
    std::vector<const TFeld*> frames;
    for (const TFeld& f : doc.felder)
        if (f.feldtyp == kPictureFrame) frames.push_back(&f);
    ASSERT_EQ(frames.size(), 1u);
    const TFeld& frame = *frames[0];
    EXPECT_EQ(frame.seite, 0);
    EXPECT_NEAR(frame.boxleft, 120, 0.1);
    EXPECT_NEAR(frame.boxtop, 5, 0.1);
    EXPECT_NEAR(frame.boxright - frame.boxleft, 32, 0.1);
    EXPECT_NEAR(frame.boxbottom - frame.boxtop, 16, 0.1);
    // The frame holds its picture as the single character of a single line, the same kind of
    // character that stands for a picture in running text.
    ASSERT_EQ(frame.zeilen.size(), 1u);
    ASSERT_EQ(frame.zeilen[0].zeichen.size(), 1u);
    EXPECT_EQ(frame.zeilen[0].zeichen[0].typ, kCharPicture);
    int inline_pictures = 0;
    // Area 0 is the first body area. The one picture character expected there is the floating one;
    // a second would mean that the placed picture had been left in the text as well.
    const LineList& body = doc.felder[0].zeilen;
    for (size_t z = 0; z < body.size(); ++z)
        for (const Teinzeichen& ch : body[z].zeichen) inline_pictures += ch.typ == kCharPicture;
    EXPECT_EQ(inline_pictures, 1);
}

// Pictures that move with their paragraph become frames anchored to it: one the text flows
// around, on the page its paragraph reaches, and one in front of the text.
TEST(WordReaderFiles, APictureMovingWithItsParagraphStandsBesideIt) {
    const Bytes file = Load(kFixtures / "anchored.doc");
    FixedFontMetrics metrics;
    WordDocument doc(metrics);
    ASSERT_EQ(ReadWordDocument(doc, file), "");
    std::vector<const TFeld*> frames;
    for (const TFeld& f : doc.felder)
        if (f.feldtyp == kPictureFrame) frames.push_back(&f);
    ASSERT_EQ(frames.size(), 2u);
    // Anything but text becomes "#", so tabs, fields or pictures cannot pass for letters in the
    // comparison.
    const auto text = [](const TEinezeile& line) {
        std::u16string t;
        for (const Teinzeichen& ch : line.zeichen) t += ch.typ == kCharText ? ch.c : u'#';
        return t;
    };
    // Pairs each frame with the start of its paragraph, its distance in millimetres from the
    // text's left margin and whether text flows around it. The frames are expected in this order,
    // the one in front of the text first.
    struct Case {
        const TFeld* frame;
        std::u16string paragraph;
        double left;
        uint8_t flows;
    } cases[] = {{frames[0], u"In front of the text.", 90, 0}, {frames[1], u"Around the picture.", 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paragraph.begin(), c.paragraph.end()));
        const TFeld& frame = *c.frame;
        EXPECT_TRUE(frame.verankert);
        EXPECT_EQ(frame.pagex, 0);
        EXPECT_EQ(frame.pagey, 0);
        EXPECT_EQ(frame.umfliessen, c.flows);
        // The offset counts from the edge of the paper, so the left margin of the body is added to
        // the distance.
        EXPECT_NEAR(frame.offsetx, doc.felder[0].randlinks + c.left, 0.1);
        EXPECT_NEAR(frame.boxright - frame.boxleft, 40, 0.1);
        EXPECT_NEAR(frame.boxbottom - frame.boxtop, 20, 0.1);
        // Anchored to the first line of its own paragraph.
        const TEinezeile* anchor = nullptr;
        // A frame and its line share only the anchor number, so every line of the body areas is
        // searched for it.
        for (const TFeld& area : doc.felder)
            for (size_t z = 0; z < area.zeilen.size(); ++z)
                if (area.feldtyp == kBodyArea && area.zeilen[z].Anker == frame.ankerid) anchor = &area.zeilen[z];
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(text(*anchor).substr(0, c.paragraph.size()), c.paragraph);
    }
    // Offsets down are checked before the layout pass and so come straight from the reader.
    EXPECT_NEAR(frames[0]->offsety, 2, 0.1);
    EXPECT_NEAR(frames[1]->offsety, 5, 0.1);
    // Laid out, the frame stands on the page of its paragraph, and the text beside it jumps past it.
    NullSurface none(metrics, 96);
    PreviewPass(doc, none, 96);
    bool found = false, jumps = false;
    for (const TFeld& area : doc.felder) {
        if (area.feldtyp != kBodyArea) continue;
        for (size_t z = 0; z < area.zeilen.size(); ++z) {
            const TEinezeile& line = area.zeilen[z];
            if (text(line).starts_with(u"Around the picture.")) {
                found = true;
                // Compared with the area that holds the paragraph, not with a fixed number, so the
                // test holds on whichever page the text ends up.
                EXPECT_EQ(frames[1]->seite, area.seite);
            }
            // A positive preaddcx on a character is extra room before it, the sign that the line
            // skips over the frame. One such character on the frame's page is enough.
            if (area.seite == frames[1]->seite)
                for (const Teinzeichen& ch : line.zeichen) jumps = jumps || ch.preaddcx > 0;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(jumps);
    // Both pictures now live in frames; one left in the body as a character would be drawn twice.
    for (const TFeld& area : doc.felder) {
        if (area.feldtyp != kBodyArea) continue;
        for (size_t z = 0; z < area.zeilen.size(); ++z) {
            for (const Teinzeichen& ch : area.zeilen[z].zeichen) EXPECT_NE(ch.typ, kCharPicture);
        }
    }
}

void Save(const fs::path& p, const Bytes& b) {
    // Binary mode keeps the bytes as they are, and leaving the function closes the file before the
    // tool opens it.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(WordReaderFiles, RefusedFilesExitOneWithOneLineAndNoOutput) {
    const fs::path dir = TempDir("refused");
    const Bytes headers = Load(kFixtures / "headers.doc");
    std::vector<std::pair<std::string, Bytes>> files{{"empty.doc", {}}, {"text.doc", Bytes(2000, 'a')}};
    // The first four bytes are the signature of a zip archive, the container of docx files; the
    // rest is zeros.
    Bytes zip{'P', 'K', 3, 4};
    zip.resize(3000, 0);
    files.emplace_back("document.docx", zip);
    CompoundFile storage;
    ASSERT_TRUE(storage.Open(headers));
    // The other bits of the byte are read first and kept, so that only the lowest one, which marks
    // the document as encrypted, changes and the refusal can have no other cause.
    const uint8_t flags = (*storage.Stream("WordDocument"))[0x0B];
    files.emplace_back("encrypted.doc", Patched(headers, "WordDocument", 0x0B, {static_cast<uint8_t>(flags | 0x01)}));
    // Cuts the file after 1/21, 2/21 and so on to 20/21 of its length, so the end is missing in
    // each. Multiplying before dividing keeps the steps even.
    for (int i = 1; i <= 20; ++i)
        files.emplace_back("cut" + std::to_string(i) + ".doc", Bytes(headers.begin(), headers.begin() + static_cast<std::ptrdiff_t>(headers.size() * static_cast<size_t>(i) / 21)));
    for (const auto& [name, bytes] : files) {
        const fs::path in = dir / name;
        Save(in, bytes);
        const fs::path out = dir / "out" / (name + ".pdf");
        fs::create_directories(out.parent_path());
        const DocRun r = RunTool(in, out);
        EXPECT_EQ(r.exitcode, 1) << name;
        // One line end means one message, and the next check wants the input's path in it, so that
        // a user converting many files sees which was refused.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << name << ": " << r.err;
        EXPECT_NE(r.err.find(in.string()), std::string::npos) << name << ": " << r.err;
        EXPECT_EQ(JsonRaw(r.json, "read"), "false") << name;
        // RunTool itself put this file there; it has to go before the directory can be expected
        // empty. The directory serves all cases, so a leftover would also fail the ones that
        // follow.
        fs::remove(fs::path(out).concat(".err"));
        EXPECT_TRUE(fs::is_empty(out.parent_path())) << name;  // no file, no temporary file
    }
}

TEST(WordReaderFiles, RandomBytesInTheFibAndEachTableNeverCrash) {
    // A fixed seed gives the same damage in every run, so a failure can be repeated. Adding a
    // fixture or changing the number of random calls shifts the damage of everything after it.
    std::mt19937 random(43);
    for (const std::string& name : kNames) {
        const Bytes file = Load(kFixtures / (name + ".doc"));
        CompoundFile storage;
        ASSERT_TRUE(storage.Open(file));
        doc::Fib fib;
        // Read from the intact file: the places of the tables must be right for the damage to hit
        // them.
        ASSERT_EQ(doc::ReadFib(*storage.Stream("WordDocument"), fib), "");
        // A Word file may hold two table streams, and this flag of the header tells which one is
        // in use.
        const std::string table = fib.fWhichTblStm ? "1Table" : "0Table";
        // Offset and length of each table within the table stream, in bytes.
        const std::vector<std::pair<uint32_t, uint32_t>> tables{
            {fib.fcStshf, fib.lcbStshf},       {fib.fcPlcfSed, fib.lcbPlcfSed},         {fib.fcPlcfHdd, fib.lcbPlcfHdd},
            {fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx}, {fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx}, {fib.fcSttbfFfn, fib.lcbSttbfFfn},
            {fib.fcDop, fib.lcbDop},           {fib.fcSttbfAssoc, fib.lcbSttbfAssoc},   {fib.fcClx, fib.lcbClx}};
        for (int round = 0; round < 4; ++round) {
            std::vector<std::pair<std::string, Bytes>> damaged;
            Bytes noise(16);
            for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
            damaged.emplace_back("FIB", Patched(file, "WordDocument", random() % 0x1A0, noise));
            // A length of 0 means the document lacks that table; it is skipped, which also keeps
            // the remainder below from dividing by zero. The 16 bytes start inside the table and
            // may run on into what follows it.
            for (const auto& [fc, lcb] : tables)
                if (lcb > 0) damaged.emplace_back("table at " + std::to_string(fc), Patched(file, table, fc + random() % lcb, noise));
            for (const auto& [what, bytes] : damaged) {
                FixedFontMetrics metrics;
                WordDocument d(metrics);
                // Reads in this process and not through the tool, so a crash ends the test program
                // itself. Refusing the file and reading it are both accepted; the message serves
                // only the report.
                const std::string why = ReadWordDocument(d, bytes);
                // Whatever the reader met, the document must still have a page to show.
                EXPECT_GE(d.GetAnzPages(), 1) << name << " " << what << " " << why;
            }
        }
    }
}

}  // namespace
}  // namespace halvora::word::testing
