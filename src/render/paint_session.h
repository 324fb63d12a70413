// The state one page painting shares between its painters: the document, the window it paints
// for, where page points land, and the lists in progress, so that forms, soft-mask groups,
// pattern cells and Type3 glyphs that place themselves (also through each other) stop.
#pragma once

#include "model/spell_check.h"
#include "model/page_object.h"
#include "render/render_context.h"
#include "render/view_host.h"

#include <QImage>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace halvora {

class DocumentState;

// Nested lists deeper than this are not painted.
inline constexpr int32_t kMaxPaintDepth = 12;

// What a list in progress is: the pointer identifies the record.
enum class ActiveKind { Form, Group, Pattern, Glyph };

struct PaintSession {
    PaintSession(DocumentState& d, ViewHost& h, const RenderContext& r) : doc(d), host(h), rc(r) {}

    DocumentState& doc;
    ViewHost& host;
    RenderContext rc;
    int32_t thepage = 0;  // 1-based page being painted: nested content is read for it
    // Where the pattern space of the content being painted lies (the default space of the form,
    // group or appearance that names the pattern) in the space its records are placed in.
    TMatrixx patternbase = kIdentityMatrix;
    int32_t depth = 0;
    std::set<std::pair<ActiveKind, const void*>> active;
    // Pictures converted for drawing, by picture record, kept from their second placement on.
    std::unordered_map<const void*, QImage> pictures;
    // The picture records placed once so far in this painting.
    std::unordered_set<const void*> placedonce;
    // The picture being drawn when it is not kept, whole and averaged down.
    QImage unkept, unkeptshrunk;
    // The same averaged down to the size they are drawn at, by picture record and size.
    std::map<std::tuple<const void*, int, int>, QImage> shrunk;
    // The correct words for the spelling marks, made on their first use in this painting.
    std::optional<SpellIndex> spellindex;
    // While a knockout group's own objects are painted onto `target`: the target as it was when
    // the group began, which each of them is composed over instead of over the others.
    struct Knockout {
        const QImage* target = nullptr;
        QImage backdrop;
    };
    std::optional<Knockout> knockout;
    // The shading record each name paints on the page (its index in the document's list), found
    // in one pass over the records on the first shading painted; remade when the list changes.
    struct ShadingIndex {
        const void* list = nullptr;
        size_t count = 0;
        int32_t page = 0;  // 0-based
        std::unordered_map<std::u16string, uint32_t> named;
    };
    std::optional<ShadingIndex> shadings;
    // The first picture record painted for each form object (number, generation): a form named
    // again through another resource dictionary has a record of its own, and must still count
    // as the same form against forms that draw themselves.
    std::map<std::pair<int32_t, int32_t>, const void*> formobjects;
    // Whether a form (its dictionary's position, and the inherited resources' for a form without
    // its own) or a form it places uses a blend mode, by the resources in the file.
    std::map<std::pair<int32_t, int32_t>, bool> formblends;
    // The merged resource names of each Type 3 font (by font number) whose glyphs were drawn.
    std::unordered_map<int32_t, std::unordered_map<std::string, std::string>> type3names;
    // A clip a form's content left waiting for its painting operator (1 for W, 2 for W*): the next
    // path painted after the form clips too, as other readers draw it. 0 for none.
    uint8_t carriedclip = 0;
};

// Sets the pattern space base for the lifetime of the scope.
class PatternBaseScope {
public:
    PatternBaseScope(PaintSession& s, const TMatrixx& base) : s_(s), saved_(s.patternbase) { s.patternbase = base; }
    ~PatternBaseScope() { s_.patternbase = saved_; }
    PatternBaseScope(const PatternBaseScope&) = delete;
    PatternBaseScope& operator=(const PatternBaseScope&) = delete;

private:
    PaintSession& s_;
    TMatrixx saved_;
};

// a then b: the matrix that maps as a does and then as b does.
inline TMatrixx ConcatMatrices(const TMatrixx& a, const TMatrixx& b) {
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
            a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}

// Marks a record as being painted for its lifetime; entered() is false when it already is, or
// the nesting is as deep as allowed, and then it must not be painted again.
class ActiveScope {
public:
    ActiveScope(PaintSession& s, ActiveKind kind, const void* what) : s_(s), key_(kind, what) {
        if (s.depth >= kMaxPaintDepth || !s.active.insert(key_).second) return;
        entered_ = true;
        ++s.depth;
    }
    ~ActiveScope() {
        if (!entered_) return;
        s_.active.erase(key_);
        --s_.depth;
    }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;
    bool entered() const { return entered_; }

private:
    PaintSession& s_;
    std::pair<ActiveKind, const void*> key_;
    bool entered_ = false;
};

}  // namespace halvora
