// The rewriter: the classic layout it writes, the RC4 encryption that an independent reader
// opens with the password and permissions chosen, and the safe replacement of the target file.
#include "pdf/file/stream_length_check.h"
#include "prepass_test_support.h"

#include "pdf/file/prepass/rewrite_parts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace halvora {
namespace {

using namespace prepass_test;

// A classic file of three table entries: 0 free, 1 the catalog, 2 the page tree.
const char kThreeObjects[] =
    "%PDF-1.4\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
    "xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000058 00000 n \n"
    "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n107\n%%EOF\n";

TEST(Rewriter, PlainLayoutOfASmallTable) {
    const std::string out = Text(RewritePlain(Bytes(kThreeObjects)));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.rfind("%PDF-1.3\r%\xE2\xE3\xCF\xD3\r1 0 obj", 0), 0u) << out;
    const auto xref = out.find("xref\r0 3\r");
    ASSERT_NE(xref, std::string::npos) << out;
    const std::string lines = out.substr(xref + 9, 60);
    EXPECT_EQ(lines.substr(0, 20), "0000000000 65535 f\r\n");
    EXPECT_EQ(lines.substr(20, 20), PadZeros(std::to_string(out.find("1 0 obj")), 10) + " 00000 n\r\n");
    EXPECT_EQ(lines.substr(40, 20), PadZeros(std::to_string(out.find("2 0 obj")), 10) + " 00000 n\r\n");
    EXPECT_NE(out.find("trailer\r<<\r/Size 3\r/Root 1 0 R\r/ID[<"), std::string::npos) << out;
    EXPECT_EQ(out.find("/Encrypt"), std::string::npos);
    EXPECT_NE(out.find(">>\rstartxref\r" + std::to_string(xref) + "\r%%EOF\r"), std::string::npos) << out;
}

TEST(Rewriter, VersionLineFollowsTheVersionBox) {
    const std::pair<int, const char*> cases[] = {{-1, "%PDF-1.3"}, {0, "%PDF-1.2"}, {1, "%PDF-1.3"}, {2, "%PDF-1.4"},
                                                 {3, "%PDF-1.5"},  {4, "%PDF-1.6"}, {5, "%PDF-1.7"}, {6, "%PDF-1.3"}};
    for (const auto& [index, line] : cases) EXPECT_EQ(VersionLine(index), line) << index;
}

TEST(Rewriter, PermissionValues) {
    RewriteOptions none;
    EXPECT_EQ(PermissionValue(none), -3904);
    RewriteOptions all;
    all.print = all.modify = all.copy = all.annotate = true;
    all.fillin = all.accessibility = all.assemble = all.highquality = true;
    EXPECT_EQ(PermissionValue(all), -4);
    RewriteOptions printOnly;
    printOnly.print = true;
    EXPECT_EQ(PermissionValue(printOnly), -3900);
}

TEST(Rewriter, DocumentIdIsFifteenBytesAsThirtyDigits) {
    const DocumentId id = MakeDocumentId("name.pdf");
    EXPECT_EQ(id.bytes.size(), 15u);
    ASSERT_EQ(id.text.size(), 32u);
    EXPECT_EQ(id.text.front(), '<');
    EXPECT_EQ(id.text.back(), '>');
    EXPECT_EQ(id.text.find_first_not_of("0123456789ABCDEF", 1), 31u);
}

TEST(Rewriter, EncryptedLayoutAddsTheEncryptionDictionaryAfterTheTable) {
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(kThreeObjects)), 1);
    RewriteOptions o;
    o.encrypt = true;
    o.userpw = "u";
    o.use128 = true;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(RewritePDFToMemory(run.state, run.hs.services(), bytes, o), 1);
    const std::string out = Text(bytes);
    EXPECT_NE(out.find("3 0 obj\r<<\r/U ("), std::string::npos);
    EXPECT_NE(out.find(")\r/V 2\r/O ("), std::string::npos);
    EXPECT_NE(out.find("\r/P -3904\r/R 3\r/Filter /Standard\r/Length 128\r>>\rendobj\r"), std::string::npos);
    EXPECT_NE(out.find("xref\r0 4\r"), std::string::npos);
    EXPECT_NE(out.find("/Size 4\r"), std::string::npos);
    EXPECT_NE(out.find("/Encrypt 3 0 R\r"), std::string::npos);
}

