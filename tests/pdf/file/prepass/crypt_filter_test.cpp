// Streams under a crypt filter other than /StmF: embedded files under /EFF and streams with a
// /Crypt filter of their own. Their data must reach the plain copy decrypted, without the /Crypt
// filter, and an encrypting rewrite must carry them under its own encryption.
#include "prepass_test_support.h"

#include "pdf/file/security/md5.h"
#include "pdf/file/security/standard_security.h"
#include "test_paths.h"

#include <gtest/gtest.h>
#include <map>
#include <zlib.h>

namespace halvora {
namespace {

using namespace prepass_test;

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string Deflate(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size());
    out.resize(size);
    return out;
}

std::string Inflate(const std::string& data) {
    std::string out(1 << 16, '\0');
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                   data.size()) != Z_OK) {
        return "(no zlib data)";
    }
    out.resize(size);
    return out;
}

// The dictionary and the data of object `number` in a rewritten file (its /Length bytes after
// the line end that follows "stream").
struct StreamObject {
    std::string dict;
    std::string data;
};

StreamObject FindStream(const std::string& file, int number) {
    const std::string header = std::to_string(number) + " 0 obj";
    size_t at = file.find("\r" + header);
    if (at == std::string::npos) at = file.find("\n" + header);
    if (at == std::string::npos) return {};
    const size_t keyword = file.find("stream", at);
    if (keyword == std::string::npos) return {};
    StreamObject s;
    s.dict = file.substr(at + 1, keyword - at - 1);
    const size_t length = s.dict.find("/Length");
    if (length == std::string::npos) return s;
    size_t start = keyword + 6;
    if (file[start] == '\r') ++start;
    if (file[start] == '\n') ++start;
    s.data = file.substr(start, std::stoul(s.dict.substr(length + 7)));
    return s;
}

// The revision 4 key both attachment fixtures encrypt under (user password "pw"), and how
// they write an object's bytes and a stream object.
struct Rc4Fixture {
    const std::string id = "0123456789abcdef";
    EncryptionState key;
    Rc4Fixture() { PrepareRewriteEncryption(key, "pw", "owner", -4, true, id); }
    std::string rc4(std::string data, int number) {
        RC4CryptObjectData(key, reinterpret_cast<uint8_t*>(data.data()), data.size(), number, 0);
        return data;
    }
    static std::string stream(const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    }
};

// A revision 4 file whose strings and streams are stored in clear (/Identity) while embedded
// files are RC4-encrypted under /EFF /StdCF. Object 6 is an embedded file under /EFF, 7 has
// its own /Crypt filter before Flate, 8 its own /Crypt filter alone, 9 an embedded file that
// names /Identity for itself and so stays as stored.
std::string EmbeddedFilesFixture() {
    Rc4Fixture fx;
    const std::string& id = fx.id;
    const EncryptionState& key = fx.key;
    auto rc4 = [&](std::string data, int number) { return fx.rc4(std::move(data), number); };
    const auto stream = &Rc4Fixture::stream;
    ClassicFile f;
    f.objects[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a.txt) 5 0 R] >> >> >>";
    f.objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    f.objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>";
    f.objects[4] = stream("", "0 0 m 50 50 l S");
    f.objects[5] = "<< /Type /Filespec /F (a.txt) /EF << /F 6 0 R >> >>";
    f.objects[6] = stream("/Type /EmbeddedFile /Subtype /text#2Fplain", rc4("first attachment", 6));
    f.objects[7] = stream("/Filter [ /Crypt /FlateDecode ] /DecodeParms [ << /Name /StdCF >> null ]",
                          rc4(Deflate("second attachment"), 7));
    f.objects[8] = stream("/Type /EmbeddedFile /Filter/Crypt/DecodeParms<</Type/CryptFilterDecodeParms/Name/StdCF>>",
                          rc4("third attachment", 8));
    f.objects[9] = stream("/Type /EmbeddedFile /Filter [/Crypt] /DecodeParms [<< /Name /Identity >>]",
                          "fourth attachment");
    f.objects[10] = "<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /V2 /Length 16 >> >>"
                    " /StmF /Identity /StrF /Identity /EFF /StdCF /P -4 /O <" + Hex(key.O) + "> /U <" +
                    Hex(key.U + std::string(16, '\0')) + "> >>";
    f.trailer = "/Root 1 0 R /Encrypt 10 0 R /ID [<" + Hex(id) + "> <" + Hex(id) + ">]";
    return f.Build();
}

