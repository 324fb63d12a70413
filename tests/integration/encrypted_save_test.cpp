// The encrypted save and the DECRYPT command against qpdf: a file saved with RC4 40-bit or
// 128-bit encryption opens in qpdf with the user password, passes its check and opens here again
// with the same pages; DECRYPT turns an encrypted corpus file into a plain one with the same pages.
#include "corpus_files.h"
#include "json_value.h"
#include "subprocess.h"

#include "document/page_extract.h"

#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/save_commands.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace halvora::integration {
namespace encrypted_save_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

std::string PageCount(const fs::path& file, const std::string& password = {}) {
    std::vector<std::string> argv = {"qpdf", "--show-npages", file.string()};
    if (!password.empty()) argv.insert(argv.begin() + 1, "--password=" + password);
    const ProcessResult r = RunProcess(argv, 60s);
    return r.Exited(0) || r.Exited(3) ? r.out : std::string("?");
}

// The PPM bytes of the first two pages, page by page, as pdftoppm writes them into folder.
std::vector<std::string> Render(const fs::path& file, const fs::path& folder, const std::string& stem) {
    RunProcess({"pdftoppm", "-r", "72", "-f", "1", "-l", "2", file.string(), (folder / stem).string()}, 120s);
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem + "-", 0) == 0 && entry.path().extension() == ".ppm") pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    std::vector<std::string> bytes;
    for (const fs::path& p : pages) bytes.push_back(ReadBytes(p));
    return bytes;
}

std::string Text(const fs::path& file) {
    return RunProcess({"pdftotext", "-q", "-l", "2", file.string(), "-"}, 120s).out;
}

// The pages of a document as the program reads them: the decoded content of each page.
std::vector<std::string> PageContents(DocumentState& doc) {
    std::vector<std::string> contents;
    for (TPageRec& page : doc.pages) {
        LoadPageContent(doc, page);
        contents.emplace_back(page.content.begin(), page.content.end());
    }
    return contents;
}

class EncryptedSave : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus absent";
        for (const char* tool : {"qpdf", "pdftoppm", "pdftotext"}) {
            if (!ToolPresent(tool)) GTEST_SKIP() << tool << " absent";
        }
        program = ProgramPath();
        if (!fs::exists(program)) GTEST_SKIP() << "the program is not built: " << program;
        // Leak reports of sanitized child processes would turn their exit status.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        scratch = ScratchFolder("halvora-encsave");
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!scratch.empty() && !HasFailure()) fs::remove_all(scratch, ec);
        if (HasFailure()) std::cout << "files kept in " << scratch << "\n";
    }

    std::string program;
    fs::path scratch;
};

TEST_F(EncryptedSave, Rc4FortyAndHundredTwentyEightBitOpenWithThePassword) {
    const fs::path source = kCorpus / "qpdf" / "qpdf_qtest_qpdf_direct-outlines.pdf";
    if (!fs::exists(source)) GTEST_SKIP() << "corpus file absent";
    struct Case {
        bool use128;
        const char* revision;
    };
    for (const Case c : {Case{false, "R = 2"}, Case{true, "R = 3"}}) {
        SCOPED_TRACE(c.revision);
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        ASSERT_TRUE(openthePDFnow(*doc, source.string()));
        const std::vector<std::string> before = PageContents(*doc);
        SaveEncryptionOptions& o = doc->saveoptions;
        o.EncryptCheck = true;
        o.NoEncryptCheck = false;
        o.UPassEd = "user pw";
        o.OPassED = "owner";
        o.CheckBox2 = o.CheckBox4 = true;
        o.bit128encCheck = c.use128;
        const fs::path target = scratch / (std::string("enc") + (c.use128 ? "128" : "40") + ".pdf");
        SaveBtnClick(*doc, target.string());
        ASSERT_TRUE(doc->flags.SaveWasSuccessful);
        EXPECT_EQ(doc->opening.afilename, target.string());
        EXPECT_FALSE(doc->flags.modifieddocument);
        // No plain copy is left next to the target.
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch), fs::directory_iterator()), c.use128 ? 2 : 1);

        // The passwords are in no file, message or log line.
        EXPECT_EQ(ReadBytes(target).find("user pw"), std::string::npos);
        for (const auto* lines : {&hs.messages.shown(), &hs.log.lines()}) {
            for (const std::u16string& line : *lines) EXPECT_EQ(line.find(u"user pw"), std::u16string::npos);
        }

        EXPECT_FALSE(RunProcess({"qpdf", "--check", target.string()}, 60s).Exited(0));
        const ProcessResult check = RunProcess({"qpdf", "--password=user pw", "--check", target.string()}, 60s);
        EXPECT_TRUE(check.Exited(0)) << check.out;
        const ProcessResult shown = RunProcess({"qpdf", "--password=owner", "--show-encryption", target.string()}, 60s);
        EXPECT_NE(shown.out.find(c.revision), std::string::npos) << shown.out;
        EXPECT_EQ(PageCount(target, "user pw"), PageCount(source));

        HeadlessServices hs2;
        hs2.prompter = PresetPrompter({"user pw"});
        auto again = std::make_unique<DocumentState>(hs2.services());
        ASSERT_TRUE(openthePDFnow(*again, target.string()));
        EXPECT_EQ(PageContents(*again), before);
        EXPECT_TRUE(again->saveoptions.EncryptCheck);
    }
}

