// Test-support program: opens a PDF file and runs one export on it, printing what was written and
// the messages shown as one JSON object. Not part of the product.
//
//   exports FILE [--password P] KIND TARGET [--from A] [--to B] [--res R] [--compression C] [--invisible]
//   {"files": ["out.txt"], "messages": ["..."]}
//
// KIND: svg, emf, dxf, pictures, clipboard, copytext, text, csvtable, csvfields, rtf, flip (see
// exports.h for how kinds are added). Exit status: 0 written, 1 failed, 2 usage error or a file
// that does not open.
#include "exports.h"
#include "probe_sections.h"
#include "tool_server.h"

#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "foundation/utf.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace exports {

namespace {

std::map<std::string, Run, std::less<>>& Table() {
    static std::map<std::string, Run, std::less<>> table;
    return table;
}

const std::set<std::string_view> kKnownKinds = {"svg",      "emf",       "pictures", "clipboard", "copytext", "text",
                                                "csvtable", "csvfields", "rtf",      "flip",      "dxf"};

template <class T>
bool ParseNumber(std::string_view text, std::optional<T>& value) {
    T v{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: exports FILE [--password P] KIND TARGET [--from A] [--to B] [--res R] "
                         "[--compression C] [--invisible]\n");
    return 2;
}

#ifdef HALVORA_EXPORTS_PAINTED
// Runs the program beside this one that holds the kinds painting pages, with the same arguments,
// and ends as it ended: its exit status, or the signal that ended it.
int RunPaintedKinds(int argc, char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty()) {
        std::fprintf(stderr, "exports: the program's folder is not known\n");
        return 2;
    }
    std::string file = (self.parent_path() / HALVORA_EXPORTS_PAINTED).string();
    std::vector<char*> args{file.data()};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    std::fflush(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, file.c_str(), nullptr, nullptr, args.data(), environ);
    if (failed != 0) {
        std::fprintf(stderr, "exports: %s cannot be started: %s\n", file.c_str(), std::strerror(failed));
        return 2;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 2;
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
#endif

}  // namespace

Registration::Registration(std::string_view kind, Run run) { Table().emplace(std::string(kind), run); }

namespace {

int RunExports(int argc, char** argv) {
    using namespace halvora;
    std::deque<std::string> passwords;
    std::vector<std::string> positional;
    std::optional<int> from, to, compression;
    std::optional<double> res;
    bool invisible = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--password" && hasValue) {
            passwords.emplace_back(argv[++i]);
        } else if (a == "--from" && hasValue) {
            if (!exports::ParseNumber(argv[++i], from)) return exports::Usage();
        } else if (a == "--to" && hasValue) {
            if (!exports::ParseNumber(argv[++i], to)) return exports::Usage();
        } else if (a == "--res" && hasValue) {
            if (!exports::ParseNumber(argv[++i], res)) return exports::Usage();
        } else if (a == "--compression" && hasValue) {
            if (!exports::ParseNumber(argv[++i], compression)) return exports::Usage();
        } else if (a == "--invisible") {
            invisible = true;
        } else if (a.starts_with("--")) {
            return exports::Usage();
        } else {
            positional.emplace_back(a);
        }
    }
    if (positional.size() != 3) return exports::Usage();
    const std::string& kind = positional[1];
    if (!exports::kKnownKinds.contains(kind)) return exports::Usage();
    const auto entry = exports::Table().find(kind);
#ifdef HALVORA_EXPORTS_PAINTED
    if (entry == exports::Table().end()) return exports::RunPaintedKinds(argc, argv);
#endif
    if (entry == exports::Table().end()) {
        std::fprintf(stderr, "exports: %s not available\n", kind.c_str());
        return 2;
    }

    HeadlessServices hs;
    hs.prompter = PresetPrompter(std::move(passwords));
    DocumentState doc(hs.services());
    // Form XObjects are split into the page, as the editor does with "Split form XObjects"
    // checked: their text and paths count as the page's own.
    doc.interp.DivideFormsCheck = true;
    doc.interp.SplitGroupedXObjects = true;
    if (!openthePDFnow(doc, positional[0]) || doc.pages.count == 0) {
        std::fprintf(stderr, "exports: %s does not open\n", positional[0].c_str());
        return 2;
    }

    exports::Request request{doc, positional[2], from, to, res, compression, invisible, {}};
    const bool written = entry->second(request);

    std::string out = "{\"files\": [";
    for (size_t i = 0; i < request.files.size(); ++i) {
        if (i > 0) out += ", ";
        out += probe::JsonString(request.files[i]);
    }
    out += "], \"messages\": [";
    const auto& shown = hs.messages.shown();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) out += ", ";
        out += probe::JsonString(ToUtf8(shown[i]));
    }
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return written ? 0 : 1;
}

}  // namespace

}  // namespace exports

int main(int argc, char** argv) { return halvora::testing::ServeOrRun(argc, argv, exports::RunExports); }
