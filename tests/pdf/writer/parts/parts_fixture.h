// Shared pieces of the writer-step tests: a one-page file, saving it, and running the outside
// checkers (qpdf, pdffonts) on the saved file when they are installed.
#pragma once

#include "../save_fixture.h"
#include "foundation/utf.h"
#include "pdf/writer/save_in_progress.h"

#include <array>
#include <set>
#include <cstdio>
#include <sys/wait.h>

namespace halvora::testing {

struct ToolResult {
    bool ran = false;
    int exitcode = -1;
    std::string out;  // standard output and standard error
};

// Runs a command line built only from fixed words and paths inside the test's own folder.
inline ToolResult RunTool(const std::string& commandline) {
    ToolResult r;
    FILE* pipe = popen((commandline + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.ran = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    r.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool ToolInstalled(const std::string& name) {
    return RunTool("command -v " + name + " >/dev/null").exitcode == 0;
}

// One A4 page; the catalog takes extra entries, the trailer an /Info when info is given.
inline std::string OnePageFile(const std::string& catalogExtra = {}, const std::string& info = {},
                               const std::vector<std::string>& extraObjects = {},
                               const std::string& pageFonts = "/F1 5 0 R") {
    ClassicPdf pdf("%PDF-1.4\n");
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R" + catalogExtra + " >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 595 842 ] /Contents 4 0 R /Resources << /Font << " + pageFonts + " >> >> >>");
    pdf.Obj(4, StreamObj("BT /F1 12 Tf 72 700 Td (one) Tj ET"));
    pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    int n = 5;
    std::string trailer;
    if (!info.empty()) {
        pdf.Obj(++n, info);
        trailer = " /Info " + std::to_string(n) + " 0 R";
    }
    for (const std::string& body : extraObjects) pdf.Obj(++n, body);
    return SaveFixture::Finish(pdf, n, trailer);
}

// "qpdf --check" on the file: no error and no warning.
inline void ExpectQpdfClean(const std::string& path) {
    if (!ToolInstalled("qpdf")) return;
    const ToolResult r = RunTool("qpdf --check '" + path + "'");
    EXPECT_EQ(r.exitcode, 0) << r.out;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
}

// The row of a pdffonts listing for a font name: its words (name, type..., encoding, emb, sub,
// uni, object, generation); empty when the font is not listed.
inline std::vector<std::string> PdffontsRow(const std::string& listing, const std::string& name) {
    size_t at = 0;
    while ((at = listing.find(name + " ", at)) != std::string::npos) {
        if (at == 0 || listing[at - 1] == '\n') break;
        ++at;
    }
    if (at == std::string::npos) return {};
    const std::string line = listing.substr(at, listing.find('\n', at) - at);
    std::vector<std::string> words;
    size_t p = 0;
    while (p < line.size()) {
        const size_t q = line.find(' ', p);
        const std::string w = line.substr(p, q == std::string::npos ? std::string::npos : q - p);
        if (!w.empty()) words.push_back(w);
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return words;
}
// "yes"/"no" of the emb column, "" when the font is not listed.
inline std::string PdffontsEmbedded(const std::string& listing, const std::string& name) {
    const std::vector<std::string> w = PdffontsRow(listing, name);
    return w.size() >= 8 ? w[w.size() - 5] : std::string();
}

}  // namespace halvora::testing
