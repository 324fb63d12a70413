// The word tool's files checked by outside readers: qpdf, pdfinfo, pdffonts, pdftotext (the
// text and each word's box), pdfimages, and pdftoppm against the tool's own preview. Skipped
// where a reader is not installed.
#include "platform/dib/dib_library.h"
#include "tools/word/word_shell.h"
#include "tools/word/word_units.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace halvora::word::testing {
namespace {

// One line of the tool's output.
struct ToolLine {
    // A key missing from the output leaves its field 0, because IntField returns 0 then. The tests
    // rely on this for number: only a value above 0 counts as a printed list number. Positions and
    // heights are whole points.
    int area = 0, page = 0, x = 0, y = 0, height = 0, number = 0, column = 0;
    std::string text;
};

// What one run printed: pw and ph are the paper in points with decimals and stay 0 when the run
// printed no page size, as a failed run may; lines keeps the order in which the tool printed them.
struct ToolOutput {
    int exitcode = -1;
    int pages = 0;
    double pw = 0, ph = 0;
    std::vector<ToolLine> lines;
};

// The key is searched with its closing quote, so "page" does not hit "pages". The value starts 4
// characters after the key's own length: two quotes, a colon and a blank. The first occurrence
// counts, and atoi stops at the comma behind the number.
int IntField(const std::string& s, const std::string& key) {
    const size_t at = s.find("\"" + key + "\": ");
    return at == std::string::npos ? 0 : std::atoi(s.c_str() + at + key.size() + 4);
}

// Undoes the JSON escapes of one output line. An escape starting with u takes four hex digits and
// yields one byte; after any other backslash the next character is taken as it stands. A line
// without the key gives an empty text.
std::string TextField(const std::string& s) {
    const size_t at = s.find("\"text\": \"");
    if (at == std::string::npos) return {};
    std::string out;
    for (size_t i = at + 9; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == 'u') {
                out += static_cast<char>(std::strtol(s.substr(i + 2, 4).c_str(), nullptr, 16));
                // Five steps here and one from the loop pass the six characters of the escape.
                i += 5;
            } else {
                out += s[++i];
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// Runs the tool and picks its answer apart by plain searches, not with a JSON parser. This depends
// on the layout of the output: each line record stands on a row of its own that begins with the
// area key, and the other rows are passed over.
ToolOutput RunWord(const std::filesystem::path& model, const std::string& out, const std::string& extra = {}) {
    ToolOutput t;
    const ShellRun r = Shell(std::string(HALVORA_WORD_TOOL_PATH) + " " + model.string() + " " + out + " " + extra);
    t.exitcode = r.exitcode;
    t.pages = IntField(r.out, "pages");
    const size_t pt = r.out.find("\"page_pt\": [");
    // The 12 characters skipped are the quoted key, the colon, the blank and the opening bracket,
    // so the scan starts at the first number.
    if (pt != std::string::npos) std::sscanf(r.out.c_str() + pt + 12, "%lf, %lf", &t.pw, &t.ph);
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("{\"area\"", 0) != 0) continue;
        ToolLine l;
        l.area = IntField(line, "area"), l.page = IntField(line, "page");
        l.x = IntField(line, "x"), l.y = IntField(line, "y"), l.height = IntField(line, "height");
        l.number = IntField(line, "number"), l.column = IntField(line, "column");
        l.text = TextField(line);
        t.lines.push_back(l);
    }
    return t;
}

// The characters of a text without blanks, sorted: what must match between model and file.
std::u32string Letters(const std::string& utf8) {
    // Sorting makes the comparison independent of reading order, since pdftotext may give columns,
    // cells or footnotes in another order than the tool prints its lines. A lost, doubled or
    // wrongly mapped character still shows.
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        size_t n = 1;
        // The lead byte tells the length of the sequence and gives the top bits; each following
        // byte adds six. The bullet, bytes E2 80 A2, starts as 2, becomes 128 and ends as 0x2022.
        if (b >= 0xF0) c = b & 7, n = 4;
        else if (b >= 0xE0) c = b & 15, n = 3;
        else if (b >= 0xC0) c = b & 31, n = 2;
        // The second condition stops at the end of the string, so a sequence cut short reads
        // nothing behind it.
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 63);
        i += n;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0) continue;
        out += c;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// One word box of pdftotext in points, with y counted down from the top of the page like the
