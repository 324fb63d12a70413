// A document whose page contents the DXF tests set directly, and the export's output as lines.
#pragma once

#include "model/document_state.h"
#include "export/dxf_export.h"
#include "foundation/temp_files.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace halvora::testing {

// Splits DXF text at its CR LF line ends.
inline std::vector<std::string> DxfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The lines of the ENTITIES section between its header and "ENDSEC".
inline std::vector<std::string> EntityLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "ENTITIES") {
            for (size_t j = i + 1; j < lines.size() && lines[j] != "ENDSEC"; ++j) out.push_back(lines[j]);
            if (!out.empty() && out.back() == "  0") out.pop_back();
            return out;
        }
    }
    return out;
}

class DxfDocumentTest : public ::testing::Test {
protected:
    DxfDocumentTest() {
        doc.pages.Add();
        folder = std::filesystem::temp_directory_path() / ("halvora-dxf-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~DxfDocumentTest() override { std::filesystem::remove_all(folder); }

    void SetContent(std::string_view content, int page = 1) {
        TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
        p.content.assign(content.begin(), content.end());
        p.contentlen = static_cast<int32_t>(p.content.size());
        p.loaded = true;
        p.interpreted = false;
    }

    // Exports page 1 with the given content and returns the file's text.
    std::string Export(std::string_view content, const DxfExportOptions& options = {}) {
        SetContent(content);
        const std::filesystem::path file = folder / "out.dxf";
        result = DXFExportPage(doc, file.string(), options);
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
    std::filesystem::path folder;
    DxfExportResult result;
};

}  // namespace halvora::testing
