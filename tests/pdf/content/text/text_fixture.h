// Page fonts read from a small PDF built in memory, and content streams shown with them on
// page 1, so that tests see the whole road from font dictionary to text object.
#pragma once

#include "pdf/content/font_record.h"
#include "pdf/content/interpreter_fixture.h"
#include "pdf/file/classic_pdf_builder.h"
#include "pdf/file/xref_table.h"

#include <string>
#include <vector>

namespace halvora::testing {

// A stream object body with an exact /Length and optional further dictionary entries.
inline std::string TextStream(const std::string& data, const std::string& extra = "") {
    return "<</Length " + std::to_string(data.size()) + extra + ">>\nstream\n" + data + "\nendstream";
}

class TextTest : public InterpreterTest {
protected:
    // Object 5 is page 1's /Font dictionary; `objects` are the fonts and what they refer to.
    void ReadFonts(const std::string& fontdict, const std::vector<std::pair<int, std::string>>& objects) {
        pdf.Obj(5, fontdict);
        for (const auto& [num, body] : objects) pdf.Obj(num, body);
        doc.fb.Load(pdf.Bytes());
        ASSERT_TRUE(findobjstart(doc, 5, 0));
        TPageRec& page = doc.pages[0];
        page.fontpos = doc.fb.GetLexPos();
        CollectPageFonts(doc, page, 0);
        ReadInFonts(doc);
    }

    const TPDFFont& Font(size_t i = 0) const { return doc.fontrecords.fonts[i]; }

    // The text objects of page 1 in content order.
    std::vector<const ttext*> Shows() const {
        std::vector<const ttext*> out;
        for (const ttext* t : Records()) {
            if (t->objtyp == kObjText) out.push_back(t);
        }
        return out;
    }

    const ttext& OnlyShow() const {
        const auto shows = Shows();
        EXPECT_EQ(shows.size(), 1u);
        static const ttext none;
        return shows.empty() ? none : *shows.front();
    }

    ClassicPdf pdf;
};

}  // namespace halvora::testing
