/*
 * Edits a page's content as raw bytes: pieces are inserted or byte ranges replaced in a fresh
 * buffer, which then takes the place of the old content. An edit finds the current page, loads its
 * content, builds the new bytes and hands them to StoreContent; after that the page is either
 * interpreted and painted again or left for later. The new bytes have to be complete before they
 * are stored, because they are built from a span into the content being replaced. Page numbers
 * count from 1, except in InterpretPageAgain, which takes an index from 0.
 */
#include "pdf/content/content_splice.h"

#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"
#include "platform/large_pages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace halvora {

// The span borrows the page's buffer and ends at the smaller of contentlen and the real size; a
// negative contentlen gives an empty span. Storing new content invalidates it.
std::span<const uint8_t> PageContent(const TPageRec& page) {
    const auto n = std::min<size_t>(page.content.size(), static_cast<size_t>(std::max(page.contentlen, 0)));
    return {page.content.data(), n};
}

// Offsets refer to the old bytes, so earlier insertions never shift later ones. An offset equal to
// the length appends; one outside 0..length is dropped. Into "AB", "x" (order 2) and "y" (order
// 1), both at offset 1, give "AyxB".
std::vector<uint8_t> WithInsertions(std::span<const uint8_t> old, std::vector<ContentInsertion> insertions) {
    const auto length = static_cast<int64_t>(old.size());
    std::erase_if(insertions, [length](const ContentInsertion& i) { return i.offset < 0 || i.offset > length; });
    // By offset, then order, then as given: a stable order through an index, so that the pieces
    // themselves (hundreds of thousands for a moved drawing) are neither moved nor copied aside.
    std::vector<uint32_t> sorted(insertions.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(), [&insertions](uint32_t a, uint32_t b) {
        const ContentInsertion& x = insertions[a];
        const ContentInsertion& y = insertions[b];
        if (x.offset != y.offset) return x.offset < y.offset;
        if (x.order != y.order) return x.order < y.order;
        // std::sort does not keep equal elements in order, so the index decides the tie.
        return a < b;
    });
    size_t extra = 0;
    for (const ContentInsertion& i : insertions) extra += i.text.size();
    std::vector<uint8_t> out;
    out.reserve(old.size() + extra);
    // Written through at once: a long page's new content is a large block.
    AdviseLargePages(out.data(), out.capacity());
    size_t at = 0;
    for (const uint32_t k : sorted) {
        const ContentInsertion& i = insertions[k];
        const auto offset = static_cast<size_t>(i.offset);
        const std::span<const uint8_t> before = old.subspan(at, offset - at);
        out.insert(out.end(), before.begin(), before.end());
        out.insert(out.end(), i.text.begin(), i.text.end());
        at = offset;
    }
    out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(at), old.end());
    return out;
}

// Both ends of a range are inclusive: in "abcdef", from 1, too 2 and text "X" give "aXdef".
std::vector<uint8_t> WithReplacements(std::span<const uint8_t> old, std::vector<ContentReplacement> replacements) {
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const ContentReplacement& a, const ContentReplacement& b) { return a.from < b.from; });
    ContentBuilder out;
    out.Reserve(old.size());
    size_t at = 0;
    for (const ContentReplacement& r : replacements) {
        // After that example at is 3, so a further range starting at 2 overlaps and is skipped
        // whole, its text included. A start at the very end is skipped too, so this cannot append.
        if (r.from < 0 || static_cast<size_t>(r.from) < at || static_cast<size_t>(r.from) >= old.size()) continue;
        const auto from = static_cast<size_t>(r.from);
        out.Append(old.subspan(at, from - at));
        out.Append(r.text);
        // A range with from above too removes nothing.
        at = r.too < r.from ? from : std::min(old.size(), static_cast<size_t>(r.too) + 1);
    }
    out.Append(old.subspan(at));
    return out.Take();
}

// Steps back over the white space before op and then over one operand, stopping at a slash because
// a name may follow its neighbour without a space. In "5/Im1 Do" with op 6 the result is 1. An op
// outside the content comes back unchanged.
int32_t OperandStartBefore(std::span<const uint8_t> content, int32_t op) {
    if (op <= 0 || static_cast<size_t>(op) >= content.size()) return op;
    int32_t i = op;
    while (i > 0 && content[static_cast<size_t>(i - 1)] <= ' ') --i;
    while (i > 0 && content[static_cast<size_t>(i - 1)] > ' ' && content[static_cast<size_t>(i)] != '/') --i;
    return i;
}

// 0 stands for no page, also when the view's value is not a number; PageToEdit then returns null
// for it.
int32_t CurrentPageNumber(const DocumentState& doc) {
    const double p = std::nearbyint(doc.view.pageed);
    return p >= 1 && p <= 2147483647.0 ? static_cast<int32_t>(p) : 0;
}

bool PageContentDecoded(const TPageRec& page) { return page.loaded; }

