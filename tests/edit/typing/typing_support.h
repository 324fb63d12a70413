// What the typing tests share: the runs of a page by their text, and the check that the record
// list kept up without reading the page equals a fresh reading of the content.
#pragma once

#include "edit/edit_fixture.h"
#include "edit/text/caret_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvora::testing {

// The index in texte of the first text record of page `page` whose codes are text.
int32_t RunIndex(DocumentState& doc, const std::u16string& text, int32_t page = 1);
// The caret model on page `page` with its caret after character pos of record index.
CaretModel CaretOn(DocumentState& doc, int32_t index, int32_t pos);

// Kind, byte offsets and codes of every record of a page.
struct RecordShape {
    int32_t kind, pos, end, end2;
    std::u16string codes;
    bool operator==(const RecordShape&) const = default;
};
std::vector<RecordShape> Shapes(const DocumentState& doc, int32_t page = 1);
// Reads page `page` again and expects the same shapes as before; returns whether they matched.
::testing::AssertionResult EqualsFreshReading(EditFixture& f, int32_t page = 1);
// The same against another document that read the content anew (the kept list is not touched).
::testing::AssertionResult SameShapes(const DocumentState& kept, const DocumentState& fresh, int32_t page = 1);

}  // namespace halvora::testing