void ExpectPlainAttachments(const std::string& file) {
    EXPECT_EQ(FindStream(file, 4).data, "0 0 m 50 50 l S");
    EXPECT_EQ(FindStream(file, 6).data, "first attachment");
    const StreamObject second = FindStream(file, 7);
    EXPECT_EQ(Inflate(second.data), "second attachment");
    EXPECT_NE(second.dict.find("/Filter [ /FlateDecode ]"), std::string::npos) << second.dict;
    EXPECT_NE(second.dict.find("/DecodeParms [ null ]"), std::string::npos) << second.dict;
    const StreamObject third = FindStream(file, 8);
    EXPECT_EQ(third.data, "third attachment");
    EXPECT_EQ(third.dict.find("/DecodeParms"), std::string::npos) << third.dict;
    const StreamObject fourth = FindStream(file, 9);
    EXPECT_EQ(fourth.data, "fourth attachment");
    EXPECT_EQ(fourth.dict.find("/Filter"), std::string::npos) << fourth.dict;
    EXPECT_EQ(file.find("/Crypt"), std::string::npos);
}

TEST(CryptFilters, EmbeddedFilesAndOwnCryptFiltersReachThePlainCopyDecrypted) {
    PassRun run({"pw"});
    ASSERT_EQ(run.Load(Bytes(EmbeddedFilesFixture())), 1);
    ExpectPlainAttachments(Text(run.Plain()));
}

// Saved encrypted, the attachments are encrypted once, under the saved file's own key.
TEST(CryptFilters, EncryptingRewriteCarriesTheAttachmentsReadable) {
    PassRun run({"pw"});
    ASSERT_EQ(run.Load(Bytes(EmbeddedFilesFixture())), 1);
    RewriteOptions o;
    o.encrypt = true;
    o.userpw = "new";
    o.use128 = true;
    std::vector<uint8_t> encrypted;
    ASSERT_EQ(RewritePDFToMemory(run.state, run.hs.services(), encrypted, o), 1);
    PassRun back({"new"});
    ASSERT_EQ(back.Load(encrypted), 1);
    ExpectPlainAttachments(Text(back.Plain()));
}

// Attached files whose streams do not say /Type /EmbeddedFile and have no /Crypt filter: they
// are attached files because attachment entries name them in /EF, as other readers decide.
// The catalog and the attachment entries sit in an object stream (stored in clear under /StmF
// /Identity); object 6 is named in a direct /EF, object 9 through /EF 8 0 R. Attachments are
// RC4-encrypted under /EFF; the page content 4 is not an attachment and is stored in clear.
std::string UntypedAttachmentsFixture() {
    Rc4Fixture fx;
    const std::string& id = fx.id;
    const EncryptionState& key = fx.key;
    auto rc4 = [&](std::string data, int number) { return fx.rc4(std::move(data), number); };
    const auto stream = &Rc4Fixture::stream;
    const std::map<int, std::string> packed = {
        {1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a.txt) 5 0 R (b.txt) 7 0 R] >> >> >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>"},
        {5, "<< /Type /Filespec /F (a.txt) /EF << /F 6 0 R /UF 6 0 R >> >>"},
        {7, "<< /Type /Filespec /F (b.txt) /EF 8 0 R >>"},
    };
    std::string header, body;
    int index = 0;
    std::map<int, int> place;
    for (const auto& [number, text] : packed) {
        header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
        body += text + "\n";
        place[number] = index++;
    }
    const std::map<int, std::string> plain = {
        {4, stream("", "0 0 m 50 50 l S")},
        {6, stream("", rc4("untyped attachment", 6))},
        {8, "<< /F 9 0 R >>"},
        {9, stream("/Subtype /text#2Fplain /Filter /FlateDecode", rc4(Deflate("second untyped attachment"), 9))},
        {10, stream("/Type /ObjStm /N 5 /First " + std::to_string(header.size()), header + body)},
        {11, "<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /V2 /Length 16 >> >>"
             " /StmF /Identity /StrF /Identity /EFF /StdCF /P -4 /O <" + Hex(key.O) + "> /U <" +
             Hex(key.U + std::string(16, '\0')) + "> >>"},
    };
    std::string file = "%PDF-1.5\n";
    std::map<int, size_t> offsets;
    for (const auto& [number, text] : plain) {
        offsets[number] = file.size();
        file += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
    }
    const int xref = 12;
    offsets[xref] = file.size();
    std::string rows;
    auto row = [&rows](int type, size_t field2, int field3) {
        rows += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((field2 >> shift) & 0xFF);
        rows += static_cast<char>((field3 >> 8) & 0xFF);
        rows += static_cast<char>(field3 & 0xFF);
    };
    row(0, 0, 65535);
    for (int number = 1; number <= xref; ++number) {
        if (place.count(number)) {
            row(2, 10, place[number]);
        } else {
            row(1, offsets.at(number), 0);
        }
    }
    file += std::to_string(xref) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Size " + std::to_string(xref + 1) +
            " /Root 1 0 R /Encrypt 11 0 R /ID [<" + Hex(id) + "> <" + Hex(id) + ">] /Length " +
            std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
            std::to_string(offsets[xref]) + "\n%%EOF\n";
    return file;
}