TPageRec* PageToEdit(DocumentState& doc, int32_t pagenr, bool message) {
    if (pagenr < 1 || static_cast<uint32_t>(pagenr) > doc.pages.count) return nullptr;
    TPageRec* page = doc.pages.GetObject(static_cast<uint32_t>(pagenr - 1));
    if (!LoadPageContent(doc, *page)) {
        if (message) doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(53));
        return nullptr;
    }
    return page;
}

// Content and contentlen must change together, since PageContent cuts at the smaller of the two.
void StoreContent(TPageRec& page, std::vector<uint8_t> bytes) {
    page.content = std::move(bytes);
    page.contentlen = static_cast<int32_t>(page.content.size());
    page.contentchanged = true;
}

void InterpretPageAgain(DocumentState& doc, int32_t apag) {
    if (apag < 0 || static_cast<uint32_t>(apag) >= doc.pages.count) return;
    TPageRec* page = doc.pages.GetObject(static_cast<uint32_t>(apag));
    if (!LoadPageContent(doc, *page)) return;
    InterPretPage(doc, page->content, page->contentlen, apag + 1, false, false, nullptr, doc.texte, doc.Ltexte, false,
                  false, 0, 0);
    doc.pages[static_cast<size_t>(apag)].interpreted = true;
}

void InterpretAndPaint(DocumentState& doc, int32_t pagenr) {
    InterpretPageAgain(doc, pagenr - 1);
    if (doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
}

// Counts each Q that has no q before it as stray, and the q still unclosed at the end as open: "Q
// q q" gives stray 1, open 2. The tokens are read through the document's own fb, redirected to
// content.
SaveRestoreBalance SaveRestoreBalanceOf(DocumentState& doc, std::span<const uint8_t> content) {
    FileBuffer& fb = doc.fb;
    const LexerRedirect redirect(fb, content.data(),
                                 static_cast<int32_t>(std::min<size_t>(content.size(), FileBuffer::kMaxLength)));
    SaveRestoreBalance b;
    int32_t depth = 0;
    while (fb.fpos < fb.flen) {
        const std::string token = fb.ReadContentOperand();
        if (token == "q") {
            ++depth;
        } else if (token == "Q") {
            if (depth == 0) {
                ++b.stray;
            } else {
                --depth;
            }
        } else if (token == "ID") {
            // Inline image data is no content: skip to its end marker.
            while (fb.fpos + 2 < fb.flen) {
                const uint8_t* p = fb.fi + fb.fpos;
                // The test for position 0 keeps p[-1] from reading before the buffer.
                const bool before = fb.fpos == 0 || p[-1] <= ' ';
                if (before && p[0] == 'E' && p[1] == 'I' && p[2] <= ' ') break;
                ++fb.fpos;
            }
        }
    }
    b.open = depth;
    return b;
}

namespace {

void Finish(DocumentState& doc, int32_t pagenr, bool interpret) {
    if (interpret) InterpretAndPaint(doc, pagenr);
    SetStateToModified(doc);
}

std::string Repeated(std::string_view piece, int32_t times) {
    std::string s;
    for (int32_t i = 0; i < times; ++i) s += piece;
    return s;
}

}  // namespace

// Puts first before and last after the page's content, evening out its q and Q so that last does
// not run inside a level the content left open. For stray 1 and open 2, one q goes ahead of first
// and two Q ahead of last. With both texts empty the content is not scanned and gets no q or Q.
bool AddToPageSourceCode(DocumentState& doc, std::string_view first, std::string_view last) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    const std::span<const uint8_t> old = PageContent(*page);
    std::string front(first);
    std::string back;
    if (!first.empty() || !last.empty()) {
        const SaveRestoreBalance b = SaveRestoreBalanceOf(doc, old);
        front = Repeated("q\r\n", b.stray) + front;
        back = Repeated("\r\nQ", b.open);
    }
    back += last;
    ContentBuilder out;
    out.Reserve(front.size() + old.size() + back.size());
    out.Append(front);
    out.Append(old);
    out.Append(back);
    StoreContent(*page, out.Take());
    if (doc.objectedit.deferinterpretation) {
        // Clearing the flag marks the new content as not yet interpreted; nothing is painted here.
        page->interpreted = false;
        SetStateToModified(doc);
        return true;
    }
    Finish(doc, n, true);
    return true;
}

bool DelPicFromPageSrc(DocumentState& doc, int32_t from, int32_t too) {
    return ReCreateVektorPageSrc(doc, from, too, {}, true);
}

bool DelVektorFromPageSrc(DocumentState& doc, int32_t from, int32_t too, bool donotinterpret) {
    return ReCreateVektorPageSrc(doc, from, too, {}, !donotinterpret);
}

// Replaces the bytes from..too of the current page with inserttext; the two deletions above pass
// an empty text. With interpretit false only the content is stored: interpreting, painting and
// setting the modified state are left to the caller. False means that the page could not be had,
// not that the range was skipped.
bool ReCreateVektorPageSrc(DocumentState& doc, int32_t from, int32_t too, std::string_view inserttext,
                           bool interpretit) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    StoreContent(*page, WithReplacements(PageContent(*page), {{from, too, std::string(inserttext)}}));
    if (interpretit) Finish(doc, n, true);
    return true;
}

}  // namespace halvora
