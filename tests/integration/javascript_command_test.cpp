// The JAVASCRIPT command line on corpus files: the file is saved over with a new document script
// named after the script file whose stream holds the file's bytes; qpdf finds it clean and the
// pages keep their content. A missing script, an unreadable input or a read-only folder end with
// a non-zero status, the input byte for byte as it was and no temporary file left.
#include "corpus_files.h"
#include "json_value.h"
#include "qpdf_objects.h"
#include "subprocess.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <unistd.h>

namespace halvora::integration {
namespace javascript_command_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
// The stride of the corpus slice a run takes beside the fixed files: about ten files.
constexpr size_t kSliceEvery = 90;
constexpr char kScript[] = "// added from the command line\r\nvar greeting = \"(hello) \\\\ world\";\n";

// qpdf's objects of pdf; nothing when qpdf cannot read it.
std::optional<JsonValue> Objects(const fs::path& pdf) {
    return QpdfJson({"--json-key=qpdf", "--decode-level=generalized", "--json-stream-data=inline"}, pdf, 120s, true);
}

// The decoded bytes of the document script `name`, when the /JavaScript name tree has it.
std::optional<std::string> ScriptBytes(const QpdfObjects& q, const std::string& name) {
    const JsonValue* tree = q.Value(q.Value(q.Root(), "/Names"), "/JavaScript");
    const JsonValue* names = q.Value(tree, "/Names");
    if (!names || !names->IsArray()) return std::nullopt;
    for (size_t i = 0; i + 1 < names->items.size(); i += 2) {
        if (names->items[i].text != "u:" + name) continue;
        const JsonValue* action = q.Resolve(&names->items[i + 1]);
        const JsonValue* js = q.Value(action, "/JS");
        if (!js || !js->Get("data")) return std::nullopt;
        return DecodeBase64(js->Get("data")->text);
    }
    return std::nullopt;
}

// References to objects the saved file lacks while the source held them, met on the way from the
// saved file's trailer. qpdf lists such an object as null and leaves out the dictionary entry that
// named it, so each dictionary is also compared with the same object's in the source: an entry that
// named such an object there and is gone here was lost. Every reader takes a lost object for null,
// so a dropped font or picture just draws nothing and the other checks would not see it. Objects
// the save leaves unreached (an outline item it replaced) are not looked at.
std::set<std::string> LostObjects(const QpdfObjects& source, const QpdfObjects& saved) {
    std::set<std::string> nulls = saved.NullObjects();
    for (const std::string& had : source.NullObjects()) nulls.erase(had);
    std::set<std::string> lost;
    if (nulls.empty()) return lost;
    // An object's dictionary, array or value; a stream's dictionary.
    const auto body = [](const JsonValue* wrapper) -> const JsonValue* {
        if (!wrapper) return nullptr;
        if (const JsonValue* stream = wrapper->Get("stream")) return stream->Get("dict");
        return wrapper->Get("value");
    };
    const auto trailer = [](const QpdfObjects& q) -> const JsonValue* {
        const JsonValue* t = q.Trailer();
        return t ? t->Get("value") : nullptr;
    };
    struct Pair {
        const JsonValue* now;  // in the saved file
        const JsonValue* was;  // the same place in the source, when there is one
    };
    std::vector<Pair> todo{{trailer(saved), trailer(source)}};
    std::set<std::string> seen;
    while (!todo.empty()) {
        const auto [now, was] = todo.back();
        todo.pop_back();
        if (!now) continue;
        if (QpdfObjects::IsReference(*now)) {
            if (nulls.contains(now->text)) lost.insert(now->text);
            else if (seen.insert(now->text).second) todo.push_back({body(saved.Wrapper(*now)), body(source.Wrapper(*now))});
        } else if (now->IsArray()) {
            for (size_t i = 0; i < now->items.size(); ++i) {
                todo.push_back({&now->items[i], was && was->IsArray() && i < was->items.size() ? &was->items[i] : nullptr});
            }
        } else if (now->IsObject()) {
            for (const auto& [key, member] : now->members) {
                // A catalog entry the save replaces keeps its old value under "/old" + its name,
                // without the objects it named.
                const JsonValue* before = was && was->IsObject() ? was->Get(key) : nullptr;
                if (key.starts_with("/old") && !before) continue;
                todo.push_back({&member, before});
            }
            if (!was || !was->IsObject()) continue;
            for (const auto& [key, member] : was->members) {
                if (!now->Get(key) && QpdfObjects::IsReference(member) && nulls.contains(member.text)) lost.insert(member.text);
            }
        }
    }
    return lost;
}

// Each page's content hash as the probe reads it.
std::vector<std::string> ContentHashes(const fs::path& pdf) {
    std::vector<std::string> hashes;
    const ProcessResult r = RunProcess({HALVORA_PROBE_PATH, pdf.string()}, 120s);
    const std::optional<JsonValue> json = r.Exited(0) ? ParseJson(r.out) : std::nullopt;
    const JsonValue* pages = json ? json->Get("pages") : nullptr;
    if (!pages) return hashes;
    for (const JsonValue& p : pages->items) hashes.push_back(p.Get("content_sha256") ? p.Get("content_sha256")->text : "");
    return hashes;
}

class JavaScriptCommand : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"qpdf", "env"}) {
            if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus";
        folder_ = ScratchFolder("javascript");
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "tmp");
        fs::create_directories(folder_ / "data");
        script_ = folder_ / "greeting.js";
        std::ofstream(script_, std::ios::binary) << kScript;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder_ / "locked", fs::perms::owner_all, ec);
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    // asUser: root reads and writes anything, so the run takes an ordinary user's rights then.
    ProcessResult Run(const fs::path& pdf, const fs::path& script, bool asUser = false) {
        std::vector<std::string> argv;
        if (asUser && geteuid() == 0) argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        argv.insert(argv.end(), {"env", "TMPDIR=" + (folder_ / "tmp").string(), "XDG_DATA_HOME=" + (folder_ / "data").string(),
                                 "XDG_CONFIG_HOME=" + (folder_ / "data").string(), ProgramPath(), "JAVASCRIPT",
                                 pdf.string(), script.string()});
        return RunProcess(argv, 300s);
    }
    // Files in the folder other than the ones named.
    static size_t Others(const fs::path& folder, const std::vector<std::string>& known) {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            n += std::find(known.begin(), known.end(), e.path().filename().string()) == known.end();
        }
        return n;
    }
    fs::path folder_, script_;
};

