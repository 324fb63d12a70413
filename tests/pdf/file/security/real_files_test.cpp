// The handler on real encrypted files: files of other programs from the shared corpus and files
// made by qpdf (tests/fixtures/security/make_fixtures.sh). The password checks are judged by the
// key they produce: every Flate stream must inflate after decryption, and for revisions 5 and 6
// /Perms must decrypt to its "adb" marker under the file key.
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/security/mini_pdf.h"
#include "pdf/file/security/security_internal.h"
#include "pdf/file/security/standard_security.h"
#include "pdf/file/security/test_bytes.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace halvora {
namespace {

struct FileCase {
    const char* folder;  // "corpus" or "fixtures"
    const char* name;
    std::optional<std::string> password;  // nullopt: no password is known, every try must fail
    std::string wrong;                    // refused
    uint32_t R;
    bool use128;
};

const std::string kLong127 =
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123"
    "456789012345678901234567890123456";

const FileCase kFiles[] = {
    {"corpus", "qpdf/qpdf_qtest_qpdf_enc-R2,V1.pdf", "", "x", 2, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_enc-R2,V1,O=master.pdf", "", "master", 2, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_enc-R3,V2,U=view,O=master.pdf", "view", "master", 3, true},
    {"corpus", "qpdf/qpdf_qtest_qpdf_encrypted-with-images.pdf", "", "x", 3, true},
    {"corpus", "qpdf/qpdf_qtest_qpdf_V4-aes.pdf", "", "x", 4, true},
    {"corpus", "qpdf/qpdf_qtest_qpdf_V4-clearmeta.pdf", "", "x", 4, true},
    {"corpus", "qpdf/qpdf_qtest_qpdf_metadata-crypt-filter.pdf", "", "x", 4, true},
    {"corpus", "qpdf/compare-for-test_qtest_compare_enc1.pdf", "", "x", 6, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,O=master.pdf", "", "master", 6, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,U=wwwww,O=wwwww.pdf", "wwwww", "wwww", 6, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,U=view,attachments,cleartext-metadata.pdf",
     "view", "master", 6, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_unfilterable-with-crypt.pdf", "attachment", "", 6, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_c-r4.pdf", std::nullopt, "", 4, true},
    {"corpus", "qpdf/qpdf_qtest_qpdf_c-r5-in.pdf", std::nullopt, "", 5, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_c-r6-in.pdf", std::nullopt, "", 6, false},
    {"corpus", "qpdf/qpdf_qtest_qpdf_job-json-encrypt-40.pdf", std::nullopt, "", 2, false},
    {"fixtures", "security/r2-user-user.pdf", "user", "owner", 2, false},
    {"fixtures", "security/r3-user-user-owner-owner.pdf", "user", "owner", 3, true},
    {"fixtures", "security/r4-aes-user-pw.pdf", "pw", "own", 4, true},
    {"fixtures", "security/r4-rc4-clear-metadata.pdf", "pw", "own", 4, true},
    {"fixtures", "security/r5-user-secret.pdf", "secret", "boss", 5, false},
    {"fixtures", "security/r6-long-password.pdf", kLong127, kLong127.substr(0, 126), 6, false},
};

std::string PathOf(const FileCase& c) {
    return std::string(std::string_view(c.folder) == "corpus" ? HALVORA_CORPUS_DIR
                                                               : HALVORA_FIXTURES_DIR) +
           "/" + c.name;
}

struct Loaded {
    test::MiniPdf pdf;
    EncryptionState state;
    SecurityResults results;
};

// Loads the file and reads its encryption dictionary the way the pre-pass does.
bool Load(const FileCase& c, Loaded& loaded) {
    if (!loaded.pdf.Load(PathOf(c))) return false;
    ResetEncryptionState(loaded.state, loaded.results);
    if (!loaded.pdf.encryptEntry) return false;
    EXPECT_TRUE(NoteEncryptEntry(loaded.state, *loaded.pdf.encryptEntry));
    ReadEncryptionDictionary(loaded.state, loaded.pdf, loaded.pdf.idToken, loaded.results);
    return true;
}

// The /Perms entry decrypts under the file key (one block, no vector) to bytes 9-11 "adb".
bool PermsMatch(Loaded& loaded, int32_t dictObj) {
    const std::string perms =
        security_detail::StringTokenBytes(loaded.pdf.ObjectEntry(dictObj, "/Perms"));
    if (perms.size() < 16) return false;
    const std::string plain =
        AESDecrypt256(perms.substr(0, 16), true, loaded.state.fileKey.data(), true);
    return plain.substr(9, 3) == "adb";
}

// Every Flate stream inflates after decryption (streams the handler leaves alone included).
void ExpectStreamsInflate(Loaded& loaded, bool mustHaveStreams) {
    int inflated = 0;
    for (test::MiniStream& stream : loaded.pdf.Streams(true)) {
        std::string data = stream.data;
        DecryptStreamData(loaded.state, reinterpret_cast<uint8_t*>(data.data()), data.size(),
                          stream.number, stream.generation, stream.type);
        ASSERT_EQ(data.size(), stream.data.size());
        EXPECT_TRUE(test::Inflate(data).has_value()) << "object " << stream.number;
        ++inflated;
    }
    if (mustHaveStreams) {
        EXPECT_GT(inflated, 0);
    }
}

TEST(RealFiles, PasswordsKeysAndStreams) {
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::exists(PathOf(c))) {
            if (std::string_view(c.folder) == "corpus") continue;
            FAIL() << "fixture missing";
        }
        Loaded loaded;
        ASSERT_TRUE(Load(c, loaded));
        EXPECT_EQ(loaded.state.R, c.R);
        EXPECT_EQ(loaded.results.use128, c.use128);
        EXPECT_FALSE(CheckUserPassword(loaded.state, c.wrong));
        if (!c.password) {
            EXPECT_FALSE(CheckUserPassword(loaded.state, ""));
            continue;
        }
        ASSERT_TRUE(CheckUserPassword(loaded.state, *c.password));
        if (c.R >= 5) {
            EXPECT_TRUE(PermsMatch(loaded, loaded.state.dictObj));
        }
        ExpectStreamsInflate(loaded, std::string_view(c.folder) == "fixtures");
    }
}

