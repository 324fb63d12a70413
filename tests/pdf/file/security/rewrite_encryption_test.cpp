// /O, /U and the key of an encrypting rewrite: checked back through the handler's own password
// test, and through qpdf on a small file encrypted with them (qpdf also checks the owner password,
// which the handler never accepts for opening).
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/security/standard_security.h"
#include "pdf/file/security/test_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace halvora {
namespace {

struct Case {
    std::string user, owner;
    bool use128;
    int32_t P;
};

const std::string kId = "0123456789ABCDE";  // 15 bytes, as the rewriter makes them

const Case kCases[] = {
    {"user", "owner", false, -3904},
    {"user", "owner", true, -4},
    {"", "owner", true, -3904 + 4 + 16},
    {"", "", false, -4},
    {"same", "", true, -3904 + 2048},
    {"a much longer user password than thirty-two bytes", "x", true, -4},
};

// The state a reader gets from the written dictionary: no key, only the stored entries.
EncryptionState AsRead(const EncryptionState& written) {
    EncryptionState read;
    read.encrypted = true;
    read.R = written.R;
    read.n = written.n;
    read.P = written.P;
    read.O = written.O;
    read.U = written.R == 3 ? written.U + std::string(16, '\0') : written.U;
    read.idBytes = written.idBytes;
    return read;
}

TEST(RewriteEncryption, UserPasswordOpensWhatWasWritten) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.user + "/" + c.owner);
        EncryptionState written;
        PrepareRewriteEncryption(written, c.user, c.owner, c.P, c.use128, kId);
        EXPECT_EQ(written.R, c.use128 ? 3u : 2u);
        EXPECT_EQ(written.n, c.use128 ? 16 : 5);
        EXPECT_EQ(written.O.size(), 32u);
        EXPECT_EQ(written.U.size(), c.use128 ? 16u : 32u);
        EncryptionState read = AsRead(written);
        ASSERT_TRUE(CheckUserPassword(read, c.user));
        EXPECT_TRUE(std::equal(read.fileKey.begin(), read.fileKey.begin() + read.n,
                               written.fileKey.begin()));
        if (!c.owner.empty() && c.owner != c.user) {
            EXPECT_FALSE(CheckUserPassword(read, c.owner));
        }
    }
}

TEST(RewriteEncryption, EmptyOwnerPasswordIsTheUserPassword) {
    for (bool use128 : {false, true}) {
        EncryptionState empty, same;
        PrepareRewriteEncryption(empty, "pw", "", -4, use128, kId);
        PrepareRewriteEncryption(same, "pw", "pw", -4, use128, kId);
        EXPECT_EQ(empty.O, same.O);
        EXPECT_EQ(empty.U, same.U);
    }
}

// The same call encrypts and decrypts, and does nothing for a plain rewrite.
TEST(RewriteEncryption, RC4OfObjectsIsItsOwnInverse) {
    EncryptionState state;
    PrepareRewriteEncryption(state, "u", "o", -4, true, kId);
    std::string data = "BT (x) Tj ET";
    RC4CryptObjectData(state, reinterpret_cast<uint8_t*>(data.data()), data.size(), 4, 0);
    EXPECT_NE(data, "BT (x) Tj ET");
    RC4CryptObjectData(state, reinterpret_cast<uint8_t*>(data.data()), data.size(), 4, 0);
    EXPECT_EQ(data, "BT (x) Tj ET");
    EncryptionState plain;
    RC4CryptObjectData(plain, reinterpret_cast<uint8_t*>(data.data()), data.size(), 4, 0);
    EXPECT_EQ(data, "BT (x) Tj ET");
}

std::string Encrypted(const EncryptionState& state, std::string text, int32_t number) {
    RC4CryptObjectData(state, reinterpret_cast<uint8_t*>(text.data()), text.size(), number, 0);
    return text;
}

const char kContent[] = "BT /F1 12 Tf 20 100 Td (Hello) Tj ET";
const char kTitle[] = "Round trip title";

// A small classic file encrypted with the state: a page whose content is a stream and an /Info
// title string.
std::string WriteFile(const EncryptionState& state) {
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    const std::string content = Encrypted(state, kContent, 4);
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    object("<< /Title <" + test::Hex(Encrypted(state, kTitle, 5)) + "> >>");
    const std::string u = state.R == 3 ? state.U + std::string(16, '\0') : state.U;
    object("<< /Filter /Standard /V " + std::string(state.R == 3 ? "2" : "1") + " /R " +
           std::to_string(state.R) + " /Length " + std::to_string(state.n * 8) + " /O <" +
           test::Hex(state.O) + "> /U <" + test::Hex(u) + "> /P " + std::to_string(state.P) + " >>");
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    const std::string id = test::Hex(state.idBytes);
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R /Info 5 0 R /Encrypt 6 0 R /ID [<" + id + "><" + id + ">] >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        if (pclose(pipe) != 0) output += "\n[failed]";
    }
    return output;
}

std::filesystem::path TempFolder() {
    const char* base = std::getenv("HALVORA_TEST_TMP");
    std::filesystem::path folder =
        std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
        ("security-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(RewriteEncryption, QpdfOpensWithBothPasswords) {
    if (std::system("command -v qpdf >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf absent";
    const std::filesystem::path folder = TempFolder();
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.user + "/" + c.owner);
        EncryptionState state;
        PrepareRewriteEncryption(state, c.user, c.owner, c.P, c.use128, kId);
        const std::filesystem::path file = folder / ("case" + std::to_string(index++) + ".pdf");
        std::ofstream(file, std::ios::binary) << WriteFile(state);
        const std::string owner = c.owner.empty() ? c.user : c.owner;
        for (const std::string& password : {c.user, owner}) {
            const std::string args = " --password='" + password + "' '" + file.string() + "'";
            const std::string check = RunCommand("qpdf --check" + args);
            EXPECT_EQ(check.find("[failed]"), std::string::npos) << check;
            EXPECT_NE(check.find("P = " + std::to_string(c.P)), std::string::npos) << check;
        }
        const std::string args = " --password='" + c.user + "' '" + file.string() + "'";
        EXPECT_EQ(RunCommand("qpdf --show-object=4 --filtered-stream-data" + args), kContent);
        EXPECT_NE(RunCommand("qpdf --show-object=5" + args).find(kTitle), std::string::npos);
        EXPECT_NE(RunCommand("qpdf --check --password=wrong '" + file.string() + "'").find("[failed]"),
                  std::string::npos);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace halvora