TEST_F(EncryptedSave, DecryptCommandWritesAPlainFileWithTheSamePages) {
    // Every handler the corpus has with an empty user password: RC4 40 and 128 bits, crypt
    // filters with RC4 and AES-128 (one with clear metadata), AES-256.
    for (const char* name : {"qpdf_qtest_qpdf_encrypted-with-images.pdf", "qpdf_qtest_qpdf_enc-R2,V1.pdf",
                             "qpdf_qtest_qpdf_V4-aes.pdf", "qpdf_qtest_qpdf_V4-clearmeta.pdf",
                             "qpdf_qtest_qpdf_metadata-crypt-filter.pdf", "qpdf_qtest_qpdf_enc-XI-R6,V5,O=master.pdf",
                             "compare-for-test_qtest_compare_enc1.pdf"}) {
        SCOPED_TRACE(name);
        const fs::path source = kCorpus / "qpdf" / name;
        if (!fs::exists(source)) continue;
        const fs::path folder = scratch / name;
        fs::create_directories(folder);
        const fs::path saved = folder / "saved.pdf";
        fs::copy_file(source, saved, fs::copy_options::overwrite_existing);
        const ProcessResult run = RunProcess({program, "DECRYPT", saved.string()}, 120s);
        ASSERT_TRUE(run.Exited(0));
        const ProcessResult shown = RunProcess({"qpdf", "--show-encryption", saved.string()}, 60s);
        EXPECT_NE(shown.out.find("File is not encrypted"), std::string::npos) << shown.out;
        const ProcessResult check = RunProcess({"qpdf", "--check", saved.string()}, 60s);
        EXPECT_TRUE(check.Exited(0)) << check.out;
        EXPECT_EQ(PageCount(saved), PageCount(source));
        EXPECT_EQ(Render(source, folder, "a"), Render(saved, folder, "b"));
        EXPECT_EQ(Text(source), Text(saved));
    }
}

// qpdf's view of a file's encryption: /V, /R, /P and the methods, "plain" when there is none.
struct Handler {
    int V = 0, R = 0;
    int64_t P = 0;
    std::string methods;
    bool encrypted = false;
};

std::optional<Handler> HandlerOf(const fs::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--json", "--json-key=encrypt", file.string()}, 60s);
    const std::optional<JsonValue> json = ParseJson(r.out);
    const JsonValue* e = json ? json->Get("encrypt") : nullptr;
    if (e == nullptr) return std::nullopt;
    Handler h;
    const JsonValue* encrypted = e->Get("encrypted");
    h.encrypted = encrypted != nullptr && encrypted->boolean;
    const JsonValue* p = e->Get("parameters");
    if (!h.encrypted || p == nullptr) return h;
    auto number = [p](const char* key) { const JsonValue* v = p->Get(key); return v && v->IsNumber() ? v->number : 0.0; };
    h.V = static_cast<int>(number("V"));
    h.R = static_cast<int>(number("R"));
    h.P = static_cast<int64_t>(number("P"));
    for (const char* key : {"stringmethod", "streammethod"}) {
        if (const JsonValue* m = p->Get(key)) h.methods += m->text + " ";
    }
    return h;
}

// Every corpus file that opens with the empty user password keeps its handler through the
// command-line forms that save over it (ROTATE, JAVASCRIPT) and through page extraction: the
// same /V and /P, the same or a higher /R, the same methods; qpdf checks the output clean.
TEST_F(EncryptedSave, CommandFormsAndExtractionKeepTheHandler) {
    std::vector<fs::path> files;
    for (const fs::path& f : CorpusFiles(kCorpus, 1)) {
        // Only a file whose trailer names /Encrypt can be encrypted (a trailer is never compressed),
        // so qpdf is asked about those few rather than started once per corpus file.
        if (ReadBytes(f).find("/Encrypt") == std::string::npos) continue;
        if (RunProcess({"qpdf", "--requires-password", f.string()}, 30s).Exited(3)) files.push_back(f);
    }
    ASSERT_GE(files.size(), 10u);
    const fs::path script = scratch / "added.js";
    std::ofstream(script) << "app.alert(1);\n";
    size_t compared = 0, kept = 0;
    for (const fs::path& source : files) {
        SCOPED_TRACE(source.filename().string());
        const std::optional<Handler> before = HandlerOf(source);
        ASSERT_TRUE(before && before->encrypted);
        const fs::path folder = scratch / source.filename();
        fs::create_directories(folder);
        std::vector<fs::path> outputs;
        for (const char* form : {"ROTATE", "JAVASCRIPT"}) {
            const fs::path copy = folder / (std::string(form) + ".pdf");
            fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
            std::vector<std::string> argv{program, form, copy.string()};
            if (std::string(form) == "JAVASCRIPT") argv.push_back(script.string());
            const ProcessResult run = RunProcess(argv, 300s);
            EXPECT_TRUE(run.Exited(0)) << form << ": " << run.out;
            if (run.Exited(0)) outputs.push_back(copy);
        }
        {
            HeadlessServices hs;
            auto doc = std::make_unique<DocumentState>(hs.services());
            ASSERT_TRUE(openthePDFnow(*doc, source.string()));
            const fs::path part = folder / "part.pdf";
            EXPECT_TRUE(ExtractPages(*doc, {1}, part.string()));
            if (fs::exists(part)) outputs.push_back(part);
        }
        for (const fs::path& out : outputs) {
            SCOPED_TRACE(out.filename().string());
            const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            const std::optional<Handler> after = HandlerOf(out);
            ASSERT_TRUE(after.has_value());
            EXPECT_TRUE(after->encrypted);
            EXPECT_EQ(after->V, before->V);
            EXPECT_GE(after->R, before->R);
            EXPECT_EQ(after->P, before->P);
            EXPECT_EQ(after->methods, before->methods);
            const ProcessResult check = RunProcess({"qpdf", "--check", out.string()}, 120s);
            EXPECT_TRUE(check.Exited(0)) << check.out;
            if (out.filename() != "part.pdf") {
                EXPECT_EQ(PageCount(out), PageCount(source));
            }
            ++compared;
            kept += ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == failuresBefore;
        }
    }
    std::cout << "encrypted files opening with the empty password: " << files.size() << "; ROTATE, JAVASCRIPT and "
              << "page extraction outputs " << compared << " of " << files.size() * 3 << ", keeping the handler "
              << kept << "\n";
    EXPECT_EQ(compared, files.size() * 3);
}

