// A document state over a small PDF built in memory, for the readers of the document structure
// (catalog, information, name trees, outlines, fonts). Objects are found by the reader's own
// look-up, which indexes the file by its object headers.
#pragma once

#include "model/document_state.h"
#include "classic_pdf_builder.h"
#include "foundation/utf.h"
#include "platform/headless_services.h"
#include "pdf/file/xref_table.h"

#include <gtest/gtest.h>

#include <string>

namespace halvora::testing {

class DocumentStructure : public ::testing::Test {
protected:
    void Load(const ClassicPdf& pdf) { doc.fb.Load(pdf.Bytes()); }

    // Loads the file and places the lexer after the header of object num, as the opening does
    // before it calls a reader.
    void LoadAt(const ClassicPdf& pdf, int num) {
        Load(pdf);
        ASSERT_TRUE(findobjstart(doc, num, 0)) << num;
    }

    // The position just after the header of object num.
    int32_t AfterHeader(int num) {
        const int32_t saved = doc.fb.GetLexPos();
        EXPECT_TRUE(findobjstart(doc, num, 0)) << num;
        const int32_t p = doc.fb.GetLexPos();
        doc.fb.SetLexPos(saved);
        return p;
    }

    // Where `text` begins in the built file (the first occurrence at or after `from`).
    static int32_t Where(const ClassicPdf& pdf, const std::string& text, size_t from = 0) {
        const size_t p = pdf.text.find(text, from);
        EXPECT_NE(p, std::string::npos) << text;
        return static_cast<int32_t>(p);
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

// A stream object body with an exact /Length and optional further dictionary entries.
inline std::string StreamObject(const std::string& data, const std::string& extra = "") {
    return "<</Length " + std::to_string(data.size()) + extra + ">>\nstream\n" + data + "\nendstream";
}

inline std::string U8(const std::u16string& s) { return ToUtf8(s); }

}  // namespace halvora::testing
