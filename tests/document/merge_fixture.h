// Small classic PDF files for the merger and page-command tests, and a merge run on them.
#pragma once

#include "document/merge/document_merger.h"
#include "edit/pdf_builder.h"
#include "model/document_state.h"
#include "pdf/file/page_content.h"
#include "platform/headless_services.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace halvora::testing {

// A classic file: objects numbered from 1 in order, the catalog first unless root says otherwise.
inline std::string ClassicPdf(const std::vector<std::string>& objects, const std::string& trailerextra = "",
                              const std::string& version = "1.4", int root = 1) {
    return PdfOfObjects(objects, trailerextra, version, root);
}

// n pages of 200 x 200 points, each showing its number in Helvetica.
inline std::string PagesPdf(int n, const std::string& tag = "P") {
    // Objects 1 to 3 are the catalog, the page tree root and the font all pages share. The root
    // stays empty until the loop has gathered its Kids.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int i = 0; i < n; ++i) {
        // A page and its content stream take two numbers in a row: with n = 2 the pages are 4 and
        // 6, the streams 5 and 7. An object's number is its place in the list, so the two
        // push_back calls below must keep their order.
        const int page = 4 + 2 * i;
        kids += std::to_string(page) + " 0 R ";
        const std::string content = "BT /F1 24 Tf 20 100 Td (" + tag + std::to_string(i + 1) + ") Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(page + 1) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>";
    return ClassicPdf(objects);
}

// The folder is shared and not emptied between tests, so a file written under a name already used
// replaces the earlier one.
inline std::string TestTmp() {
    const char* env = std::getenv("HALVORA_TEST_TMP");
    std::filesystem::path dir = env ? env : std::filesystem::temp_directory_path();
    dir /= "merge";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Binary mode keeps line ends as given, which the byte offsets inside a PDF rely on. The temporary
// stream closes at the end of its statement, before the path is returned.
inline std::string WriteTmp(const std::string& name, const std::string& bytes) {
    const std::string path = TestTmp() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// One merge with fixed information texts and dates.
struct MergeRunResult {
    MergeResult result;
    std::string bytes;
    std::vector<std::u16string> messages;
};

inline MergeRunResult RunMerge(const std::vector<std::string>& inputs, int32_t bias = 0, int32_t versionbox = -1,
                               std::deque<std::string> passwords = {}) {
    HeadlessServices hs;
    hs.prompter = PresetPrompter(std::move(passwords));
    DocumentInfoState info;
    info.creationdate = {2024, 1, 2};
    info.creationtime = {3, 4, 5};
    info.moddate = {2024, 6, 7};
    info.modtime = {8, 9, 10};
    MergeSettings s;
    // The settings hold only the address, so info must live until MergeFiles has returned.
    s.info = &info;
    s.bias = bias;
    s.versionbox = versionbox;
    // A text is reduced to the last digit of its number, 65 giving "#5 ", so tests can look for
    // file names without knowing the real wording.
    s.message = [](int n) { return u"#" + std::u16string(1, static_cast<char16_t>(u'0' + n % 10)) + u" "; };
    MergeRunResult r;
    const std::string out = TestTmp() + "/merged.pdf";
    // Each run writes to the same name; without this a failed merge would hand back the bytes of
    // the run before.
    std::filesystem::remove(out);
    r.result = MergeFiles(hs.services(), s, out, inputs);
    r.bytes = ReadAll(out);
    r.messages = hs.messages.shown();
    return r;
}

// The tags the pages of a PagesPdf file show ("A1", "B2", ...), in page order.
inline std::vector<std::string> PageTags(DocumentState& doc) {
    std::vector<std::string> tags;
    for (TPageRec& p : doc.pages) {
        LoadPageContent(doc, p);
        const std::string c(p.content.begin(), p.content.end());
        // The tag is what stands between the first opening parenthesis and the next closing one; a
        // page showing no string gives "?".
        const size_t open = c.find('(');
        tags.push_back(open == std::string::npos ? "?" : c.substr(open + 1, c.find(')', open) - open - 1));
    }
    return tags;
}

}  // namespace halvora::testing