// tool's own line positions. The text still carries its XML escapes.
struct Word {
    double xmin, ymin, xmax, ymax;
    std::string text;
};

// Page counts from 0, so the loop finds page + 1 opening tags; stepping one past each hit makes
// the next search move on. A page that does not exist gives no words.
std::vector<Word> Words(const std::string& bbox, int page) {
    std::vector<Word> words;
    size_t pos = 0;
    for (int p = 0; p <= page; ++p) {
        pos = bbox.find("<page ", pos);
        if (pos == std::string::npos) return words;
        ++pos;
    }
    const size_t end = bbox.find("</page>", pos);
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    // Cutting out the one page first keeps the expression from running on into the words of later
    // pages.
    const std::string part = bbox.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    for (std::sregex_iterator it(part.begin(), part.end(), word), stop; it != stop; ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return words;
}

std::string Unescaped(std::string s) {
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}) {
        // Going on behind the inserted character keeps this loop from finding its own result
        // again.
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    }
    return s;
}

int Pt(double mm) { return Trunc(mm / kMmPerPoint); }

// Paragraphs of the generated model: first words are unique so that lines can be traced back.
struct Para {
    // The JSON goes into the model as it stands, while the other members repeat what the position
    // check needs: left, first and list are millimetres to add to the page margin, and align 0
    // marks the paragraphs whose left edge can be worked out.
    std::string json;
    double left = 0, first = 0, list = 0;
    int align = 0;
    std::string firstword;
    bool bullet = false;
};

// Called both to write the model and to check the result, so the two cannot drift apart. A new
// paragraph needs a first word that starts no other line, or the lines after it are checked
// against the wrong indents.
std::vector<Para> BodyParagraphs() {
    const std::string filler = " alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau upsilon";
    std::vector<Para> ps;
    auto add = [&](const std::string& first, const std::string& rest, double left, double right, double firstline, int align,
                   const std::string& extra = {}) {
        Para p;
        p.firstword = first, p.left = left, p.first = firstline, p.align = align;
        // The indent array holds left, right and first line in this order. The extra text is raw
        // JSON and must bring its own leading comma.
        p.json = "{\"runs\": [{\"text\": \"" + first + rest + "\"}], \"align\": " + std::to_string(align) + ", \"indent\": [" +
                 std::to_string(left) + ", " + std::to_string(right) + ", " + std::to_string(firstline) + "]" + extra + "}";
        ps.push_back(p);
    };
    add("Plainstart", filler + filler, 0, 0, 0, 0);
    add("Indented", filler + filler, 12, 6, 8, 0, ", \"before\": 3, \"after\": 2");
    add("Hanging", filler, 20, 0, -10, 0);
    add("Centred", " short words", 0, 0, 0, 1);
    add("Rightmost", " end", 0, 0, 0, 2);
    add("Justified", filler + filler + filler, 5, 5, 0, 3);
    add("Tabbed", "\\tmiddle\\tright", 0, 0, 0, 0, ", \"tabs\": [[50, 0, 2], [100, 2, 1], [150, 1, 3]]");
    add("Greek", " αβγδεζηθ λόγος Ελλάδα and Cyrillic Привет мир", 0, 0, 0, 0);
    // List paragraphs carry no indent of their own; their text is expected behind the mark, 6.3 mm
    // from the margin. The bulleted one comes last, and the position check in the first test
    // depends on that.
    Para listed;
    listed.firstword = "Numbered", listed.list = 6.3;
    listed.json = "{\"runs\": [{\"text\": \"Numbered item\"}], \"list\": [2, 6.3, 0, null]}";
    ps.push_back(listed);
    listed.firstword = "Bulleted", listed.bullet = true;
    listed.json = "{\"runs\": [{\"text\": \"Bulleted item\"}], \"list\": [1, 6.3, 159, null]}";
    ps.push_back(listed);
    return ps;
}

