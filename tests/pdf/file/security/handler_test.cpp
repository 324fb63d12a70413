// The encryption dictionary, password rules and string/stream decryption on small hand-made
// dictionaries and states, where the faults of real files can be set up one at a time.
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/security/md5.h"
#include "pdf/file/security/mini_pdf.h"
#include "pdf/file/security/standard_security.h"
#include "pdf/file/security/test_bytes.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using test::U8;

struct Read {
    test::MiniPdf pdf;
    EncryptionState state;
    SecurityResults results;
};

// A file of the given objects and a trailer that points /Encrypt at `encrypt` ("1 0 R" or a
// direct dictionary), read the way the pre-pass reads it.
void ReadDictionary(Read& r, const std::string& objects, const std::string& encrypt) {
    std::string text = "%PDF-1.4\n" + objects + "\n";
    const size_t xref = text.size();
    text += "xref\ntrailer << /Size 9 /Encrypt " + encrypt +
            " /ID [<00112233445566778899AABBCCDDEEFF><00>] >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    r.pdf.LoadBytes(text);
    ResetEncryptionState(r.state, r.results);
    ASSERT_TRUE(r.pdf.encryptEntry);
    ASSERT_TRUE(NoteEncryptEntry(r.state, *r.pdf.encryptEntry));
    ReadEncryptionDictionary(r.state, r.pdf, r.pdf.idToken, r.results);
}

TEST(EncryptionDictionary, Permissions) {
    struct Case {
        const char* p;
        bool print, modify, copy, annotate, fillin, accessibility, assemble, highquality;
    };
    const Case cases[] = {
        {"-3904", false, false, false, false, false, false, false, false},
        {"-4", true, true, true, true, true, true, true, true},
        {"-44", true, false, true, false, true, true, true, true},
        {"--4", true, false, false, false, false, false, false, false},  // "-" toggles the sign
        {"2052", true, false, false, false, false, false, false, true},
        {"4294967292", true, true, true, true, true, true, true, true},  // only 32 bits count
    };
    for (const Case& c : cases) {
        Read r;
        ReadDictionary(r, "1 0 obj << /Filter /Standard /R 3 /P " + std::string(c.p) + " >> endobj",
                       "1 0 R");
        const SecurityResults& s = r.results;
        EXPECT_EQ((std::array{s.print, s.modify, s.copy, s.annotate, s.fillin, s.accessibility,
                              s.assemble, s.highquality}),
                  (std::array{c.print, c.modify, c.copy, c.annotate, c.fillin, c.accessibility,
                              c.assemble, c.highquality}))
            << c.p;
    }
}

TEST(EncryptionDictionary, PermissionResultsChangeOnlyWithP) {
    Read r;
    ReadDictionary(r, "1 0 obj << /R 3 /P -4 >> endobj", "1 0 R");
    ASSERT_TRUE(r.results.print);
    ResetEncryptionState(r.state, r.results);
    ASSERT_TRUE(NoteEncryptEntry(r.state, *r.pdf.encryptEntry));
    r.pdf.LoadBytes("1 0 obj << /R 3 >> endobj");
    ReadEncryptionDictionary(r.state, r.pdf, "", r.results);
    EXPECT_TRUE(r.results.print);
}

