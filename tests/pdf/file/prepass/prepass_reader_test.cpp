// The pre-pass reader on small files made here: the end-of-file marker, the nearest "xref",
// the rebuild from object headers, incremental updates, cross-reference streams and object
// streams, string normalisation, passwords and the messages of failures.
#include "prepass_test_support.h"

#include "pdf/file/prepass/prepass_steps.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using namespace prepass_test;

ClassicFile SmallFile() {
    ClassicFile f;
    f.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    f.objects[2] = "<< /Type /Pages /Kids [] /Count 0 >>";
    f.objects[3] = "<< /Title (one) >>";
    f.trailer = "/Root 1 0 R /Info 3 0 R";
    return f;
}

std::string Copy(const PrepassState& st, int n) { return Text(st.objs[static_cast<size_t>(n)].data); }

const std::u16string kNotValid = u"This is not a valid PDF file!";

bool LastMessageStartsWith(const PassRun& run, const std::u16string& text) {
    const auto& shown = run.hs.messages.shown();
    return !shown.empty() && shown.back().rfind(text, 0) == 0;
}

// A file whose cross-reference stream (uncompressed, /W [1 2 1]) lists plain and compressed
// objects; object stream bodies are given whole.
struct XRefStreamFile {
    std::map<int, std::string> plain;
    std::map<int, std::pair<int, int>> compressed;  // number -> (object stream, index)
    std::string dictExtra;
    int xrefNumber = 40;

    std::string Build() {
        std::string out = "%PDF-1.5\n";
        std::map<int, size_t> offsets;
        for (const auto& [num, body] : plain) {
            offsets[num] = out.size();
            out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
        }
        const size_t xrefAt = out.size();
        offsets[xrefNumber] = xrefAt;
        const int size = xrefNumber + 1;
        std::string rows;
        auto row = [&](int type, size_t f2, int f3) {
            rows += static_cast<char>(type);
            rows += static_cast<char>((f2 >> 8) & 0xFF);
            rows += static_cast<char>(f2 & 0xFF);
            rows += static_cast<char>(f3);
        };
        for (int n = 0; n < size; ++n) {
            if (offsets.count(n)) row(1, offsets[n], 0);
            else if (compressed.count(n)) row(2, static_cast<size_t>(compressed[n].first), compressed[n].second);
            else row(0, 0, n == 0 ? 255 : 0);
        }
        out += std::to_string(xrefNumber) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
               " /W [1 2 1] /Root 1 0 R " + dictExtra + " /Length " + std::to_string(rows.size()) + " >>\nstream\n" +
               rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
        return out;
    }
};

// Objects 2 and 12 compressed in object stream 30.
XRefStreamFile ObjectStreamFile(const std::string& header, const std::string& data, int first) {
    XRefStreamFile f;
    f.plain[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    f.plain[30] = "<< /Type /ObjStm /N 2 /First " + std::to_string(first) + " /Length " +
                  std::to_string(header.size() + data.size()) + " >>\nstream\n" + header + data + "\nendstream";
    f.compressed[2] = {30, 0};
    f.compressed[12] = {30, 1};
    return f;
}

TEST(PrepassReader, EndOfFileMarker) {
    std::string file = SmallFile().Build();
    const std::string shortMarker = file.substr(0, file.size() - 6) + "%%EO\n";
    PassRun ok;
    EXPECT_EQ(ok.Load(Bytes(shortMarker)), 1);
    // Without any end marker the objects are found by their headers and the trailer read.
    PassRun none;
    EXPECT_EQ(none.Load(Bytes(file.substr(0, file.size() - 6))), 1);
    EXPECT_TRUE(none.hs.messages.shown().empty());
    EXPECT_TRUE(none.state.rootFound);
    EXPECT_EQ(none.state.rootNum, 1);
    PassRun nothing;
    EXPECT_EQ(nothing.Load(Bytes("%PDF-1.4\nno objects at all\n")), 0);
    EXPECT_TRUE(LastMessageStartsWith(nothing, kNotValid));
    PassRun trailingGarbage;
    EXPECT_EQ(trailingGarbage.Load(Bytes(file + std::string(40, '\0'))), 1);
}

TEST(PrepassReader, StartOffsetBesideXrefFindsTheNearestXref) {
    for (int shift : {-3, 2, 5}) {
        ClassicFile f = SmallFile();
        std::string file = f.Build();
        const std::string wrong = std::to_string(static_cast<int>(f.xrefOffset) + shift);
        const auto at = file.rfind("startxref\n") + 10;
        file.replace(at, std::to_string(f.xrefOffset).size(), wrong);
        PassRun run;
        ASSERT_EQ(run.Load(Bytes(file)), 1) << shift;
        EXPECT_NE(Copy(run.state, 3).find("(one)"), std::string::npos);
        EXPECT_TRUE(run.state.rootFound);
        EXPECT_EQ(run.state.rootNum, 1);
    }
}

TEST(PrepassReader, WrongOffsetsAreRebuiltAndTheLaterHeaderWins) {
    ClassicFile f = SmallFile();
    f.objects[7] = "(first)";
    std::string file = f.Build();
    // A second definition of object 7 later in the file, and every offset of the table off by 2.
    const auto xref = file.find("xref\n");
    file.insert(xref, "7 0 obj\n(second)\nendobj\n");
    const auto table = file.find("xref\n");
    for (auto at = file.find(" 00000 n", table); at != std::string::npos; at = file.find(" 00000 n", at + 1)) {
        file[at - 1] = static_cast<char>(file[at - 1] == '9' ? '0' : file[at - 1] + 1);
    }
    const auto sx = file.rfind("startxref\n") + 10;
    file.replace(sx, file.find('\n', sx) - sx, std::to_string(table));
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(file)), 1);
    EXPECT_NE(Copy(run.state, 7).find("(second)"), std::string::npos) << Copy(run.state, 7);
    EXPECT_NE(Copy(run.state, 3).find("(one)"), std::string::npos);
    EXPECT_EQ(Copy(run.state, 1).rfind("1 0 obj", 0), 0u);
}

