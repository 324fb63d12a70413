// The splice protocol of every object edit: a page's decoded content is rebuilt into a new
// buffer with text inserted, cut or replaced at the byte offsets of its object records, the page
// takes the buffer and is interpreted again, which records the new content as an undo state.
// Edits of several objects collect their pieces and build the buffer once, so that the work is
// linear in the content however many objects change.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;
struct TPageRec;

// Builds a new content buffer; AppendContentByte adds one byte.
class ContentBuilder {
public:
    void AppendContentByte(uint8_t b) { bytes_.push_back(b); }
    void Append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Append(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void Reserve(size_t n) { bytes_.reserve(n); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Text to insert before the byte at offset (offset = the length appends). Pieces at the same
// offset go in by ascending order; an offset outside 0 .. length inserts nothing.
struct ContentInsertion {
    int32_t offset = 0;
    int64_t order = 0;
    std::string text;
};

// Inclusive byte range replaced by text (empty text cuts it).
struct ContentReplacement {
    int32_t from = 0;
    int32_t too = 0;
    std::string text;
};

// The valid bytes of a page's content.
std::span<const uint8_t> PageContent(const TPageRec& page);

// The old bytes with every insertion made, in one pass.
std::vector<uint8_t> WithInsertions(std::span<const uint8_t> old, std::vector<ContentInsertion> insertions);

// The old bytes with the ranges replaced, in one pass; ranges must not overlap (later ones that
// overlap an earlier one are skipped). A range whose from lies at or after the end inserts nothing.
std::vector<uint8_t> WithReplacements(std::span<const uint8_t> old, std::vector<ContentReplacement> replacements);

// The first byte of the operand token in front of the operator at op (a shading's name before
// "sh"); op itself when there is none or op lies outside the content.
int32_t OperandStartBefore(std::span<const uint8_t> content, int32_t op);

// The current page number (the page-number box, rounded).
int32_t CurrentPageNumber(const DocumentState& doc);

// Whether the page's content streams were all decoded, so that it may be edited.
bool PageContentDecoded(const TPageRec& page);

// Page `pagenr` (1-based) made current for an edit: null without a message when it is outside the
// page list, null after message 53 when its content is not decoded.
TPageRec* PageToEdit(DocumentState& doc, int32_t pagenr, bool message = true);

// The page takes the new content and is marked changed.
void StoreContent(TPageRec& page, std::vector<uint8_t> bytes);

// Interprets page apag (0-based) again from its content when it is decoded; no repaint.
void InterpretPageAgain(DocumentState& doc, int32_t apag);

// Interprets the page again and repaints through the document's hook.
void InterpretAndPaint(DocumentState& doc, int32_t pagenr);

// How the page's q and Q pair: Q met with nothing open, and q still open at the end.
struct SaveRestoreBalance {
    int32_t stray = 0;
    int32_t open = 0;
};
SaveRestoreBalance SaveRestoreBalanceOf(DocumentState& doc, std::span<const uint8_t> content);

// New content = first + old content + last on the current page. Content whose q and Q do not pair
// gets the q its stray Q need in front and the Q that close its open q behind it, so that what is
// added is drawn in the state the caller set up. Interprets and repaints unless
// deferinterpretation is set (then the page is left to be interpreted when next painted); marks
// the document modified. False when the page cannot be edited.
bool AddToPageSourceCode(DocumentState& doc, std::string_view first, std::string_view last);

// Cuts the inclusive range from .. too of the current page, interprets it and marks it modified.
bool DelPicFromPageSrc(DocumentState& doc, int32_t from, int32_t too);
// The same for a path; with donotinterpret the caller interprets once after several cuts.
bool DelVektorFromPageSrc(DocumentState& doc, int32_t from, int32_t too, bool donotinterpret);
// Replaces the inclusive range by inserttext; interprets only when interpretit.
bool ReCreateVektorPageSrc(DocumentState& doc, int32_t from, int32_t too, std::string_view inserttext,
                           bool interpretit);

}  // namespace halvora