// The dialog loop: the empty password is tried without asking; a wrong one is answered with the
// message and the dialog again; cancelling fails the open.
TEST(RealFiles, PasswordDialogLoop) {
    struct Case {
        const char* folder;
        const char* name;
        std::deque<std::string> typed;
        bool opens;
        int requests;
        size_t wrongMessages;
        std::string userPassword;
    };
    const Case cases[] = {
        {"fixtures", "security/r2-user-user.pdf", {}, false, 1, 0, ""},
        {"fixtures", "security/r2-user-user.pdf", {"user"}, true, 1, 0, "user"},
        {"fixtures", "security/r3-user-user-owner-owner.pdf", {"owner", "", "user"}, true, 3, 2, "user"},
        {"fixtures", "security/r5-user-secret.pdf", {"boss", "secret"}, true, 2, 1, "secret"},
        {"fixtures", "security/r6-long-password.pdf", {kLong127 + "beyond"}, true, 1, 0,
         kLong127 + "beyond"},
        {"corpus", "qpdf/qpdf_qtest_qpdf_V4-aes.pdf", {"never asked"}, true, 0, 0, ""},
        {"corpus", "qpdf/qpdf_qtest_qpdf_c-r6-in.pdf", {"", "wrong"}, false, 3, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileCase file{c.folder, c.name, "", "", 0, false};
        if (!std::filesystem::exists(PathOf(file))) continue;
        Loaded loaded;
        ASSERT_TRUE(Load(file, loaded));
        HeadlessServices hs;
        hs.prompter = PresetPrompter(c.typed);
        EXPECT_EQ(AskForPassword(loaded.state, hs.prompter, hs.messages, loaded.results), c.opens);
        EXPECT_EQ(hs.prompter.passwordRequests(), c.requests);
        EXPECT_EQ(hs.messages.shown().size(), c.wrongMessages);
        for (const std::u16string& text : hs.messages.shown()) EXPECT_EQ(text, u"This password is wrong!");
        EXPECT_EQ(loaded.results.userPassword, c.userPassword);
        EXPECT_EQ(loaded.results.ownerPassword, "");
    }
}

// Revision 6 files without /StrF and /StmF store strings and streams in clear (/Identity).
TEST(RealFiles, MissingStreamFilterMeansIdentity) {
    const FileCase c{"corpus", "qpdf/qpdf_qtest_qpdf_unfilterable-with-crypt.pdf", "", "", 6, false};
    if (!std::filesystem::exists(PathOf(c))) GTEST_SKIP() << "corpus absent";
    Loaded loaded;
    ASSERT_TRUE(Load(c, loaded));
    EXPECT_TRUE(loaded.state.streamsIdentity);
    EXPECT_TRUE(loaded.state.stringsIdentity);
    EXPECT_EQ(CryptObjectString(loaded.state, "plain", 5, 0, false), "plain");
}

// /EncryptMetadata false: the metadata stream stays as stored, other streams are decrypted.
TEST(RealFiles, ClearMetadataStaysAsStored) {
    const FileCase c{"fixtures", "security/r4-rc4-clear-metadata.pdf", "pw", "", 4, true};
    Loaded loaded;
    ASSERT_TRUE(Load(c, loaded));
    EXPECT_FALSE(loaded.state.EncryptMetadata);
    ASSERT_TRUE(CheckUserPassword(loaded.state, "pw"));
    bool sawMetadata = false;
    for (test::MiniStream& stream : loaded.pdf.Streams(false)) {
        std::string data = stream.data;
        DecryptStreamData(loaded.state, reinterpret_cast<uint8_t*>(data.data()), data.size(),
                          stream.number, stream.generation, stream.type);
        if (stream.type == "/Metadata") {
            sawMetadata = true;
            EXPECT_EQ(data, stream.data);
        } else {
            EXPECT_NE(data, stream.data);
        }
    }
    EXPECT_TRUE(sawMetadata);
}

}  // namespace
}  // namespace halvora
