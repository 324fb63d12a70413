// A document over a small PDF built in memory whose fonts the tests read through the reading
// pass, as the opening does.
#pragma once

#include "../../file/document_structure_fixture.h"
#include "pdf/content/font_record.h"
#include "model/page_record.h"

#include <string>
#include <utility>
#include <vector>

namespace halvora::testing {

class FontsTest : public DocumentStructure {
protected:
    // Font dictionaries as objects 10, 11, ... of one page (font resources /F1, /F2, ...), plus
    // further objects; runs the reading pass.
    void ReadFonts(const std::vector<std::string>& fonts, const std::vector<std::pair<int, std::string>>& others = {}) {
        // Each call reads a file of its own: no records, no object table from an earlier one.
        doc.fontrecords.Clear();
        doc.xref.Reset();
        doc.parse.er = false;
        std::string resources = "<<";
        for (size_t i = 0; i < fonts.size(); ++i) {
            resources += " /F" + std::to_string(i + 1) + " " + std::to_string(10 + i) + " 0 R";
        }
        resources += " >>";
        pdf.Obj(5, resources);
        for (size_t i = 0; i < fonts.size(); ++i) pdf.Obj(static_cast<int>(10 + i), fonts[i]);
        for (const auto& [num, body] : others) pdf.Obj(num, body);
        Load(pdf);
        TPageRec page;
        page.fontpos = AfterHeader(5);
        CollectPageFonts(doc, page, 0);
        ReadInFonts(doc);
    }

    // The one font of ReadFonts({font}, others).
    TPDFFont& ReadOne(const std::string& font, const std::vector<std::pair<int, std::string>>& others = {}) {
        ReadFonts({font}, others);
        EXPECT_EQ(doc.fontrecords.fonts.count, 1u);
        return doc.fontrecords.fonts[0];
    }

    std::vector<std::string> StatusLines() const {
        std::vector<std::string> out;
        for (const auto& line : hs.progress.statusLines()) out.push_back(ToUtf8(line));
        return out;
    }

    ClassicPdf pdf;
};

// A stream object whose data is written with binary-safe /Length and the given entries.
inline std::string BinaryStream(const std::string& data, const std::string& entries) {
    return "<<" + entries + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

}  // namespace halvora::testing
