// The page object record: what the content interpreter makes of a content stream. One record per
// drawable thing (text piece, picture, painted path) or structural marker (q, Q, BT, ET), with its
// geometry already in page space and the byte range of its operators in the content buffer, so
// that rendering, export and editing never read the content again.
#pragma once

#include "foundation/copy_on_write.h"
#include "foundation/dyna_array.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvora {

// The picture record of the picture subsystem; an inline image's decoded picture is owned by its
// page object.
struct dib;

// a b c d e f of a PDF matrix: (x, y) maps to (a x + c y + e, b x + d y + f).
using TMatrixx = std::array<float, 6>;
using PMatrixx = TMatrixx*;
inline constexpr TMatrixx kIdentityMatrix{1, 0, 0, 1, 0, 0};

// A quadrilateral in screen pixels (the four corners).
struct TTextMarkInt {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

// x1 y1 x2 y2.
using TBox = std::array<float, 4>;

// A rectangle in screen pixels.
struct TRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Dash lengths of a line style; null for a solid line. The lengths are never changed once made,
// so the line styles made while one array is in force share it. One pointer wide, as every line
// style carries one.
class TDashArray {
public:
    TDashArray() = default;
    TDashArray(std::nullptr_t) {}
    explicit TDashArray(std::vector<float> lengths) : block_(new Block{{1}, std::move(lengths)}) {}
    TDashArray(const TDashArray& other) noexcept : block_(other.block_) {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    TDashArray(TDashArray&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    TDashArray& operator=(TDashArray other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~TDashArray() {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    }
    explicit operator bool() const { return block_ != nullptr; }
    const std::vector<float>& operator*() const { return block_->lengths; }
    const std::vector<float>* operator->() const { return &block_->lengths; }

private:
    struct Block {
        std::atomic<uint32_t> refs;
        std::vector<float> lengths;
    };
    Block* block_ = nullptr;
};

// The operator text of a record: a text show with its operands, a picture's name, a path's
// painting operators. Never changed in place once made, so records may share one text (a page's
// paths are painted by a handful of operators); one pointer wide, and no block when empty.
class TCommandText {
public:
    TCommandText() = default;
    TCommandText(std::u16string text) {
        if (!text.empty()) block_ = new Block{{1}, std::move(text)};
    }
    TCommandText(const char16_t* text) : TCommandText(std::u16string(text)) {}
    TCommandText(const TCommandText& other) noexcept : block_(other.block_) {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    TCommandText(TCommandText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    TCommandText& operator=(TCommandText other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~TCommandText() {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    }
    const std::u16string& str() const { return block_ ? block_->text : Empty(); }
    operator const std::u16string&() const { return str(); }
    operator std::u16string_view() const { return str(); }
    bool empty() const { return block_ == nullptr; }
    size_t size() const { return str().size(); }
    char16_t back() const { return str().back(); }
    std::u16string::const_iterator begin() const { return str().begin(); }
    std::u16string::const_iterator end() const { return str().end(); }
    friend bool operator==(const TCommandText& a, std::u16string_view b) { return std::u16string_view(a.str()) == b; }
    friend bool operator==(const TCommandText& a, const std::u16string& b) { return a.str() == b; }
    friend bool operator==(const TCommandText& a, const char16_t* b) { return std::u16string_view(a.str()) == b; }

private:
    struct Block {
        std::atomic<uint32_t> refs;
        std::u16string text;
    };
    static const std::u16string& Empty() {
        static const std::u16string empty;
        return empty;
    }
    Block* block_ = nullptr;
};

// Object kinds (objtyp).
inline constexpr uint8_t kObjText = 0;
inline constexpr uint8_t kObjPicture = 1;
inline constexpr uint8_t kObjPath = 2;
inline constexpr uint8_t kObjBeginText = 3;
inline constexpr uint8_t kObjEndText = 4;

// The line style a path segment was added in. Never changed once made, so the segments added
// while the style stays the same share one; a drawing's segments mostly share a handful.
struct TLineStyle {
    float linewidth = 0;  // as set, before the CTM
    float pagewidth = 0;  // line width on the page
    uint8_t cap = 0;
    uint8_t join = 0;
    uint8_t dashphase = 0;  // low eight bits of the phase
    TDashArray dash;        // the dash lengths in force

    // The same bits: a style that only compares equal (a zero of the other sign) writes otherwise.
    bool SameAs(const TLineStyle& other) const {
        const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
        if (bits(linewidth) != bits(other.linewidth) || bits(pagewidth) != bits(other.pagewidth)) return false;
        if (cap != other.cap || join != other.join || dashphase != other.dashphase) return false;
        if (!dash || !other.dash) return !dash && !other.dash;
        const std::vector<float>& a = *dash;
        const std::vector<float>& b = *other.dash;
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&bits](float x, float y) { return bits(x) == bits(y); });
    }
};

// A segment's line style: one pointer wide; a segment without one reads the zero style of a new
// segment.
using TLineStyleRef = CopyOnWrite<TLineStyle>;

// One segment of a path on the page: it starts where the segment before it ends (SegmentStart)
// and runs through its control points to its end; a line is a cubic segment whose control points
// equal its ends. The interpreter begins every path with a move.
struct TPathPoint {
    float c1x = 0, c1y = 0;
    float c2x = 0, c2y = 0;
    float endx = 0, endy = 0;
    uint8_t curve = 0;   // 1 for c, v, y
    uint8_t closes = 0;  // the segment closes its subpath
    uint8_t draws = 0;   // 0 for a move
    TLineStyleRef style;  // the line style in force
};

struct TPathXY {
    float x = 0, y = 0;
};

// Where segment i of the path starts: the end of the segment before it. A first segment (a move)
// starts at its own end.
inline TPathXY SegmentStart(std::span<const TPathPoint> path, size_t i) {
    const TPathPoint& before = path[i > 0 ? i - 1 : 0];
    return {before.endx, before.endy};
}

// The points of a painted path: a vector's interface in one pointer, over one block that holds
// the count and the points and is made exactly as long as the path when the path is handed over
// whole. A drawing holds tens of thousands of short paths, and a record without points holds no
// block at all.
class TPathPoints {
public:
    using value_type = TPathPoint;
    using size_type = size_t;
    using iterator = TPathPoint*;
    using const_iterator = const TPathPoint*;

    TPathPoints() = default;
    TPathPoints(std::span<const TPathPoint> points) { Assign(points); }
    TPathPoints(std::initializer_list<TPathPoint> points) { Assign({points.begin(), points.size()}); }
    TPathPoints(const TPathPoints& other) { Assign(other); }
    TPathPoints(TPathPoints&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    TPathPoints& operator=(TPathPoints other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~TPathPoints() { Free(); }

    size_t size() const { return block_ ? block_->size : 0; }
    size_t capacity() const { return block_ ? block_->capacity : 0; }
    bool empty() const { return size() == 0; }
    TPathPoint* data() { return block_ ? Points(block_) : nullptr; }
    const TPathPoint* data() const { return block_ ? Points(block_) : nullptr; }
    TPathPoint* begin() { return data(); }
    TPathPoint* end() { return data() + size(); }
    const TPathPoint* begin() const { return data(); }
    const TPathPoint* end() const { return data() + size(); }
    TPathPoint& operator[](size_t i) { return data()[i]; }
    const TPathPoint& operator[](size_t i) const { return data()[i]; }
    TPathPoint& front() { return data()[0]; }
    const TPathPoint& front() const { return data()[0]; }
    TPathPoint& back() { return data()[size() - 1]; }
    const TPathPoint& back() const { return data()[size() - 1]; }

    void push_back(const TPathPoint& point) {
        if (size() == capacity()) Regrow(std::max<size_t>(4, 2 * size()));
        new (Points(block_) + block_->size) TPathPoint(point);
        ++block_->size;
    }
    void clear() { Free(); }

private:
    struct alignas(TPathPoint) Block {
        uint32_t size;
        uint32_t capacity;
    };
    static TPathPoint* Points(Block* block) { return reinterpret_cast<TPathPoint*>(block + 1); }
    static const TPathPoint* Points(const Block* block) { return reinterpret_cast<const TPathPoint*>(block + 1); }
    static Block* Allocate(size_t capacity) {
        void* raw = ::operator new(sizeof(Block) + capacity * sizeof(TPathPoint));
        return new (raw) Block{0, static_cast<uint32_t>(capacity)};
    }
    void Assign(std::span<const TPathPoint> points) {
        if (points.empty()) return;
        Block* block = Allocate(points.size());
        std::uninitialized_copy(points.begin(), points.end(), Points(block));
        block->size = static_cast<uint32_t>(points.size());
        block_ = block;
    }
    void Regrow(size_t capacity) {
        Block* block = Allocate(capacity);
        if (block_) {
            std::uninitialized_move(begin(), end(), Points(block));
            block->size = block_->size;
        }
        Free();
        block_ = block;
    }
    void Free() noexcept {
        if (!block_) return;
        std::destroy_n(Points(block_), block_->size);
        ::operator delete(block_);
        block_ = nullptr;
    }
    Block* block_ = nullptr;
};

inline const std::vector<float>& DashLengths(const TLineStyle& style) {
    static const std::vector<float> solid;
    return style.dash ? *style.dash : solid;
}
inline const std::vector<float>& DashLengths(const TPathPoint& p) { return DashLengths(*p.style); }

// The text sub-record of a text object.
struct ttextobj {
    std::u16string disptext;  // display text (Unicode)
    std::u16string codetext;  // one element per character code
    std::u16string unitext;   // the codes through the font's code table
    float textlinewidth = 0;
    float leading = 0;
    float textrise = 0;
    float xoffset = 0;
    float fontvalue = 0;
    float wordspacing = 0;
    float hscaling = 0;
    float charspacing = 0;
    float fsizeTf = 0;     // the size Tf set, its magnitude (see the record's fsizeisnegativ)
    float wid = 0;         // the show's advance in text space
    int32_t codepage = 0;  // the code page of the font it was shown in
    uint8_t rendermode = 0;
    TMatrixx matrix2{};  // the text matrix times the CTM
    TMatrixx matrix1{};  // the CTM
    std::vector<float> gwids;
    std::vector<float> adds;
    std::vector<float> wids;
};

// Where several graphics states are in force together (each gs changes only the entries its
// dictionary names), the 1-based numbers of the states whose fill alpha, stroke alpha, blend mode
// and soft mask apply (0: the default), and the CTM that placed the soft mask.
struct TTransparency {
    int32_t alphastate = 0;
    int32_t salphastate = 0;
    int32_t blendstate = 0;
    int32_t maskstate = 0;
    TMatrixx maskmatrix = kIdentityMatrix;

    bool operator==(const TTransparency&) const = default;
};

// Members that few records set, kept out of the record so that the many path records of a drawing
// stay small: made on the first write of a value (Rare), read through RareOf.
struct ttextrare {
    TTextMarkInt selectedhhrect;
    TRect screenrre;
    std::shared_ptr<dib> bilddi;  // inline image only
    // Text only: the /ActualText of the marked-content span that holds the show; text extraction
    // takes it instead of the shown characters (empty for the span's later shows).
    std::optional<std::u16string> actualtext;
    // Set only where the transparency in force is not that of the record's own graphics state.
    std::optional<TTransparency> transparency;
    int32_t linenr = 0;  // path only: the point picked for editing
};

// How the content set a fill or stroke colour, beside the colour (red in the low byte) it was
// shown as: the DeviceCMYK components (each 0..1) of k, K or sc/scn in /DeviceCMYK, or a colour
// space of the page's own resources and the sc/scn operands given in it. Content written anew
// sets a mark's colour this way again while the colour is still the one shown, so a page keeps
// its print colours, separations and calibrated colours.
struct TSourceSide {
    std::optional<std::array<float, 4>> cmyk;  // DeviceCMYK; else the named space below
    std::string space;                         // the resource name, with its slash
    std::string operands;                      // as read, blank-separated; empty after cs alone
    int32_t spacepos = 0;  // where the space's value lies in the file: a namesake elsewhere is another space
    uint32_t shown = 0;
};
// Shared by the records painted in one state and never changed once made.
struct TSourceColours {
    std::optional<TSourceSide> fill, stroke;
};
using TSourceColoursPtr = std::shared_ptr<const TSourceColours>;

// The graphics-state values a record was made in that stay the same from one record to the next
// while the content paints in one state: the patterns in force, the side colours, the matrix of the
// graphics state's soft mask and the graphics state's number and resource name. Records made in
// equal states share one block, so that a drawing's many records do not each carry them.
struct TRecordState {
    TSourceColoursPtr sourcecolours;  // null unless a side was set in DeviceCMYK or a named space
    std::u16string gstatename;        // the /ExtGState resource name in force, with its slash
    TMatrixx gscm{};
    uint32_t pat0col = 0;
    uint32_t pat1col = 0;
    int32_t pat0comp = 0;
    int32_t pat1comp = 0;
    int32_t pat0 = 0;
    int32_t pat1 = 0;
    int32_t gstatenr = 0;

    bool operator==(const TRecordState&) const = default;
};

// A record's state block: one pointer wide, never changed once shared (Edit copies a shared block
// first); a record without one reads the all-zero state of a new record.
using TRecordStateRef = CopyOnWrite<TRecordState>;

// One page object. A new record is all zero. The record owns its strings, text sub-record, side
// record (with the inline picture), width lists and path points.
// The members are ordered by size so that the record carries no padding, and the small ones are
// bit-fields of one word: a drawing can hold hundreds of thousands of records.
struct ttext {
    std::unique_ptr<ttextobj> textobj;  // kind 0 only
    std::unique_ptr<ttextrare> rare;    // see ttextrare
    TRecordStateRef gstate;             // see TRecordState
    TCommandText textcommand;  // see TCommandText
    TPathPoints path;
    TMatrixx matrix0{};
    float fsize = 0;
    float xp = 0;
    float yp = 0;
    float hoch = 0;
    int32_t fontnr = 0;
    int32_t streampos = 0;
    int32_t streamend = 0;
    int32_t streamend2 = 0;
    int32_t page = 0;     // 1-based
    int32_t bildnr = 0;   // picture index; -1 inline image; -2 unknown name
    float alpha = 0;
    float xw = 0;
    float yh = 0;  // a BT marker: the CTM's vertical scale
    uint32_t col1 = 0;  // stroking colour, red in the low byte
    uint32_t col2 = 0;  // fill colour
    uint8_t objtyp : 3 = 0;
    uint8_t fill : 2 = 0;     // 0 none, 1 nonzero winding, 2 even-odd
    uint8_t setclip : 2 = 0;  // 0 none, 1 W, 2 W*
    uint8_t smode : 3 = 0;    // how the show gave its strings (1 to 4, see string_rewriting.h)
    bool fsizeisnegativ : 1 = false;
    bool selected : 1 = false;
    bool deletethis : 1 = false;
    bool highlighted : 1 = false;
    bool issh : 1 = false;
    bool inverted : 1 = false;
    bool candeleteasvector : 1 = false;
    bool restoreclippath : 1 = false;  // a Q marker
    bool saveclippath : 1 = false;     // a q marker
    bool stroke : 1 = false;
    bool imask : 1 = false;
};

// The rare members of a record, made on first use.
inline ttextrare& Rare(ttext& t) {
    if (!t.rare) t.rare = std::make_unique<ttextrare>();
    return *t.rare;
}

// The rare members of a record; all default when it has none.
inline const ttextrare& RareOf(const ttext& t) {
    static const ttextrare none;
    return t.rare ? *t.rare : none;
}

// The size Tf set for a text record, its magnitude; 0 for a record without a text sub-record.
inline float TfSize(const ttext& t) { return t.textobj ? t.textobj->fsizeTf : 0; }

// The state values of a record for a change; records sharing its block keep theirs.
inline TRecordState& EditState(ttext& t) { return t.gstate.Edit(); }

// A q or Q marker: neither is a selectable object.
inline bool IsStateMarker(const ttext& t) { return t.objtyp == kObjPath && (t.saveclippath || t.restoreclippath); }

// A copy that owns copies of everything the record owns (the object clipboard). The inline picture
// is shared between the copies: pictures are never changed in place.
ttext CopyPageObject(const ttext& source);

// Releases every record with what it owns and empties the list; the list keeps its cursor binding.
void ClearTextList(TDynaArray<ttext>& texte);

}  // namespace halvora
