// The text that forms placed on a page draw: each form's content interpreted into a list of its
// own under the matrix of its placement, so that its text records stand where a reader sees
// them; forms placed inside forms are read the same way. Text export and keyword highlighting
// read it after the page's own text.
#pragma once

#include "foundation/dyna_array.h"
#include "model/page_object.h"
#include "pdf/content/record_sink.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace halvora {

class DocumentState;
struct TBild;

// Interprets content (a form's, a pattern cell's, a group's) met outside a painting, on page
// thepage (1-based), into list, its old records dropped, with initial as the starting matrix when
// given and, with colours set, c1 and c2 as the starting stroke and fill colours. No undo state
// is recorded. With a sink, each finished record is offered to it and list keeps only those it
// leaves.
void InterpretContentForPage(DocumentState& doc, int32_t thepage, std::vector<uint8_t> content,
                             TDynaArray<ttext>& list, const TMatrixx* initial, bool colours = false, uint32_t c1 = 0,
                             uint32_t c2 = 0, const RecordSink* sink = nullptr);

// The reader of PlacedFormText::Stream. Each form read calls Begin; Text for each of its text
// records while its content is interpreted (the record goes once Text returns) and Placement
// where a record that may place a further form stands among them; then, its content read,
// Nested(i) just before the form of its i-th placement is read (through the same calls), and End.
// In Collect's order the text of a form placed inside another stands at its placement: a reader
// that writes out, at Nested(i), the outer form's text up to its i-th placement and, at End, the
// rest writes that order.
class FormTextReader {
public:
    virtual ~FormTextReader() = default;
    virtual void Begin() = 0;
    virtual void Text(const ttext& t) = 0;
    virtual void Placement() = 0;
    virtual void Nested(size_t i) = 0;
    virtual void End() = 0;
};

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

    // Collect for a reader that takes each text record as the form's content is interpreted: a
    // form's records are not kept, but for those that place further forms, read after it. The
    // same forms are read, and their text comes in the same order.
    void Stream(const ttext& placed, int32_t page, FormTextReader& reader);

private:
    // The form record that placement `placed` makes Collect read, with its content; null when
    // none is read there.
    TBild* FormToRead(const ttext& placed, std::vector<uint8_t>& content);

    DocumentState& doc_;
    std::vector<const TBild*> open_;                         // the forms being read, outermost first
    std::vector<std::unique_ptr<TDynaArray<ttext>>> lists_;  // kept while their records are used
};

}  // namespace halvora