void WritePng(const std::filesystem::path& path, int w, int h) {
    dib d;
    newdib(d, w, h, 24);
    // The steps across and down give each of the 40 by 30 pixels a colour of its own.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) setpixel(d, x, y, static_cast<uint32_t>((x * 255 / w) | (y * 255 / h) << 8 | 0x40 << 16));
    ASSERT_TRUE(SaveDib(d, path.string(), static_cast<int32_t>(DibFileType::Png)));
}

// Every repeat adds the paragraphs, a table, a line with a footnote and a picture, and two
// paragraphs in columns. The single picture file is used once per repeat, and each repeat refers
// to a footnote numbered from 1, which the notes below must define under the same number.
std::filesystem::path WriteModel(const std::filesystem::path& dir, int repeats) {
    WritePng(dir / "pic.png", 40, 30);
    std::string body;
    for (int r = 0; r < repeats; ++r) {
        for (const Para& p : BodyParagraphs()) body += (body.empty() ? "" : ",\n") + p.json;
        body += ",\n{\"table\": {\"start\": 5, \"end\": 5, \"rows\": [[{\"width\": 30, \"shade\": \"E0E0FF\", \"paragraphs\": "
                "[{\"runs\": [{\"text\": \"Cellone\"}]}]}, {\"width\": 60, \"paragraphs\": [{\"runs\": [{\"text\": \"Celltwo "
                "holds text enough for two lines in its narrow cell of the table\"}]}], \"borders\": [[0.75, \"000000\", true], "
                "[1.5, \"FF0000\", true], [0.75, \"000000\", true], [0.5, \"000000\", true]]}]]}}";
        body += ",\n{\"runs\": [{\"text\": \"Noted\"}, {\"footnote\": " + std::to_string(r + 1) + "}, {\"text\": \" and a picture\"}, {\"picture\": [0, 14, 10]}]}";
        body += ",\n{\"runs\": [{\"text\": \"Columned one two three four five six seven eight nine ten eleven twelve\"}], \"columns\": [2, 10, 1]}";
        body += ",\n{\"runs\": [{\"text\": \"Columned thirteen fourteen fifteen sixteen seventeen eighteen\"}], \"columns\": [2, 10, 1]}";
    }
    std::string notes;
    for (int r = 0; r < repeats; ++r)
        notes += (r ? ", " : "") + std::string("\"") + std::to_string(r + 1) + "\": [{\"runs\": [{\"text\": \"Footnote text\", \"font\": {\"size\": 9}}]}]";
    const std::string model = "{\"page_mm\": [210, 297], \"margins\": [25, 25, 25, 25], \"pictures\": [\"pic.png\"],\n"
                              "\"areas\": {\"6\": {\"onall\": 1, \"paragraphs\": [{\"runs\": [{\"text\": \"Page \"}, {\"field\": \"page\"}], \"align\": 2}]}},\n"
                              "\"body\": [" + body + "],\n\"footnotes\": {" + notes + "}}";
    const std::filesystem::path path = dir / "model.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // tool reads it.
    std::ofstream(path) << model;
    return path;
}

bool HavePoppler() {
    return Installed("qpdf") && Installed("pdfinfo") && Installed("pdffonts") && Installed("pdftotext") && Installed("pdfimages");
}