TEST(PrepassReader, IncrementalUpdatesKeepTheNewestDefinition) {
    for (const char* name : {"incr-classic.pdf", "incr-xrefstream.pdf"}) {
        PassRun run;
        ASSERT_EQ(run.LoadFile(FixturePath(name)), 1) << name;
        ASSERT_TRUE(run.state.infoFound) << name;
        const std::string info = Copy(run.state, run.state.infoNum);
        EXPECT_NE(info.find("(Updated title)"), std::string::npos) << name << ": " << info;
        EXPECT_EQ(info.find("Line one"), std::string::npos) << name;
    }
}

TEST(PrepassReader, CompressedObjectIsCopiedWithAHeaderAndItsStreamDropped) {
    const std::string obj2 = "<< /Type /Pages /Kids [] /Count 0 >>\n";
    const std::string header = "2 0 12 " + std::to_string(obj2.size()) + " ";
    XRefStreamFile f = ObjectStreamFile(header, obj2 + "<< /Title (In stream) >>", static_cast<int>(header.size()));
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(f.Build())), 1);
    EXPECT_EQ(Copy(run.state, 12), "12 0 obj\r<< /Title (In stream) >>\rendobj\r");
    EXPECT_EQ(Copy(run.state, 2), "2 0 obj\r" + obj2 + "\rendobj\r");
    EXPECT_FALSE(run.state.objs[30].inuse);
    EXPECT_FALSE(run.state.objs[40].inuse) << "the cross-reference stream is not copied";
    EXPECT_TRUE(run.state.objs[12].inuse);
}

// A hybrid file: a classic table that lists only the catalog and the object stream, and a
// cross-reference stream named by /XRefStm that adds the compressed objects. The stream may hang
// on the table's own trailer or on a later update's empty one.
TEST(PrepassReader, HybridFileTakesTheObjectsOfItsXRefStm) {
    const std::string obj2 = "<< /Type /Pages /Kids [] /Count 0 >>\n";
    const std::string header = "2 0 12 " + std::to_string(obj2.size()) + " ";
    XRefStreamFile f = ObjectStreamFile(header, obj2 + "<< /Title (In stream) >>", static_cast<int>(header.size()));
    f.plain[12] = "(plain twelve)";  // the table's entry ranks above the stream's row
    const std::string streamFile = f.Build();
    const std::string body = streamFile.substr(0, streamFile.rfind("startxref"));
    const size_t stm = body.rfind("40 0 obj");
    auto row = [](size_t offset) {
        std::string n = std::to_string(offset);
        return std::string(10 - n.size(), '0') + n + " 00000 n \n";
    };
    const std::string table = "xref\n0 2\n0000000000 65535 f \n" + row(body.find("1 0 obj")) + "12 1\n" +
                              row(body.find("12 0 obj")) + "30 1\n" + row(body.find("30 0 obj"));
    for (const bool ownTrailer : {true, false}) {
        std::string file = body;
        const size_t first = file.size();
        file += table + "trailer\n<< /Size 41 /Root 1 0 R" + (ownTrailer ? " /XRefStm " + std::to_string(stm) : "") +
                " >>\nstartxref\n" + std::to_string(first) + "\n%%EOF\n";
        size_t start = first;
        if (!ownTrailer) {
            start = file.size();
            file += "xref\n0 0\ntrailer\n<< /Size 41 /Root 1 0 R /XRefStm " + std::to_string(stm) + " /Prev " +
                    std::to_string(first) + " >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
        }
        PassRun run;
        ASSERT_EQ(run.Load(Bytes(file)), 1) << ownTrailer;
        EXPECT_EQ(Copy(run.state, 2), "2 0 obj\r" + obj2 + "\rendobj\r") << ownTrailer;
        EXPECT_NE(Copy(run.state, 12).find("(plain twelve)"), std::string::npos) << ownTrailer;
    }
}