// Key length and the methods chosen for strings and streams.
TEST(EncryptionDictionary, CryptFiltersAndKeyLength) {
    struct Case {
        const char* name;
        std::string objects;
        int n;
        bool use128, stringsAES, streamsAES, stringsIdentity, streamsIdentity;
    };
    const Case cases[] = {
        {"40-bit default", "1 0 obj << /R 2 >> endobj", 5, false, false, false, false, false},
        {"128-bit", "1 0 obj << /R 3 /Length 128 >> endobj", 16, true, false, false, false, false},
        {"AESV2 without /Length is 128-bit",
         "1 0 obj << /R 4 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF >> endobj", 16,
         true, true, true, false, false},
        {"RC4 filter length in bytes",
         "1 0 obj << /R 4 /CF << /StdCF << /CFM /V2 /Length 16 >> >> /StmF /StdCF /StrF /StdCF >> endobj",
         16, true, false, false, false, false},
        {"RC4 filter length in bits",
         "1 0 obj << /R 4 /CF << /StdCF << /CFM /V2 /Length 96 >> >> /StmF /StdCF /StrF /StdCF >> endobj",
         12, false, false, false, false, false},
        {"dictionary length wins for RC4",
         "1 0 obj << /R 4 /Length 40 /CF << /StdCF << /CFM /V2 /Length 16 >> >> /StmF /StdCF /StrF /StdCF >> endobj",
         5, false, false, false, false, false},
        {"strings under /Identity",
         "1 0 obj << /R 4 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /Identity >> endobj",
         16, true, false, true, true, false},
        {"no /StrF and /StmF from revision 4 on",
         "1 0 obj << /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 >> >> >> endobj", 16, true, false,
         false, true, true},
        {"method /None",
         "1 0 obj << /R 4 /Length 128 /CF << /StdCF << /CFM /None >> >> /StmF /StdCF /StrF /StdCF >> endobj",
         16, true, false, false, true, true},
        {"filters and their dictionaries by reference",
         "1 0 obj << /R 4 /CF 2 0 R /StmF /StdCF /StrF /StdCF >> endobj\n"
         "2 0 obj << /StdCF 3 0 R >> endobj\n3 0 obj << /CFM /AESV2 /Length 16 >> endobj",
         16, true, true, true, false, false},
        {"unknown filter name stays RC4",
         "1 0 obj << /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /Other /StrF /Other >> endobj",
         16, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        Read r;
        ReadDictionary(r, c.objects, "1 0 R");
        EXPECT_EQ(r.state.n, c.n) << c.name;
        EXPECT_EQ(r.results.use128, c.use128) << c.name;
        EXPECT_EQ(r.state.stringsAES, c.stringsAES) << c.name;
        EXPECT_EQ(r.state.streamsAES, c.streamsAES) << c.name;
        EXPECT_EQ(r.state.stringsIdentity, c.stringsIdentity) << c.name;
        EXPECT_EQ(r.state.streamsIdentity, c.streamsIdentity) << c.name;
    }
}

TEST(EncryptionDictionary, DirectDictionaryFieldsAndFirstEntryOnly) {
    Read r;
    ReadDictionary(r, "",
                   "<< /Filter /Standard /V 1 /R 2 /O <41425C00> /U (a\\(b\\)\\000c) "
                   "/EncryptMetadata false >>");
    EXPECT_FALSE(r.state.dictIsReference);
    EXPECT_EQ(r.state.R, 2u);
    EXPECT_EQ(r.state.O, std::string("AB\\\0", 4));
    EXPECT_EQ(r.state.U, std::string("a(b)\0c", 6));
    EXPECT_FALSE(r.state.EncryptMetadata);
    EXPECT_EQ(test::Hex(r.state.idBytes), "00112233445566778899aabbccddeeff");
    EXPECT_FALSE(NoteEncryptEntry(r.state, *r.pdf.encryptEntry));
}

// A referenced dictionary outside the object table: the defaults stay and nothing opens.
TEST(EncryptionDictionary, MissingDictionaryRefusesEveryPassword) {
    Read r;
    ReadDictionary(r, "", "7 0 R");
    EXPECT_TRUE(r.state.encrypted);
    EXPECT_EQ(r.state.n, 5);
    HeadlessServices hs;
    hs.prompter = PresetPrompter({"", "owner", "user"});
    EXPECT_FALSE(AskForPassword(r.state, hs.prompter, hs.messages, r.results));
    EXPECT_EQ(hs.prompter.passwordRequests(), 4);
}

// Malformed keys and entries of every revision: refused, never read outside their bytes.
TEST(PasswordCheck, ShortOrOversizedEntriesAreRefused) {
    struct Case {
        const char* name;
        uint32_t R;
        int n;
        std::string O, U, UE;
    };
    const Case cases[] = {
        {"R2 without U", 2, 5, std::string(32, 'o'), "", ""},
        {"R2 with a short U", 2, 5, "", std::string(20, 'u'), ""},
        {"R3 with a short U", 3, 16, std::string(32, 'o'), std::string(15, 'u'), ""},
        {"R3 with a huge /Length", 3, 4096, std::string(32, 'o'), std::string(32, 'u'), ""},
        {"R3 with /Length 0", 3, 0, std::string(32, 'o'), std::string(32, 'u'), ""},
        {"R5 with a short U", 5, 32, "", std::string(31, 'u'), std::string(32, 'e')},
        {"R6 with U of 40 bytes", 6, 32, "", std::string(40, 'u'), std::string(32, 'e')},
        {"R6 with a short UE", 6, 32, "", std::string(48, 'u'), std::string(16, 'e')},
    };
    for (const Case& c : cases) {
        EncryptionState state;
        state.encrypted = true;
        state.R = c.R;
        state.n = uint16_t(c.n);
        state.O = c.O;
        state.U = c.U;
        state.UE = c.UE;
        EXPECT_FALSE(CheckUserPassword(state, "")) << c.name;
        EXPECT_FALSE(CheckUserPassword(state, std::string(300, 'p'))) << c.name;
        // Decrypting with such a state stays inside the data.
        std::string data = "some stream data";
        DecryptStreamData(state, reinterpret_cast<uint8_t*>(data.data()), data.size(), 1, 0, "");
        EXPECT_EQ(data.size(), 16u);
    }
}

// A revision-5 state built by hand, so the wrapped file key can end in a byte that looks like
// padding.
EncryptionState MakeR5(const std::string& password, const std::string& fileKey) {
    const std::string validationSalt = "vsalt123", keySalt = "ksalt456";
    EncryptionState state;
    state.encrypted = true;
    state.R = 5;
    state.n = 32;
    state.U = SHA256Digest(password + validationSalt) + validationSalt + keySalt;
    const std::string intermediate = SHA256Digest(password + keySalt);
    state.UE = test::Aes256CbcEncrypt(fileKey, intermediate, std::string(16, '\0'));
    return state;
}

TEST(PasswordCheck, WrappedKeyKeepsAPaddingLikeLastByte) {
    const std::string fileKey = std::string(31, 'K') + '\x01';
    EncryptionState state = MakeR5("pw", fileKey);
    ASSERT_TRUE(CheckUserPassword(state, "pw"));
    EXPECT_EQ(std::string(state.fileKey.begin(), state.fileKey.end()), fileKey);
}

// Revisions 5 and 6 hash at most 127 bytes of the password.
TEST(PasswordCheck, RevisionFiveCutsPasswordsAt127Bytes) {
    const std::string p127(127, 'p');
    EncryptionState state = MakeR5(p127, std::string(32, 'K'));
    EXPECT_TRUE(CheckUserPassword(state, p127 + "more bytes"));
    EXPECT_FALSE(CheckUserPassword(state, p127.substr(0, 126)));
}

TEST(PasswordCheck, TypedTextBecomesWindows1252) {
    struct Case {
        std::string typed;
        std::string bytes;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"caf\xC3\xA9", "caf\xE9"},              // é
        {"\xE2\x82\xAC 5", "\x80 5"},             // €
        {"\xC5\x93", "\x9C"},                      // œ
        {"\xE4\xB8\xAD", "?"},                     // a character the page lacks
        {"\xF0\x9F\x94\x92x", "?x"},               // one character outside the BMP
        {std::string(200, 'a'), std::string(127, 'a')},
    };
    for (const Case& c : cases) EXPECT_EQ(PasswordToAnsiBytes(c.typed), c.bytes) << c.typed;
}