TEST_F(JavaScriptCommand, CorpusFilesGetTheScript) {
    // Files with scripts, attachments or neither, and a slice of the corpus the seed picks; the
    // whole corpus with HALVORA_FULL_CORPUS.
    std::vector<fs::path> files = CorpusFiles(kCorpus, kSliceEvery);
    for (const char* name : {"pdfjs/opt_demo.pdf", "qpdf/qpdf_qtest_qpdf_add-attachments-1.pdf", "pdfjs/issue18305.pdf",
                             "pdfjs/160F-2019.pdf"}) {
        if (std::find(files.begin(), files.end(), kCorpus / name) == files.end()) files.push_back(kCorpus / name);
    }
    std::atomic<size_t> done{0}, passedOver{0};
    ForEachFile(files, [&](size_t i) {
        const std::string name = CorpusName(files[i]);
        // Only inputs qpdf reads without errors can be held to a clean check.
        if (CorpusPassword(name) || FilesThatDoNotOpen().contains(name) ||
            !RunProcess({"qpdf", "--check", files[i].string()}, 120s).Exited(0)) {
            ++passedOver;
            return;
        }
        // Each file in a folder of its own, so that nothing else lies beside it.
        const fs::path own = folder_ / ("f" + std::to_string(i));
        fs::create_directories(own);
        const fs::path in = own / "in.pdf";
        fs::copy_file(files[i], in);
        const std::vector<std::string> before = ContentHashes(in);
        const std::optional<JsonValue> source = QpdfJson({"--json-key=qpdf"}, in, 120s, true);
        ASSERT_TRUE(source) << name;
        const ProcessResult r = Run(in, script_);
        EXPECT_TRUE(r.Exited(0)) << name;
        if (!r.Exited(0)) return;
        ++done;
        const ProcessResult check = RunProcess({"qpdf", "--check", in.string()}, 120s);
        EXPECT_TRUE(check.Exited(0)) << name << "\n" << check.out;
        const std::optional<JsonValue> saved = Objects(in);
        ASSERT_TRUE(saved) << name;
        const QpdfObjects q(*saved);
        EXPECT_EQ(ScriptBytes(q, "greeting.js"), std::string(kScript)) << name;
        const std::set<std::string> lost = LostObjects(QpdfObjects(*source), q);
        EXPECT_TRUE(lost.empty()) << name << ": references to objects the saved file lacks: "
                                  << ::testing::PrintToString(lost);
        EXPECT_EQ(ContentHashes(in), before) << name;
        EXPECT_EQ(Others(own, {"in.pdf"}), 0u) << name;
        fs::remove_all(own);
    });
    std::cout << "JAVASCRIPT: " << done << " files written and checked, " << passedOver
              << " passed over (encrypted, not opening, or not clean in qpdf)\n";
    EXPECT_GE(done.load(), 4u) << "files written and checked (the four fixed ones, which qpdf checks clean, at least)";
}