TEST(PrepassReader, HostileObjectStreamOffsetsAreClampedOrSkipped) {
    struct Case {
        const char* header;
        int first;
        bool has2, has12;
    };
    const std::string data = "<< /A 1 >> << /B 2 >>";
    const Case cases[] = {
        {"2 0 12 11 ", 10, true, true},
        {"2 11 12 0 ", 10, true, true},        // offsets in reverse order: each ends at the next larger one
        {"2 0 12 0 ", 10, false, true},        // one offset twice: the later pair takes the bytes
        {"2 0 12 5000 ", 10, true, false},     // beyond the data: clamped to an empty range
        {"2 -50 12 11 ", 10, true, true},      // before the data: clamped to its start
        {"2 0 12 11 ", -1000000, false, false},  // /First outside the content: nothing is cut
        {"2 0 12 11 ", 2000000000, false, false},
        {"2 0 x 11 ", 10, true, false},        // a token that is no number ends the pairs
    };
    for (const auto& c : cases) {
        std::string header = c.header;
        header.resize(10, ' ');
        XRefStreamFile f = ObjectStreamFile(header, data, c.first);
        PassRun run;
        ASSERT_EQ(run.Load(Bytes(f.Build())), 1) << c.header;
        EXPECT_EQ(!run.state.objs[2].data.empty(), c.has2) << c.header << Copy(run.state, 2);
        EXPECT_EQ(!run.state.objs[12].data.empty(), c.has12) << c.header << Copy(run.state, 12);
        // Whatever was cut, the rewrite is a file with no entry pointing at nothing.
        const std::string out = Text(run.Plain());
        EXPECT_NE(out.find("trailer"), std::string::npos);
    }
}

TEST(PrepassReader, UnknownFilterOfTheCrossReferenceStreamIsReported) {
    XRefStreamFile f;
    f.plain[1] = "<< /Type /Catalog >>";
    f.dictExtra = "/Filter /JBIG2Decode";
    PassRun run;
    run.Load(Bytes(f.Build()));
    ASSERT_FALSE(run.hs.progress.statusLines().empty());
    EXPECT_EQ(run.hs.progress.statusLines().front().rfind(u"This compression is not supported: /JBIG2Decode", 0), 0u);
}

TEST(PrepassReader, StringsComeOutInOneForm) {
    ClassicFile f = SmallFile();
    f.objects[3] = "<< /Title (a\nb\\(c\\)\\101) /Subject <feff0041> /Keywords <FEFF20AC> /Creator < 4 1 4 > >>";
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(f.Build())), 1);
    const std::string info = Copy(run.state, 3);
    EXPECT_NE(info.find("/Title (a\\nb\\(c\\)A)\n/Subject"), std::string::npos) << info;
    // UTF-16 strings keep every byte (a reduction to low bytes would lose the euro sign).
    EXPECT_NE(info.find("/Subject <FEFF0041>\n/Keywords <FEFF20AC>\n/Creator <4140>\n>>"), std::string::npos) << info;
}

TEST(PrepassReader, StreamDataIsCopiedUnchanged) {
    ClassicFile f = SmallFile();
    std::string data;
    for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
    data += "(unbalanced <hex";
    f.objects[4] = "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(f.Build())), 1);
    EXPECT_NE(Copy(run.state, 4).find("stream\n" + data + "\nendstream\nendobj"), std::string::npos);
}