TEST(CryptFilters, StreamsNamedInEFAreAttachmentsWhateverTheirType) {
    const std::string fixture = UntypedAttachmentsFixture();
    auto expect = [](const std::string& file, const char* what) {
        EXPECT_EQ(FindStream(file, 4).data, "0 0 m 50 50 l S") << what;
        EXPECT_EQ(FindStream(file, 6).data, "untyped attachment") << what;
        EXPECT_EQ(Inflate(FindStream(file, 9).data), "second untyped attachment") << what;
    };
    PassRun run({"pw"});
    ASSERT_EQ(run.Load(Bytes(fixture)), 1);
    expect(Text(run.Plain()), "plain copy");

    PassRun again({"pw"});
    ASSERT_EQ(again.Load(Bytes(fixture)), 1);
    RewriteOptions o;
    o.encrypt = true;
    o.userpw = "new";
    o.use128 = true;
    std::vector<uint8_t> encrypted;
    ASSERT_EQ(RewritePDFToMemory(again.state, again.hs.services(), encrypted, o), 1);
    PassRun back({"new"});
    ASSERT_EQ(back.Load(encrypted), 1);
    expect(Text(back.Plain()), "after an encrypted save");
}

// An AES-256 file whose only encrypted data are its attachments (/StmF and /StrF /Identity),
// each with /Crypt before its other filter: every attachment decodes to the data its /CheckSum
// names.
TEST(CryptFilters, AesAttachmentsOfARealFileMatchTheirChecksums) {
    const std::string path =
        std::string(HALVORA_CORPUS_DIR) + "/qpdf/qpdf_qtest_qpdf_unfilterable-with-crypt.pdf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus absent";
    PassRun run({"attachment"});
    ASSERT_EQ(run.LoadFile(path), 1);
    const std::string file = Text(run.Plain());
    struct Case {
        int number;
        const char* filters;  // what is left of /DecodeParms and /Filter
        const char* checksum;
    };
    // 60 names a filter nobody knows ("/ZlateDecode", in fact Flate data): it stays, decrypted.
    for (const Case& c : {Case{60, "/DecodeParms[null]/Filter[/ZlateDecode]", "c4f73a3ba2b5fef86a4085d6f006eacd"},
                          Case{61, "/DecodeParms[null]/Filter[/FlateDecode]", "cfe1d335f4b562010a199bcaa1883070"}}) {
        const StreamObject s = FindStream(file, c.number);
        EXPECT_NE(s.dict.find(c.filters), std::string::npos) << s.dict;
        const std::array<uint8_t, 16> digest = MD5Digest(Inflate(s.data));
        std::string hex = Hex(std::string_view(reinterpret_cast<const char*>(digest.data()), 16));
        for (char& ch : hex) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(hex, c.checksum) << c.number;
    }
    EXPECT_EQ(file.find("/Crypt"), std::string::npos);
}

}  // namespace
}  // namespace halvora
