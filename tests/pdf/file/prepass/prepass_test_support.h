// Helpers of the pre-pass tests: fixture and scratch files, running the outside checkers, and
// one call that runs the pre-pass and the rewriter on bytes.
#pragma once

#include "pdf/file/prepass/prepass_reader.h"
#include "pdf/file/prepass/rewriter.h"
#include "platform/headless_services.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace halvora::prepass_test {

std::string FixturePath(const std::string& name);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> Bytes(std::string_view text);
std::string Text(const std::vector<uint8_t>& bytes);

// A fresh folder for one test, removed at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

bool HaveTool(const std::string& name);
// Runs argv (no shell); returns the exit status and puts stdout (and stderr) into output.
int RunTool(const std::vector<std::string>& argv, std::string* output = nullptr);

// The pre-pass on bytes with the given passwords queued for the dialog.
struct PassRun {
    HeadlessServices hs;
    PrepassState state;
    int result = 0;
    explicit PassRun(std::deque<std::string> passwords = {}) { hs.prompter = PresetPrompter(std::move(passwords)); }
    int Load(std::vector<uint8_t> bytes) {
        result = LoadAndDecryptPDFBytes(state, hs.services(), std::move(bytes), "test.pdf");
        return result;
    }
    int LoadFile(const std::string& path) {
        result = LoadAndDecryptPDF(state, hs.services(), path);
        return result;
    }
    // The plain rewrite; empty when it failed.
    std::vector<uint8_t> Plain() {
        std::vector<uint8_t> out;
        RewritePDFToMemory(state, hs.services(), out, RewriteOptions{});
        return out;
    }
};

// A classic file of numbered object bodies with a correct cross-reference table.
struct ClassicFile {
    std::map<int, std::string> objects;  // number -> body between "n 0 obj\n" and "\nendobj\n"
    std::string trailer = "/Root 1 0 R";
    std::map<int, size_t> offsets;       // filled by Build
    size_t xrefOffset = 0;               // filled by Build
    std::string Build();
};

// Pre-pass and plain rewrite in one; empty when either failed.
std::vector<uint8_t> RewritePlain(std::vector<uint8_t> bytes, std::deque<std::string> passwords = {});

}  // namespace halvora::prepass_test