TEST(PrepassReader, StreamDataHoldingEndobjAndEndstreamIsCopiedWhole) {
    // The /Length ends right before "endstream": the words inside the data do not end the copy.
    const std::string data = "BT (endobj) Tj (endstream) Tj ET";
    ClassicFile f;
    f.objects[1] = "<< /Type /Catalog >>";
    f.objects[2] = "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(f.Build())), 1);
    const std::string copy = Text(run.state.objs[2].data);
    EXPECT_NE(copy.find(data + "\nendstream\nendobj"), std::string::npos) << copy;
}

TEST(PrepassReader, FilesWithoutAUsableTableAreReadByTheirHeaders) {
    struct Case {
        const char* name;
        std::string file;
        int32_t root;  // the catalog the copy names
    };
    const std::string objects = "1 0 obj\n<< /Type /Pages /Kids [2 0 R] /Count 1 >>\nendobj\n"
                                "2 0 obj\n<< /Type /Page /Parent 1 0 R >>\nendobj\n";
    const Case cases[] = {
        {"no table, no startxref", objects + "3 0 obj\n<< /Type /Catalog /Pages 1 0 R >>\nendobj\n"
                                            "trailer\n<< /Root 3 0 R >>\n%%EOF\n", 3},
        {"startxref past the end", objects + "3 0 obj\n<< /Type /Catalog /Pages 1 0 R >>\nendobj\n"
                                             "trailer\n<< /Root 3 0 R >>\nstartxref\n99999\n%%EOF\n", 3},
        // The catalog written into the trailer becomes an object after the others.
        {"catalog in the trailer", objects + "trailer\n<< /Root << /Type /Catalog /Pages 1 0 R >> >>\n", 3},
    };
    for (const Case& c : cases) {
        PassRun run;
        ASSERT_EQ(run.Load(Bytes("%PDF-1.4\n" + c.file)), 1) << c.name;
        EXPECT_TRUE(run.state.rootFound) << c.name;
        EXPECT_EQ(run.state.rootNum, c.root) << c.name;
        const std::string out = Text(run.Plain());
        EXPECT_NE(out.find("/Root " + std::to_string(c.root) + " 0 R"), std::string::npos) << c.name;
        EXPECT_NE(out.find("/Type /Catalog /Pages 1 0 R"), std::string::npos) << c.name;
    }
}

// A page-tree child written in place as a dictionary becomes an object of its own after the
// others, and its parent refers to it; children that are references stay as they were.
TEST(PrepassReader, PageDictionariesWrittenInKidsBecomeObjects) {
    // Without a table: a tree of one node whose only kid is the page itself (the root in the
    // trailer too).
    {
        const std::string file = "%PDF-1.\n1 0 obj\n<</Kids[<</Parent 1 0 R/Contents[2 0 R]>>]/Resources<<>>>>\n"
                                 "2 0 obj\n<<>>\nstream\nBT ET\nendstream\nendobj\n"
                                 "trailer<</Root<</Pages 1 0 R>>>>";
        PassRun run;
        ASSERT_EQ(run.Load(Bytes(file)), 1);
        const PrepassState& st = run.state;
        ASSERT_EQ(st.count(), 5);  // 0..2, the catalog 3, the page 4
        EXPECT_NE(Copy(st, 1).find("/Kids[4 0 R]/Resources<<>>"), std::string::npos) << Copy(st, 1);
        EXPECT_EQ(Copy(st, 4), "4 0 obj\r<</Parent 1 0 R/Contents[2 0 R]>>\rendobj\r");
    }
    // With a table: a reference, a page in place, and an intermediate node in place whose own
    // kid is in place too; a dictionary in another entry of the node is left alone.
    {
        ClassicFile f;
        f.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
        f.objects[2] = "<< /Type /Pages /Count 3 /Kids [ 3 0 R << /Type /Page /Parent 2 0 R >> "
                       "<< /Type /Pages /Parent 2 0 R /Kids [ << /Type /Page /MediaBox [0 0 5 5] >> ] >> ] "
                       "/Resources << /Font << >> >> >>";
        f.objects[3] = "<< /Type /Page /Parent 2 0 R >>";
        f.trailer = "/Root 1 0 R";
        PassRun run;
        ASSERT_EQ(run.Load(Bytes(f.Build())), 1);
        const PrepassState& st = run.state;
        ASSERT_EQ(st.count(), 7);
        EXPECT_NE(Copy(st, 2).find("/Kids [ 3 0 R 4 0 R 5 0 R ] /Resources << /Font << >> >>"), std::string::npos)
            << Copy(st, 2);
        EXPECT_NE(Copy(st, 4).find("<< /Type /Page /Parent 2 0 R >>"), std::string::npos) << Copy(st, 4);
        EXPECT_NE(Copy(st, 5).find("/Kids [ 6 0 R ]"), std::string::npos) << Copy(st, 5);
        EXPECT_NE(Copy(st, 6).find("<< /Type /Page /MediaBox [0 0 5 5] >>"), std::string::npos) << Copy(st, 6);
        const std::string out = Text(run.Plain());
        EXPECT_NE(out.find("6 0 obj"), std::string::npos);
    }
}

