// A document state over a small PDF built in memory for the readers of graphics states,
// shadings, patterns and optional-content properties. Records are registered by hand at the
// positions the page resource pass would give them.
#pragma once

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/classic_pdf_builder.h"
#include "pdf/file/xref_table.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <string>

namespace halvora::testing {

class GraphicsResources : public ::testing::Test {
protected:
    void Load(const ClassicPdf& pdf) { doc.fb.Load(pdf.Bytes()); }

    // The position just after the header of object num, where the pass registers a reference.
    int32_t ObjectAt(int num) {
        const int32_t saved = doc.fb.GetLexPos();
        EXPECT_TRUE(findobjstart(doc, num, 0)) << num;
        const int32_t p = doc.fb.GetLexPos();
        doc.fb.SetLexPos(saved);
        return p;
    }

    // Where `text` begins in the built file, for values written in place.
    static int32_t Where(const ClassicPdf& pdf, const std::string& text) {
        const size_t p = pdf.text.find(text);
        EXPECT_NE(p, std::string::npos) << text;
        return static_cast<int32_t>(p);
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

inline std::u16string W(const char* s) { return Latin1ToUtf16(s); }

}  // namespace halvora::testing