// Strings of an unencrypted file are only re-encoded; empty ones stay empty.
TEST(ObjectStrings, ReEncodingWithoutEncryption) {
    EncryptionState plain;
    EXPECT_EQ(CryptObjectString(plain, std::string("AB\0\xFF", 4), 3, 0, true), "414200FF");
    EXPECT_EQ(CryptObjectString(plain, "a(b)\\\n\x01", 3, 0, false), "a\\(b\\)\\\\\\n\\001");
    EXPECT_EQ(CryptObjectString(plain, "", 3, 0, true), "");
}

// An AES state of revision 4 and one of revision 6, each with its encrypted form of `plain`.
struct AesCase {
    const char* name;
    EncryptionState state;
    std::string cipher;
};

std::vector<AesCase> AesCases(const std::string& plain, int32_t number, int32_t generation) {
    const std::string iv = "0123456789abcdef";
    std::string padded = plain + std::string(16 - plain.size() % 16, char(16 - plain.size() % 16));
    std::vector<AesCase> cases;

    EncryptionState r4;
    r4.encrypted = true;
    r4.R = 4;
    r4.n = 16;
    r4.stringsAES = r4.streamsAES = true;
    for (int i = 0; i < 16; ++i) r4.fileKey[i] = uint8_t(i * 7);
    const std::array<uint8_t, 16> key = ObjectKey(r4, number, generation, true);
    cases.push_back({"R4", r4,
                     iv + AESEncrypt128CBC(padded, key.data(), U8(iv))});

    EncryptionState r6 = r4;
    r6.R = 6;
    r6.n = 32;
    for (int i = 0; i < 32; ++i) r6.fileKey[i] = uint8_t(200 - i);
    const std::string key256(r6.fileKey.begin(), r6.fileKey.end());
    cases.push_back({"R6", r6, iv + test::Aes256CbcEncrypt(padded, key256, iv)});
    return cases;
}

