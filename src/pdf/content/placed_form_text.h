// The text that forms placed on a page draw: each form's content interpreted into a list of its
// own under the matrix of its placement, so that its text records stand where a reader sees
// them; forms placed inside forms are read the same way. Text export and keyword highlighting
// read it after the page's own text.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvora {

class DocumentState;
struct TBild;

// Interprets content (a form's, a pattern cell's, a group's) met outside a painting, on page
// thepage (1-based), into list, its old records dropped, with initial as the starting matrix when
// given and, with colours set, c1 and c2 as the starting stroke and fill colours. No undo state
// is recorded.
void InterpretContentForPage(DocumentState& doc, int32_t thepage, std::vector<uint8_t> content,
                             TDynaArray<ttext>& list, const TMatrixx* initial, bool colours = false, uint32_t c1 = 0,
                             uint32_t c2 = 0);

// Keeps the interpreted forms' records alive while their text is used.
class PlacedFormText {
public:
    explicit PlacedFormText(DocumentState& doc) : doc_(doc) {}
    PlacedFormText(const PlacedFormText&) = delete;
    PlacedFormText& operator=(const PlacedFormText&) = delete;

    // Adds to out the text records of the form that record `placed` of page `page` places, and of
    // the forms it places in turn. Nothing for a record that places no form; a form that places
    // itself, directly or further down, is not entered again, and nesting stops at 32 levels.
    void Collect(const ttext& placed, int32_t page, std::vector<const ttext*>& out);

private:
    DocumentState& doc_;
    std::vector<const TBild*> open_;                         // the forms being read, outermost first
    std::vector<std::unique_ptr<TDynaArray<ttext>>> lists_;  // kept while their records are used
};

}  // namespace halvora