TEST(WordOutputs, GeneratedModelPassesTheOutsideReaders) {
    if (!HavePoppler()) GTEST_SKIP() << "qpdf or poppler-utils not installed";
    const std::filesystem::path dir = TempDir("outputs");
    // Three repeats are enough to spill onto a second page, which the page count below requires,
    // and they lead to the three pictures counted further down.
    const std::filesystem::path model = WriteModel(dir, 3);
    const std::string pdf = (dir / "out.pdf").string();
    const ToolOutput t = RunWord(model, pdf);
    ASSERT_EQ(t.exitcode, 0);
    ASSERT_GE(t.pages, 2);
    // 210 mm times 72 / 25.4 is 595.276 points, and 297 mm is 841.890.
    EXPECT_NEAR(t.pw, 595.28, 0.005);
    EXPECT_NEAR(t.ph, 841.89, 0.005);

    const ShellRun check = Shell("qpdf --check " + pdf);
    EXPECT_EQ(check.exitcode, 0) << check.out;

    // The media box is the paper.
    const ShellRun info = Shell("pdfinfo -box -f 1 -l 999 " + pdf);
    EXPECT_NE(info.out.find("Pages:           " + std::to_string(t.pages)), std::string::npos) << info.out;
    int boxes = 0;
    for (size_t at = info.out.find("MediaBox:"); at != std::string::npos; at = info.out.find("MediaBox:", at + 1)) {
        double x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(info.out.c_str() + at + 9, "%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
        EXPECT_NEAR(x1, t.pw, 0.005);
        EXPECT_NEAR(y1, t.ph, 0.005);
        ++boxes;
    }
    EXPECT_EQ(boxes, t.pages);

    const ShellRun fonts = Shell("pdffonts " + pdf);
    EXPECT_NE(fonts.out.find("Times New Roman"), std::string::npos) << fonts.out;
    EXPECT_NE(fonts.out.find("DejaVu Sans"), std::string::npos) << fonts.out;  // the bullet
    // The run of blanks follows the column layout of pdffonts; the "yes" is its column for
    // embedded fonts.
    EXPECT_NE(fonts.out.find("CID TrueType      Identity-H       yes"), std::string::npos) << fonts.out;

    const ShellRun images = Shell("pdfimages -list " + pdf);
    int pictures = 0;
    // The blanks around the word select the type column, so the header and rows of other types
    // such as masks do not count.
    for (size_t at = images.out.find(" image "); at != std::string::npos; at = images.out.find(" image ", at + 1)) ++pictures;
    EXPECT_EQ(pictures, 3) << images.out;
    EXPECT_NE(images.out.find("40    30"), std::string::npos) << images.out;

    const ShellRun bbox = Shell("pdftotext -bbox " + pdf + " -");
    const std::vector<Para> paras = BodyParagraphs();
    // The right limit is 595 - 1 - 70 = 524 points. Word boxes may pass the limits by a point or
    // two, since the tool's positions are rounded and glyph boxes are not.
    const double lm = Pt(25), rm = 595 - 1 - Pt(25);
    for (int page = 0; page < t.pages; ++page) {
        // Every character of the page's lines once; filling runs and list marks aside.
        std::string expected;
        for (const ToolLine& l : t.lines) {
            if (l.page != page) continue;
            expected += l.text;
            // List numbers and bullets are drawn in the PDF but are not part of the line's text,
            // so they are added here.
            if (l.number > 0) expected += std::to_string(l.number) + ".";
            if (l.text.rfind("Bulleted", 0) == 0) expected += "•";
        }
        const ShellRun text = Shell("pdftotext -f " + std::to_string(page + 1) + " -l " + std::to_string(page + 1) + " " + pdf + " -");
        // Tab leaders come out as long runs of dots, dashes or underscores. Only runs of three or
        // more go, so the single dot after a list number stays and must match.
        const std::string withoutfill = std::regex_replace(text.out, std::regex("[.]{3,}|-{3,}|_{3,}"), " ");
        EXPECT_EQ(Letters(withoutfill), Letters(expected)) << "page " << page;

        const std::vector<Word> words = Words(bbox.out, page);
        ASSERT_FALSE(words.empty());
        for (const Word& w : words) {
            EXPECT_GE(w.xmin, lm - 1) << Unescaped(w.text) << " page " << page;
            EXPECT_LE(w.xmax, rm + 2) << Unescaped(w.text) << " page " << page;
        }
        // The body, drawn first on every page, keeps between the top and bottom margins.
        int bodyarea = -1;
        for (const ToolLine& l : t.lines) {
            if (l.page != page) continue;
            // The body's area number can differ from page to page, so it is taken from the first
            // line printed for the page.
            if (bodyarea < 0) bodyarea = l.area;
            if (l.area != bodyarea) continue;
            EXPECT_GE(l.y, Pt(25)) << l.text;
            EXPECT_LE(l.y + l.height, 841 - Pt(25) + 1) << l.text;
        }
        // Each line's first word where the tool drew it, inside the line's box; left edges at
        // the margins and indents of the model.
        const Para* current = nullptr;
        // The current paragraph carries over to its continuation lines. On a new page it is
        // unknown until a first word turns up, so the rest of a paragraph begun on the page before
        // is not checked for its indent.
        for (const ToolLine& l : t.lines) {
            if (l.page != page || l.area == 6 || l.text.empty() || l.text[0] == ' ' || l.text[0] == '\t') continue;
            const std::string first = l.text.substr(0, l.text.find_first_of(" \t"));
            const Word* found = nullptr;
            // Only the first byte of the word is compared, because pdftotext may divide words
            // otherwise than the tool; the position, within 1.5 points across and inside the
            // line's height, does the real work.
            for (const Word& w : words)
                if (Unescaped(w.text).rfind(first.substr(0, 1), 0) == 0 &&
                    w.ymin >= l.y - 2 && w.ymax <= l.y + l.height + 3 && std::abs(w.xmin - l.x) <= 1.5)
                    found = &w;
            EXPECT_NE(found, nullptr) << "line \"" << l.text << "\" at " << l.x << ", " << l.y << " page " << page;
            bool start = false;
            for (const Para& p : paras)
                if (l.text.rfind(p.firstword, 0) == 0) current = &p, start = true;
            if (!current || l.area != 0 || l.column != 0 || current->align != 0) continue;
            // Also drops the wrapped lines of cells and columns: they follow the bulleted
            // paragraph, which is still the current one.
            if (!start && (current->list > 0)) continue;
            // For "Indented" the first line is expected at 25 + 12 + 8 = 45 mm, point 127, and the
            // next ones at 37 mm, point 104. "Hanging" starts at 25 + 20 - 10 = 35 mm, point 99.
            const double expect = 25 + current->left + (start ? current->first + current->list : 0);
            if (l.text.rfind("Cell", 0) == 0 || l.text.rfind("Columned", 0) == 0 || l.text.rfind("Noted", 0) == 0) continue;
            EXPECT_NEAR(l.x, Pt(expect), 1) << l.text;
        }
    }
}

TEST(WordOutputs, PreviewMatchesTheRenderedPdfPage) {
    if (!Installed("pdftoppm")) GTEST_SKIP() << "pdftoppm not installed";
    const std::filesystem::path dir = TempDir("preview");
    const std::filesystem::path model = WriteModel(dir, 1);
    const std::string pdf = (dir / "out.pdf").string(), png = (dir / "preview.png").string();
    const ToolOutput t = RunWord(model, pdf, "--preview 0 " + png);
    ASSERT_EQ(t.exitcode, 0);
    // At 96 dpi both bitmaps have the same scale, so they can be compared pixel by pixel. The
    // singlefile switch keeps the page number out of the file name, which is opened below as
    // page.png.
    ASSERT_EQ(Shell("pdftoppm -r 96 -f 1 -l 1 -png -singlefile " + pdf + " " + (dir / "page").string()).exitcode, 0);
    dib preview, page;
    OpenDib(preview, png, 0);
    OpenDib(page, (dir / "page.png").string(), 0);
    ASSERT_TRUE(preview.poi && page.poi);
    // The preview's paper starts at (17, 18) in its bitmap; the PDF page at (0, 0).
    auto ink = [](const dib& d, int x0, int y0, int x1, int y1, std::array<int, 4>& box) {
        // The box starts inside out, so the first dark pixel sets all four sides. If the right
        // side is still -1 at the end, the band held no ink.
        box = {INT32_MAX, INT32_MAX, -1, -1};
        for (int y = std::max(y0, 0); y < std::min(y1, DibHeight(d)); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, DibWidth(d)); ++x) {
                const uint32_t c = getpixel(d, x, y);
                // Dark means that the three channels average below 128, which leaves out paper and
                // the pale edges of smoothed glyphs.
                if ((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) >= 3 * 128) continue;
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        return box[2] >= 0;
    };
    int compared = 0;
    for (const ToolLine& l : t.lines) {
        if (l.page != 0 || l.area != 0 || l.text.find_first_not_of(" \t") == std::string::npos) continue;
        if (l.text.rfind("Cell", 0) == 0 || l.text.rfind("Noted", 0) == 0) continue;  // borders and pictures share the band
        // Points to pixels is times 4/3. A line at 70 with height 14 gives the band 95 to 111,
        // trimmed by two rows above and one below against ink of its neighbours. The right end 793
        // is the paper width, 595 * 96 / 72.
        const int y0 = l.y * 96 / 72 + 2, y1 = (l.y + l.height) * 96 / 72 - 1;
        const int x0 = l.x * 96 / 72 - 4, x1 = 793;
        std::array<int, 4> a{}, b{};
        const bool ina = ink(page, x0, y0, x1, y1, a);
        const bool inb = ink(preview, x0 + 17, y0 + 18, x1 + 17, y1 + 18, b);
        // Both bitmaps must agree on whether there is ink at all before the boxes mean anything;
        // the offset of the preview's paper is taken off again below.
        ASSERT_EQ(ina, inb) << l.text;
        if (!ina) continue;
        EXPECT_LE(std::abs(a[0] - (b[0] - 17)), 3) << l.text;
        EXPECT_LE(std::abs(a[2] - (b[2] - 17)), 3) << l.text;
        EXPECT_LE(std::abs(a[1] - (b[1] - 18)), 3) << l.text;
        EXPECT_LE(std::abs(a[3] - (b[3] - 18)), 3) << l.text;
        ++compared;
    }
    // Without this the test would pass if the filters above left no line to compare.
    EXPECT_GT(compared, 10);
}

TEST(WordOutputs, BadModelsAndTargetsFailByExitStatus) {
    const std::filesystem::path dir = TempDir("bad");
    struct Case {
        const char* name;
        std::string model;
        std::string target;
        int exitcode;
    } cases[] = {
        {"not JSON", "{\"body\": [", "out.pdf", 1},
        {"bad colour", "{\"body\": [{\"runs\": [{\"text\": \"a\", \"font\": {\"color\": \"red\"}}]}]}", "out.pdf", 1},
        {"picture not listed", "{\"body\": [{\"runs\": [{\"picture\": [0, 10, 10]}]}]}", "out.pdf", 1},
        {"frames in a circle", "{\"frames\": [{\"type\": 3, \"box\": [10, 10, 50, 50], \"next\": 1}, {\"type\": 3, \"box\": [60, 10, 90, 50], \"next\": 0}]}", "out.pdf", 1},
        {"folder missing", "{\"body\": [{\"runs\": [{\"text\": \"a\"}]}]}", "missing/out.pdf", 1},
        {"no file", "{\"body\": [{\"runs\": [{\"text\": \"a\"}]}]}", "-", 0},
    };
    // All cases share one directory and rewrite the same model. The only case that succeeds writes
    // no file, so an output found after a failure can only come from that failing run.
    for (const Case& c : cases) {
        const std::filesystem::path model = dir / "model.json";
        std::ofstream(model) << c.model;
        const std::string target = c.target == "-" ? "-" : (dir / c.target).string();
        const ToolOutput t = RunWord(model, target);
        EXPECT_EQ(t.exitcode, c.exitcode) << c.name;
        if (c.exitcode != 0 && c.target != "-") {
            EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
        }
    }
    // Called without arguments the tool answers 2, which tells wrong usage from a model or target
    // that failed with 1.
    EXPECT_EQ(Shell(std::string(HALVORA_WORD_TOOL_PATH)).exitcode, 2);
}

}  // namespace
}  // namespace halvora::word::testing