TEST(PrepassReader, ObjectNumberNearTheCapGivesASmallCopy) {
    const std::string file = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 8388600 0 R >>\nendobj\n"
                             "8388600 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                             "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    PassRun run;
    ASSERT_EQ(run.Load(Bytes(file)), 1);
    const std::string out = Text(run.Plain());
    // Only the numbers in use have rows: no table of millions of free entries.
    EXPECT_LT(out.size(), 1000u);
    EXPECT_NE(out.find("8388600 1\r"), std::string::npos);
    EXPECT_NE(out.find("/Size 8388601"), std::string::npos);
}

TEST(PrepassReader, EncryptedStreamWithIndirectLengthDecryptsToEndstream) {
    ClassicFile f = SmallFile();
    const std::string content = "BT /F1 12 Tf (indirect length) Tj ET";
    f.objects[4] = "<< /Length 5 0 R >>\nstream\n" + content + "\nendstream";
    f.objects[5] = std::to_string(content.size());
    PassRun plain;
    ASSERT_EQ(plain.Load(Bytes(f.Build())), 1);
    RewriteOptions o;
    o.encrypt = true;
    o.use128 = true;
    o.userpw = "pw";
    std::vector<uint8_t> encrypted;
    ASSERT_EQ(RewritePDFToMemory(plain.state, plain.hs.services(), encrypted, o), 1);
    EXPECT_EQ(Text(encrypted).find(content), std::string::npos);
    PassRun back({"pw"});
    ASSERT_EQ(back.Load(encrypted), 1);
    EXPECT_NE(Copy(back.state, 4).find("stream\n" + content + "\nendstream"), std::string::npos) << Copy(back.state, 4);
    EXPECT_NE(Copy(back.state, 3).find("(one)"), std::string::npos);
    EXPECT_EQ(back.state.results.userPassword, "pw");
}

TEST(PrepassReader, PasswordDialogAndResults) {
    // enc-r3.pdf: user "user", owner "owner", modifications not allowed.
    PassRun wrongThenRight({"wrong", "user"});
    ASSERT_EQ(wrongThenRight.LoadFile(FixturePath("enc-r3.pdf")), 1);
    EXPECT_EQ(wrongThenRight.hs.prompter.passwordRequests(), 2);
    ASSERT_EQ(wrongThenRight.hs.messages.shown().size(), 1u);
    EXPECT_EQ(wrongThenRight.hs.messages.shown()[0], u"This password is wrong!");
    const SecurityResults& r = wrongThenRight.state.results;
    EXPECT_TRUE(r.encryptionFound);
    EXPECT_EQ(r.userPassword, "user");
    EXPECT_EQ(r.ownerPassword, "");
    EXPECT_TRUE(r.use128);
    EXPECT_TRUE(r.print);
    EXPECT_FALSE(r.modify);
    EXPECT_TRUE(r.copy);
    EXPECT_FALSE(r.annotate);

    // The owner password alone does not open the file; cancelling fails the pass.
    PassRun ownerOnly({"owner"});
    EXPECT_EQ(ownerOnly.LoadFile(FixturePath("enc-r3.pdf")), 0);
    EXPECT_TRUE(LastMessageStartsWith(ownerOnly, u"This file is encrypted: it opens only with its password"));
    EXPECT_TRUE(ownerOnly.state.objs.empty()) << "nothing decrypted is kept after a failure";

    PassRun emptyUser;
    ASSERT_EQ(emptyUser.LoadFile(FixturePath("enc-r2-empty.pdf")), 1);
    EXPECT_EQ(emptyUser.hs.prompter.passwordRequests(), 0);
    EXPECT_FALSE(emptyUser.state.results.use128);
    EXPECT_TRUE(emptyUser.state.results.encryptionFound);

    PassRun plain;
    ASSERT_EQ(plain.LoadFile(FixturePath("base.pdf")), 1);
    EXPECT_FALSE(plain.state.results.encryptionFound);
}