TEST(Rewriter, SecondRewriteWithoutNewPassIsRefused) {
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(kThreeObjects)), 1);
    EXPECT_FALSE(run.Plain().empty());
    EXPECT_TRUE(run.Plain().empty());
}

struct EncryptCase {
    const char* name;
    bool use128;
    const char* user;
    const char* owner;
    bool print, modify, copy, annotate;
    int expectedR;
    int expectedP;
};

class EncryptedRewrite : public ::testing::TestWithParam<EncryptCase> {};

// The save-encrypted sequence: a plain file through the pre-pass and the encrypting rewrite.
TEST_P(EncryptedRewrite, OpensInAnIndependentReaderWithThePassword) {
    if (!HaveTool("qpdf") || !HaveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
    const EncryptCase c = GetParam();
    ScratchDir dir;
    PassRun run;
    ASSERT_EQ(run.LoadFile(FixturePath("objstm.pdf")), 1);
    RewriteOptions o;
    o.encrypt = true;
    o.use128 = c.use128;
    o.userpw = c.user;
    o.ownerpw = c.owner;
    o.print = c.print;
    o.modify = c.modify;
    o.copy = c.copy;
    o.annotate = c.annotate;
    const auto target = dir / "enc.pdf";
    ASSERT_EQ(RewritePDFFile(run.state, run.hs.services(), target.string(), o), 1);

    std::string out;
    EXPECT_EQ(RunTool({"qpdf", "--password=" + std::string(c.user), "--check", target.string()}, &out), 0) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    RunTool({"qpdf", "--password=" + std::string(c.user), "--show-encryption", target.string()}, &out);
    EXPECT_NE(out.find("R = " + std::to_string(c.expectedR) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("P = " + std::to_string(c.expectedP) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Supplied password is user password"), std::string::npos) << out;
    RunTool({"qpdf", "--password=" + std::string(c.owner), "--show-encryption", target.string()}, &out);
    if (*c.owner && std::string(c.owner) != c.user) {
        EXPECT_NE(out.find("Supplied password is owner password"), std::string::npos) << out;
    }
    // A wrong password is refused.
    EXPECT_NE(RunTool({"qpdf", "--password=wrong-password", "--check", target.string()}, &out), 0);

    std::string textOut, textIn;
    RunTool({"pdftotext", "-upw", c.user, target.string(), "-"}, &textOut);
    RunTool({"pdftotext", FixturePath("objstm.pdf"), "-"}, &textIn);
    EXPECT_EQ(textOut, textIn);
    EXPECT_NE(textIn.find("Hello page one"), std::string::npos);

    // Read back by our own pre-pass: the strings and streams decrypt to what went in.
    PassRun back({c.user});
    ASSERT_EQ(back.LoadFile(target.string()), 1);
    EXPECT_TRUE(back.state.results.encryptionFound);
    EXPECT_EQ(back.state.results.use128, c.use128);
    EXPECT_EQ(back.state.results.print, c.print);
    EXPECT_EQ(back.state.results.modify, c.modify);
    EXPECT_EQ(back.state.results.copy, c.copy);
    EXPECT_EQ(back.state.results.annotate, c.annotate);
    // The object came out of an object stream and goes back into one: its string is decrypted
    // with the stream, as written.
    EXPECT_NE(Text(back.Plain()).find("(Line one\\nLine \\(two\\))"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Rc4, EncryptedRewrite,
    ::testing::Values(EncryptCase{"r2", false, "user", "owner", true, false, true, false, 2, -3884},
                      EncryptCase{"r2_empty_user", false, "", "owner", false, false, false, false, 2, -3904},
                      EncryptCase{"r3", true, "user", "owner", true, true, false, true, 3, -3860},
                      EncryptCase{"r3_no_owner", true, "user", "", false, true, true, false, 3, -3880}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Rewriter, EmptyOwnerPasswordGivesTheSameOAsTheUserPassword) {
    auto encryptedO = [](const char* owner) {
        PassRun run;
        EXPECT_EQ(run.Load(Bytes(kThreeObjects)), 1);
        RewriteOptions o;
        o.encrypt = true;
        o.userpw = "secret";
        o.ownerpw = owner;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(RewritePDFToMemory(run.state, run.hs.services(), bytes, o), 1);
        return run.state.security.O;
    };
    EXPECT_EQ(encryptedO(""), encryptedO("secret"));
    EXPECT_NE(encryptedO(""), encryptedO("other"));
}

// /Length counts exactly the encrypted bytes, and only an end-of-line marker follows them: a
// strict reader (or qpdf --check) finds "endstream" where /Length says. Blanks after the data
// go; a /Length that does not fit the data is set to what was encrypted.
TEST(Rewriter, EncryptedStreamDataIsWhatItsLengthCounts) {
    const struct {
        const char* length;  // the dictionary's entry
        const char* raw;     // between "stream" and "endstream"
        const char* data;    // what must be encrypted
        const char* after;   // what must follow it in clear
    } cases[] = {
        {"/Length 4", "\r\nABCD\r\n", "ABCD", "\r\n"},
        {"/Length 4", "\nABCD      \n", "ABCD", "\n"},
        {"/Length 2", "\nABCD\n", "ABCD", "\n"},
        {"/Length 99", "\nABCD\r\n", "ABCD", "\r\n"},
        {"/Length 3 0 R", "\nABCD\n", "ABCD", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " " + c.raw);
        ClassicFile f;
        f.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
        f.objects[2] = std::string("<< ") + c.length + " >>\nstream" + c.raw + "endstream";
        f.objects[3] = "2";
        PassRun run;
        ASSERT_EQ(run.Load(Bytes(f.Build())), 1);
        RewriteOptions o;
        o.encrypt = true;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(RewritePDFToMemory(run.state, run.hs.services(), bytes, o), 1);
        const std::string out = Text(bytes);
        EXPECT_EQ(testing::StreamLengthFaults(out), std::vector<std::string>{});
        const std::string data(c.data), after(c.after);
        const auto keyword = out.find(">>\nstream");
        ASSERT_NE(keyword, std::string::npos);
        const auto at = keyword + 9 + (out.compare(keyword + 9, 2, "\r\n") == 0 ? 2 : 1);
        EXPECT_EQ(out.substr(at + data.size(), after.size() + 9), after + "endstream");
        std::string plain = out.substr(at, data.size());
        RC4CryptObjectData(run.state.security, reinterpret_cast<uint8_t*>(plain.data()), plain.size(), 2, 0);
        EXPECT_EQ(plain, data);
    }
}

// Data that ends with its own line feed directly before "endstream" is encrypted whole, whether
// /Length is given directly or through a reference: the last byte must not stay in clear.
TEST(Rewriter, StreamDataEndingInALineFeedIsEncryptedToItsLastByte) {
    for (const char* length : {"/Length 5", "/Length 3 0 R"}) {
        SCOPED_TRACE(length);
        ClassicFile f;
        f.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
        f.objects[2] = std::string("<< ") + length + " >>\nstream\nABCD\nendstream";
        f.objects[3] = "5";
        f.trailer = "/Root 1 0 R";
        PassRun run;
        ASSERT_EQ(run.Load(Bytes(f.Build())), 1);
        RewriteOptions o;
        o.encrypt = true;
        o.userpw = "pw";
        std::vector<uint8_t> bytes;
        ASSERT_EQ(RewritePDFToMemory(run.state, run.hs.services(), bytes, o), 1);
        const std::string out = Text(bytes);
        const auto data = out.find("stream\n") + 7;
        ASSERT_EQ(out.find("endstream", data) - data, 5u);
        std::string plain = out.substr(data, 5);
        RC4CryptObjectData(run.state.security, reinterpret_cast<uint8_t*>(plain.data()), plain.size(), 2, 0);
        EXPECT_EQ(plain, "ABCD\n");
    }
}

// An encrypted stream whose /Length is a reference decrypts to its data alone: the number of the
// reference is not its length (here it is one more than the length, which once decrypted the line
// feed before "endstream" into the data).
TEST(Rewriter, IndirectLengthOfAnEncryptedStreamIsReadFromItsObject) {
    ClassicFile f;
    f.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    f.objects[2] = "<< /Length 5 0 R >>\nstream\nABCD\nendstream";
    f.objects[5] = "4";
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(f.Build())), 1);
    RewriteOptions o;
    o.encrypt = true;
    o.userpw = "pw";
    std::vector<uint8_t> encrypted;
    ASSERT_EQ(RewritePDFToMemory(run.state, run.hs.services(), encrypted, o), 1);
    PassRun back({"pw"});
    ASSERT_EQ(back.Load(encrypted), 1);
    EXPECT_NE(Text(back.Plain()).find("stream\nABCD\nendstream"), std::string::npos);
}

TEST(Rewriter, FailedCreationLeavesNoFileAndKeepsThePass) {
    ScratchDir dir;
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(kThreeObjects)), 1);
    const auto target = dir / "missing-folder" / "out.pdf";
    EXPECT_EQ(RewritePDFFile(run.state, run.hs.services(), target.string(), RewriteOptions{}), 0);
    ASSERT_FALSE(run.hs.messages.shown().empty());
    EXPECT_EQ(run.hs.messages.shown().back().rfind(u"Error: can not create the following file: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(target));
    // The pass is still there for another try.
    EXPECT_EQ(RewritePDFFile(run.state, run.hs.services(), (dir / "out.pdf").string(), RewriteOptions{}), 1);
}

TEST(Rewriter, ReplacesAnExistingTargetOnlyWhenCompleteAndKeepsItsMode) {
    ScratchDir dir;
    const auto target = dir / "out.pdf";
    WriteBytes(target, Bytes("old contents"));
    ::chmod(target.c_str(), 0640);
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(kThreeObjects)), 1);
    ASSERT_EQ(RewritePDFFile(run.state, run.hs.services(), target.string(), RewriteOptions{}), 1);
    EXPECT_EQ(Text(ReadBytes(target)).rfind("%PDF-1.3", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing but the target is left in the folder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(Rewriter, FailureAfterCreationLeavesTheTargetAndNoTemporaryFile) {
    // A folder in the target's place cannot be replaced by the finished file.
    ScratchDir dir;
    const auto target = dir / "out.pdf";
    std::filesystem::create_directory(target);
    WriteBytes(target / "inside", Bytes("kept"));
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(kThreeObjects)), 1);
    EXPECT_EQ(RewritePDFFile(run.state, run.hs.services(), target.string(), RewriteOptions{}), 0);
    EXPECT_EQ(Text(ReadBytes(target / "inside")), "kept");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(Rewriter, WritesThroughALinkToItsFile) {
    ScratchDir dir;
    WriteBytes(dir / "real.pdf", Bytes("old"));
    std::filesystem::create_symlink(dir / "real.pdf", dir / "link.pdf");
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(kThreeObjects)), 1);
    ASSERT_EQ(RewritePDFFile(run.state, run.hs.services(), (dir / "link.pdf").string(), RewriteOptions{}), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pdf"));
    EXPECT_EQ(Text(ReadBytes(dir / "real.pdf")).rfind("%PDF-1.3", 0), 0u);
}

}  // namespace
}  // namespace halvora
