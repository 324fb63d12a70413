// Hostile and damaged input: truncations, byte changes, loops, out-of-range numbers and files
// built to make the work grow. Every case must end with a result, inside the buffer.
#include "prepass_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace halvora {
namespace {

using namespace prepass_test;

// Runs the pass and, when it succeeds, the plain rewrite; the result of the pass.
int PassAndRewrite(const std::string& bytes, std::deque<std::string> passwords = {}) {
    PassRun run(std::move(passwords));
    const int result = run.Load(Bytes(bytes));
    if (result == 1) {
        const std::string out = Text(run.Plain());
        EXPECT_NE(out.find("%%EOF\r"), std::string::npos);
    } else {
        EXPECT_FALSE(run.hs.messages.shown().empty()) << "a failure is reported";
    }
    return result;
}

// The numbers of the objects the pass copied for the rewriter.
std::set<int> CopiedObjects(const PassRun& run) {
    std::set<int> copied;
    for (size_t n = 0; n < run.state.objs.size(); ++n) {
        if (run.state.objs[n].inuse && !run.state.objs[n].data.empty()) copied.insert(static_cast<int>(n));
    }
    return copied;
}

struct HostileCase {
    std::string bytes;
    int result;             // of the pass
    std::set<int> copied;   // objects copied when it succeeds
};

void ExpectOutcome(const HostileCase& c, const std::string& label) {
    PassRun run;
    EXPECT_EQ(run.Load(Bytes(c.bytes)), c.result) << label;
    if (run.result == 1) {
        EXPECT_EQ(CopiedObjects(run), c.copied) << label;
        EXPECT_NE(Text(run.Plain()).find("%%EOF\r"), std::string::npos) << label;
    } else {
        EXPECT_FALSE(run.hs.messages.shown().empty()) << label << ": a failure is reported";
    }
}

TEST(PrepassHostile, SmallBrokenFiles) {
    // Without a usable table the objects are found by their headers; with none found the pass
    // fails and says so.
    const HostileCase cases[] = {
        {"", 0, {}},
        {"%PDF-1.4", 0, {}},
        {"%%EOF", 0, {}},
        {"startxref\n%%EOF", 0, {}},
        {"startxref\n999999999\n%%EOF", 0, {}},
        {"startxref\n-5\n%%EOF", 0, {}},
        {"startxref\n0\n%%EOF", 0, {}},
        {"xref\n0 99999999\ntrailer\n<<>>\nstartxref\n0\n%%EOF", 0, {}},
        {"xref\n8388607 5\n0000000000 00000 n \ntrailer\n<<>>\nstartxref\n0\n%%EOF", 0, {}},
        {"xref\n-3 2\ntrailer\n<<>>\nstartxref\n0\n%%EOF", 0, {}},
        {"xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n0\n%%EOF", 0, {}},
        // Numbers past the cap and below 1 are no objects.
        {"1 0 obj\n<< /Type /Catalog >>\nendobj\n9999999999 0 obj\n1\nendobj\n-4 0 obj\n2\nendobj\nstartxref\n0\n%%EOF",
         1, {1}},
        {"1 0 obj\n(((((((((\nstartxref\n0\n%%EOF", 1, {1}},
        {"1 0 obj\n<<<<<<<<<<<<<<<<<<<<[[[[[[[[[[\nstartxref\n0\n%%EOF", 1, {1}},
        {"1 0 obj\n<< /Length 99999999 >>\nstream\nabc\nstartxref\n0\n%%EOF", 1, {1}},
        {"1 0 obj\n<< /Type /XRef /W [5 2 1] /Size 3 /Length 4 >>\nstream\nabcd\nendstream\nendobj\nstartxref\n0\n%%EOF",
         1, {1}},
    };
    for (const HostileCase& c : cases) ExpectOutcome(c, c.bytes);
}

// A cross-reference stream (object 1) at offset 0 of the file with the given dictionary entries
// and rows, naming the catalog, object 2, which follows it.
std::string XRefStreamAtStart(const std::string& entries, const std::string& rows) {
    return "1 0 obj\n<< /Type /XRef /Root 2 0 R " + entries + " /Length " + std::to_string(rows.size()) +
           " >>\nstream\n" + rows + "\nendstream\nendobj\n2 0 obj\n<< /Type /Catalog >>\nendobj\nstartxref\n0\n%%EOF\n";
}

TEST(PrepassHostile, CrossReferenceStreamNumbersOutOfRange) {
    const std::string row("\x01\x00\x00\x00", 4);
    // Read with five-byte type fields, these rows say that object 2 lies in object stream 1: a
    // width above four bytes must be refused, not read.
    const std::string wide = std::string(16, '\0') + std::string("\x00\x00\x00\x00\x02\x00\x01\x00", 8);
    // Every case leaves the rows unusable: the objects are then found by their headers.
    const std::pair<const char*, std::string> cases[] = {
        {"/W [5 2 1] /Size 3", wide},
        {"/W [-1 2 1] /Size 3", row + row},
        {"/W [1 2] /Size 3", row + row},
        {"/W [0 0 0] /Size 3", row},
        {"/W [4 4 4] /Size 2", std::string(24, '\xFF')},
        {"/W [1 2 1] /Size 99999999", row},
        {"/W [1 2 1] /Size -5", row},
        {"/W [1 2 1] /Size 3 /Index [-1 5]", row},
        {"/W [1 2 1] /Size 3 /Index [8388608 2]", row + row},  // past the cap on object numbers
        {"/W [1 2 1] /Size 3 /Index [9000000 1]", row},
        {"/W [1 2 1] /Size 3 /Index [0 2147483647]", row + row},
        {"/W [1 2 1] /Size 3 /DecodeParms << /Predictor 12 /Columns 0 >>", row},
        {"/W [1 2 1] /Size 3 /DecodeParms << /Predictor 2 /Columns -7 >>", row},
        {"/W [1 2 1] /Size 3 /Filter /FlateDecode", "not deflate data"},
        {"/W [1 2 1] /Size 3 /Filter [/AHx /A85 /LZW]", "<>"},
        {"/W [1 2 1] /Size 3 /Length 1 0 R", row},
        {"/W [1 2 1] /Size 3 /Prev 0", row},
        {"/W [1 2 1] /Size 3 /Prev -1", row},
        {"/W [1 2 1] /Size 3 /Prev 99999999999", row},
    };
    for (const auto& [entries, rows] : cases) ExpectOutcome({XRefStreamAtStart(entries, rows), 1, {1, 2}}, entries);
}

TEST(PrepassHostile, PrevChainsThatLoopEnd) {
    // Classic: the newest section's /Prev points at the older one, whose /Prev points back.
    ClassicFile f;
    f.objects[1] = "<< /Type /Catalog >>";
    std::string file = f.Build();
    const size_t first = f.xrefOffset;
    const std::string update = "xref\n1 1\n" + std::string("0000000009 00000 n \n");
    const size_t second = file.size();
    file += update + "trailer\n<< /Size 2 /Root 1 0 R /Prev " + std::to_string(first) + " >>\nstartxref\n" +
            std::to_string(second) + "\n%%EOF\n";
    const auto at = file.find("trailer\n<< /Size 2 /Root 1 0 R >>");
    ASSERT_NE(at, std::string::npos);
    file.replace(at, 33, "trailer\n<< /Size 2 /Root 1 0 R /Prev " + std::to_string(second) + ">>");
    EXPECT_EQ(PassAndRewrite(file), 1);
    // A section whose /Prev is itself.
    std::string self = f.Build();
    const auto t = self.find("/Root 1 0 R >>");
    self.replace(t, 14, "/Root 1 0 R /Prev " + std::to_string(f.xrefOffset) + " >>");
    EXPECT_EQ(PassAndRewrite(self), 1);

    // Cross-reference streams pointing at each other.
    const std::string a = "1 0 obj\n<< /Type /XRef /W [1 2 1] /Size 2 /Prev PPPP /Length 8 >>\nstream\n" +
                          std::string("\x00\x00\x00\x00\x01\x00\x00\x00", 8) + "\nendstream\nendobj\n";
    std::string two = "%PDF-1.5\n" + a + a;
    const size_t offA = two.find("1 0 obj"), offB = two.find("1 0 obj", offA + 1);
    two.replace(two.find("PPPP"), 4, std::to_string(offB).append(4 - std::to_string(offB).size(), ' '));
    two.replace(two.find("PPPP"), 4, std::to_string(offA).append(4 - std::to_string(offA).size(), ' '));
    two += "startxref\n" + std::to_string(offB) + "\n%%EOF\n";
    const int result = PassAndRewrite(two);
    EXPECT_TRUE(result == 0 || result == 1);
}

TEST(PrepassHostile, HeadersWithoutEndobjDoNotMultiplyTheCopies) {
    // Words before the first header keep the cross-reference stream reader from taking object 1
    // for its stream, so the table is rebuilt from the headers.
    std::string file = "%PDF-1.4\njunk junk junk\n";
    for (int n = 1; n <= 20000; ++n) file += std::to_string(n) + " 0 obj\n";
    file += "startxref\n0\n%%EOF\n";
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(file)), 1);
    size_t copied = 0;
    for (const auto& obj : run.state.objs) copied += obj.data.size();
    EXPECT_LE(copied, file.size());
    EXPECT_TRUE(run.state.objs[20000].inuse);
}