TEST_F(JavaScriptCommand, FailuresKeepTheInput) {
    const fs::path source = kCorpus / "pdfjs/opt_demo.pdf";
    if (!fs::exists(source)) GTEST_SKIP() << "no input file";
    if (geteuid() == 0 && !ToolPresent("setpriv")) GTEST_SKIP() << "setpriv is not installed";
    // The ordinary user reads the folder and the inputs and writes only its own folders.
    const auto all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
    fs::permissions(folder_, all & ~fs::perms::others_write & ~fs::perms::group_write);
    fs::permissions(folder_ / "tmp", all);
    fs::permissions(folder_ / "data", all);
    fs::permissions(script_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_directories(folder_ / "locked");
    const fs::path locked = folder_ / "locked" / "in.pdf";
    fs::copy_file(source, locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
    const fs::path in = folder_ / "in.pdf";
    fs::copy_file(source, in);
    fs::permissions(in, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const fs::path unreadable = folder_ / "unreadable.pdf";
    fs::copy_file(source, unreadable);
    fs::permissions(unreadable, fs::perms::none);
    const std::string bytes = ReadBytes(source);

    struct Case {
        const char* what;
        fs::path pdf, script;
    };
    for (const Case& c : {Case{"missing script", in, folder_ / "missing.js"}, Case{"script is a folder", in, folder_ / "tmp"},
                          Case{"unreadable input", unreadable, script_}, Case{"missing input", folder_ / "none.pdf", script_},
                          Case{"read-only folder", locked, script_}}) {
        const ProcessResult r = Run(c.pdf, c.script, true);
        EXPECT_TRUE(r.started && r.Exited(1)) << c.what << " exit " << r.exitcode;
        std::error_code ec;
        if (fs::exists(c.pdf, ec) && c.pdf != unreadable) {
            EXPECT_EQ(ReadBytes(c.pdf), bytes) << c.what;
        }
        EXPECT_EQ(Others(folder_, {"in.pdf", "greeting.js", "tmp", "data", "locked", "unreadable.pdf"}), 0u) << c.what;
        EXPECT_EQ(Others(folder_ / "locked", {"in.pdf"}), 0u) << c.what;
    }
    fs::permissions(unreadable, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(unreadable), bytes);
}

}  // namespace
}  // namespace javascript_command_test
}  // namespace halvora::integration