TEST(ObjectStrings, AesStringsAndStreams) {
    const std::string plain = "Hello (AES)\n";
    for (AesCase& c : AesCases(plain, 12, 1)) {
        EXPECT_EQ(CryptObjectString(c.state, c.cipher, 12, 1, false), "Hello \\(AES\\)\\n") << c.name;
        EXPECT_EQ(CryptObjectString(c.state, c.cipher, 12, 1, true), "48656C6C6F2028414553290A")
            << c.name;
        // The stream keeps its length: the plaintext, then blanks where vector and padding were.
        std::string stream = c.cipher;
        DecryptStreamData(c.state, reinterpret_cast<uint8_t*>(stream.data()), stream.size(), 12, 1, "");
        EXPECT_EQ(stream, plain + std::string(c.cipher.size() - plain.size(), ' ')) << c.name;

        EncryptionState identity = c.state;
        identity.streamsIdentity = identity.stringsIdentity = true;
        std::string untouched = c.cipher;
        DecryptStreamData(identity, reinterpret_cast<uint8_t*>(untouched.data()), untouched.size(), 12,
                          1, "");
        EXPECT_EQ(untouched, c.cipher) << c.name;
    }
}

// Streams too short to hold a vector and one block decrypt to nothing and become blanks.
TEST(ObjectStrings, AesStreamOfShortOrOddLength) {
    for (AesCase& c : AesCases("x", 3, 0)) {
        for (size_t length : {1, 15, 16, 17, 31}) {
            std::string stream = c.cipher.substr(0, length);
            DecryptStreamData(c.state, reinterpret_cast<uint8_t*>(stream.data()), stream.size(), 3, 0,
                              "");
            EXPECT_EQ(stream, std::string(length, ' ')) << c.name << " " << length;
        }
    }
}

TEST(ObjectStrings, Rc4ObjectKeyUsesNumberAndGeneration) {
    EncryptionState state;
    state.encrypted = true;
    state.R = 2;
    state.n = 5;
    for (int i = 0; i < 5; ++i) state.fileKey[i] = uint8_t(0x10 + i);
    std::string data = "same text";
    const std::string original = data;
    RC4CryptObjectData(state, reinterpret_cast<uint8_t*>(data.data()), data.size(), 7, 0);
    const std::string under7 = data;
    RC4CryptObjectData(state, reinterpret_cast<uint8_t*>(data.data()), data.size(), 7, 0);
    EXPECT_EQ(data, original);
    EXPECT_NE(under7, original);
    RC4CryptObjectData(state, reinterpret_cast<uint8_t*>(data.data()), data.size(), 7, 1);
    EXPECT_NE(data, under7);
    // The RC4 key is MD5(key, number 3 bytes, generation 2 bytes) cut to n + 5 bytes.
    const std::string material("\x10\x11\x12\x13\x14\x07\x00\x00\x00\x00", 10);
    const std::array<uint8_t, 16> key = MD5Digest(material);
    std::string expected = original;
    RC4Apply(key.data(), 10, reinterpret_cast<uint8_t*>(expected.data()), expected.size());
    EXPECT_EQ(expected, under7);
}

}  // namespace
}  // namespace halvora