// A file that does not open — not a PDF file, or one that needs a password that a command line
// cannot give — makes DECRYPT fail with a non-zero status and leaves the file as it was.
TEST_F(EncryptedSave, DecryptOfAFileThatDoesNotOpenFailsAndLeavesIt) {
    const fs::path bad = scratch / "bad.pdf";
    std::ofstream(bad) << "not a pdf";
    std::vector<fs::path> files = {bad};
    const fs::path locked = kCorpus / "qpdf" / "qpdf_qtest_qpdf_enc-R3,V2,U=view,O=master.pdf";
    if (fs::exists(locked)) {
        fs::copy_file(locked, scratch / "locked.pdf");
        files.push_back(scratch / "locked.pdf");
    }
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string before = ReadBytes(file);
        const ProcessResult run = RunProcess({program, "DECRYPT", file.string()}, 60s);
        EXPECT_TRUE(run.started && !run.signaled && !run.timedout && run.exitcode != 0);
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch), fs::directory_iterator()),
                  static_cast<std::ptrdiff_t>(files.size()));
    }
}

// The objects qpdf finds in object streams.
size_t CompressedObjects(const fs::path& file) {
    const std::string xref = RunProcess({"qpdf", "--show-xref", file.string()}, 60s).out;
    size_t count = 0;
    for (size_t at = xref.find(": compressed"); at != std::string::npos; at = xref.find(": compressed", at + 1)) ++count;
    return count;
}

// An encrypted save is no worse than a plain one: the objects the plain save puts into object
// streams go there too (each AES stream costs at most its vector and padding), and it renders
// alike.
TEST_F(EncryptedSave, EncryptedSavesKeepTheObjectStreamsOfAPlainSave) {
    size_t compared = 0;
    for (const char* name : {"qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,O=master.pdf", "pdfjs/issue17069.pdf"}) {
        SCOPED_TRACE(name);
        const fs::path source = kCorpus / name;
        ASSERT_TRUE(fs::exists(source));
        const fs::path folder = scratch / source.stem();
        fs::create_directories(folder);
        const fs::path encrypted = folder / "encrypted.pdf", plain = folder / "plain.pdf";
        fs::copy_file(source, encrypted);
        fs::copy_file(source, plain);
        ASSERT_TRUE(RunProcess({program, "ROTATE", encrypted.string()}, 300s).Exited(0));
        ASSERT_TRUE(RunProcess({program, "DECRYPT", plain.string()}, 300s).Exited(0));
        ASSERT_TRUE(RunProcess({program, "ROTATE", plain.string()}, 300s).Exited(0));
        ASSERT_TRUE(HandlerOf(encrypted).value_or(Handler{}).encrypted);
        const ProcessResult check = RunProcess({"qpdf", "--check", encrypted.string()}, 120s);
        EXPECT_TRUE(check.Exited(0)) << check.out;
        EXPECT_GT(CompressedObjects(plain), 0u);
        EXPECT_EQ(CompressedObjects(encrypted), CompressedObjects(plain));
        const auto plainSize = static_cast<double>(fs::file_size(plain));
        EXPECT_LE(static_cast<double>(fs::file_size(encrypted)), plainSize * 1.01 + 1024);
        EXPECT_EQ(Render(encrypted, folder, "e"), Render(plain, folder, "p"));
        ++compared;
    }
    EXPECT_EQ(compared, 2u);
}

}  // namespace
}  // namespace encrypted_save_test
}  // namespace halvora::integration