TEST(PrepassHostile, ObjectStreamWithManyPairsAtOneOffset) {
    // Many compressed objects claiming the whole stream: together they get it once.
    std::string header;
    const int objects = 2000;
    for (int n = 2; n < 2 + objects; ++n) header += std::to_string(n) + " 0 ";
    const std::string data(5000, 'x');
    std::string file = "%PDF-1.5\n";
    const size_t streamAt = file.size();
    file += "1 0 obj\n<< /Type /ObjStm /N " + std::to_string(objects) + " /First " + std::to_string(header.size()) +
            " /Length " + std::to_string(header.size() + data.size()) + " >>\nstream\n" + header + data +
            "\nendstream\nendobj\n";
    const size_t xrefAt = file.size();
    const int size = 2 + objects + 1;
    std::string rows;
    auto row = [&](int type, size_t f2, int f3) {
        rows += static_cast<char>(type);
        rows += static_cast<char>((f2 >> 16) & 0xFF);
        rows += static_cast<char>((f2 >> 8) & 0xFF);
        rows += static_cast<char>(f2 & 0xFF);
        rows += static_cast<char>((f3 >> 8) & 0xFF);
        rows += static_cast<char>(f3 & 0xFF);
    };
    row(0, 0, 0);
    row(1, streamAt, 0);
    for (int n = 2; n < 2 + objects; ++n) row(2, 1, n - 2);
    row(1, xrefAt, 0);
    file += std::to_string(size - 1) + " 0 obj\n<< /Type /XRef /W [1 3 2] /Size " + std::to_string(size) +
            " /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
            std::to_string(xrefAt) + "\n%%EOF\n";
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(file)), 1);
    size_t copied = 0;
    for (const auto& obj : run.state.objs) copied += obj.data.size();
    EXPECT_LE(copied, data.size() + header.size() + 100);
}

TEST(PrepassHostile, EveryTruncationEndsCleanly) {
    for (const char* name : {"base.pdf", "objstm.pdf", "enc-r3.pdf"}) {
        const std::string whole = Text(ReadBytes(FixturePath(name)));
        for (size_t cut = 0; cut < whole.size(); cut += 3) {
            PassRun run({"user"});
            const int result = run.Load(Bytes(whole.substr(0, cut)));
            if (result == 1) run.Plain();
            EXPECT_TRUE(result == 0 || result == 1) << name << " cut at " << cut;
        }
    }
}

TEST(PrepassHostile, EveryChangedByteEndsCleanly) {
    for (const char* name : {"objstm.pdf", "incr-xrefstream.pdf"}) {
        const std::string whole = Text(ReadBytes(FixturePath(name)));
        for (size_t at = 0; at < whole.size(); ++at) {
            for (char c : {'0', '9', ' ', '\xFF', '<', '('}) {
                std::string changed = whole;
                changed[at] = c;
                PassRun run;
                const int result = run.Load(Bytes(changed));
                if (result == 1) run.Plain();
                ASSERT_TRUE(result == 0 || result == 1) << name << " byte " << at;
            }
        }
    }
}

}  // namespace
}  // namespace halvora