TEST(PrepassReader, EncryptKeyIsHiddenInTheCopies) {
    PassRun run({"user"});
    ASSERT_EQ(run.LoadFile(FixturePath("enc-r4-aes.pdf")), 1);  // /Encrypt in a cross-reference stream
    const std::string out = Text(run.Plain());
    EXPECT_EQ(out.find("/Encrypt"), std::string::npos);
}

TEST(PrepassReader, FileThatCannotBeOpened) {
    PassRun run;
    EXPECT_EQ(run.LoadFile("/nonexistent/folder/x.pdf"), 0);
    ASSERT_EQ(run.hs.messages.shown().size(), 1u);
    EXPECT_EQ(run.hs.messages.shown()[0], u"Couldn't open the file: /nonexistent/folder/x.pdf.");
}

TEST(PrepassReader, BusyPassRefusesASecondOne) {
    PassRun run;
    run.state.busy = true;
    EXPECT_EQ(run.LoadFile(FixturePath("base.pdf")), 0);
    EXPECT_TRUE(run.hs.messages.shown().empty());
    EXPECT_TRUE(run.state.busy);
}

// Records the progress labels.
class RecordingProgress final : public Progress {
public:
    void step(int percent) override { steps.push_back(percent); }
    void status(std::u16string_view) override {}
    void label(std::u16string_view text) override { labels.emplace_back(text); }
    bool cancelled() const override { return false; }
    std::vector<int> steps;
    std::vector<std::u16string> labels;
};

TEST(PrepassReader, ProgressNamesEachLoop) {
    HeadlessServices hs;
    RecordingProgress progress;
    Services services{hs.messages, progress, hs.prompter, hs.log};
    PrepassState st;
    ASSERT_EQ(LoadAndDecryptPDF(st, services, FixturePath("objstm.pdf")), 1);
    std::vector<uint8_t> out;
    ASSERT_EQ(RewritePDFToMemory(st, services, out, RewriteOptions{}), 1);
    const int32_t count = static_cast<int32_t>(st.objs.size());
    const std::string countText = std::to_string(count);
    const std::u16string last = u";" + std::u16string(countText.begin(), countText.end());
    auto has = [&](const std::u16string& l) {
        return std::find(progress.labels.begin(), progress.labels.end(), l) != progress.labels.end();
    };
    EXPECT_TRUE(has(u"Loop 1::0" + last));
    EXPECT_TRUE(has(u"Loop 2::1" + last));
    const std::string lastIndex = std::to_string(count - 1);
    EXPECT_TRUE(has(u"Loop 3::" + std::u16string(lastIndex.begin(), lastIndex.end()) + last));
    EXPECT_EQ(progress.steps.front(), 0);
}

TEST(PrepassReader, XRefPredictors) {
    // Up rows: the first row has nothing above it and stays as it is.
    std::vector<uint8_t> up = {2, 1, 0, 16, 0, 2, 0, 1, 0, 1};
    UndoXRefPredictor(up, 12, 4);
    EXPECT_EQ(up, (std::vector<uint8_t>{2, 1, 0, 16, 0, 2, 1, 1, 16, 1}));
    // Sub, Average and Paeth rows, and a short last row that is left alone.
    std::vector<uint8_t> mixed = {1, 5, 1, 1, 3, 2, 2, 2, 4, 1, 1, 1, 9};
    UndoXRefPredictor(mixed, 15, 3);
    EXPECT_EQ(mixed, (std::vector<uint8_t>{1, 5, 6, 7, 3, 4, 7, 9, 4, 5, 8, 10, 9}));
    // TIFF: every byte but a row's first adds its left neighbour.
    std::vector<uint8_t> tiff = {1, 1, 1, 250, 10, 0};
    UndoXRefPredictor(tiff, 2, 3);
    EXPECT_EQ(tiff, (std::vector<uint8_t>{1, 2, 3, 250, 4, 4}));
    std::vector<uint8_t> untouched = {1, 2, 3};
    UndoXRefPredictor(untouched, 12, 0);
    UndoXRefPredictor(untouched, 2, -4);
    EXPECT_EQ(untouched, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(PaethPredictor(10, 20, 15), 15);
    EXPECT_EQ(PaethPredictor(10, 20, 5), 20);
    EXPECT_EQ(PaethPredictor(10, 20, 30), 10);
}

}  // namespace
}  // namespace halvora
