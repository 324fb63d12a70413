// Text-markup records made by the program.
#include "annotations/markup_records.h"

#include "model/comment_record.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace halvora {

int32_t MarkupKindOfRow(int32_t kindindex) {
    switch (kindindex) {
        case 1: return kAnnotUnderline;
        case 2: return kAnnotStrikeOut;
        // Any other row, negative ones included, falls back to highlight.
        default: return kAnnotHighlight;
    }
}

std::u16string LoginName() {
    // getpwuid_r puts the entry's strings into this buffer, so it has to live until pw_name is
    // converted.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves found null, hence both
    // tests.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return FromUtf8(found->pw_name);
    const char* user = std::getenv("USER");
    return user ? FromUtf8(user) : std::u16string{};
}

void AddMarkupAnnotation(DocumentState& doc, int32_t page, float left, float top, float right, float bottom,
                         int32_t kind, uint32_t colour, const std::u16string& author) {
    const MarkupRect r{left, top, right, bottom};
    AddMarkupAnnotation(doc, page, std::span<const MarkupRect>(&r, 1), kind, colour, author);
}

void AddMarkupAnnotation(DocumentState& doc, int32_t page, std::span<const MarkupRect> rects, int32_t kind,
                         uint32_t colour, const std::u16string& author) {
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count || rects.empty()) return;
    TComment* c = AddNewComment(doc.pages[static_cast<size_t>(page - 1)].comments);
    c->kind = kind;
    c->subtype = std::u16string(SubtypeName(kind).begin(), SubtypeName(kind).end());
    c->flags = 4;  // print
    c->name = kNameNote;
    c->color = colour;
    c->colorpresent = true;
    c->openit = true;
    c->textsetted = true;
    c->caption = author.empty() ? u" " : author;
    c->captionsetted = true;
    bool first = true;
    // Taken by value, so that the corners can be put in order without touching the caller's
    // rectangles. Each quad then runs top left, top right, bottom left, bottom right.
    for (MarkupRect r : rects) {
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        *c->quads.Add() = TTextMark{r.left, r.top, r.right, r.top, r.left, r.bottom, r.right, r.bottom};
        // The rectangle is the quads' bounds.
        if (first) {
            // The first rectangle sets the bounds outright, so whatever the record held before
            // takes no part in the minimum and maximum.
            c->x1 = r.left, c->y1 = r.top, c->x2 = r.right, c->y2 = r.bottom;
            first = false;
        } else {
            c->x1 = std::min(c->x1, r.left), c->y1 = std::min(c->y1, r.top);
            c->x2 = std::max(c->x2, r.right), c->y2 = std::max(c->y2, r.bottom);
        }
    }
}

int32_t DeleteNewHighlights(DocumentState& doc) {
    int32_t removed = 0;
    for (TPageRec& page : doc.pages) {
        // Runs backwards because a deletion shifts the records behind it. The signed index starts
        // at -1 for an empty list, which skips the loop.
        for (int64_t i = static_cast<int64_t>(page.comments.count) - 1; i >= 0; --i) {
            TComment& c = page.comments[static_cast<size_t>(i)];
            const bool markup = c.kind == kAnnotHighlight || c.kind == kAnnotUnderline || c.kind == kAnnotStrikeOut;
            // readed marks the records that came with the file.
            if (!markup || c.readed) continue;
            // The record's contents are released while c still refers to it; after Delete, c must
            // not be used.
            FreeAcom(c);
            page.comments.Delete(static_cast<int32_t>(i));
            page.acomment = 0;
            page.needsrepaint = true;
            ++removed;
        }
    }
    // Only after a real removal, so a call that finds nothing leaves the modified state alone.
    if (removed > 0) SetStateToModified(doc);
    return removed;
}

}  // namespace halvora
