// Keyword highlights over the interpreted text objects of every page.
#include "render/keyword_highlights.h"

#include "model/comment_record.h"
#include "annotations/markup_records.h"
#include "edit/text/text_unicode.h"
#include "foundation/ligatures.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/content/placed_form_text.h"
#include "pdf/file/page_content.h"
#include "pdf/resources/xobject_directory.h"
#include "render/object_painter.h"
#include "render/page_painter.h"
#include "render/text_marking.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>
#include <memory>
#include <optional>

namespace halvora {

namespace {

// Grows the box of a hit by one character's box (the first character starts it).
void Widen(std::optional<PixelBox>& box, const PixelBox& c) {
    if (!box) {
        box = c;
        return;
    }
    box->left = std::min(box->left, c.left), box->top = std::min(box->top, c.top);
    box->right = std::max(box->right, c.right), box->bottom = std::max(box->bottom, c.bottom);
}

constexpr double kScale = 8;

char16_t Fold(char16_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

// The 1-based positions of the case-insensitive occurrences, one after the other without overlap.
std::vector<int32_t> FindFolded(std::u16string_view text, std::u16string_view folded) {
    std::vector<int32_t> found;
    if (folded.empty() || text.size() < folded.size()) return found;
    for (size_t i = 0; i + folded.size() <= text.size();) {
        size_t k = 0;
        while (k < folded.size() && Fold(text[i + k]) == folded[k]) ++k;
        if (k < folded.size()) {
            ++i;
            continue;
        }
        found.push_back(static_cast<int32_t>(i + 1));
        i += folded.size();
    }
    return found;
}

std::u16string Folded(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = Fold(c);
    return out;
}

// A record's text as readers take it (through the font's ToUnicode map, the text of its CIDs or its
// code table, ligatures as their letters), folded, with the drawn character each letter belongs
// to. Where the codes do not pair with the drawn characters, the drawn text itself.
struct ReaderText {
    std::u16string folded;
    std::vector<uint32_t> cell;  // per letter: its character in the record's character boxes
};

ReaderText ReadRecordText(DocumentState& doc, const ttext& t) {
    ReaderText r;
    const std::u16string& shown = t.textobj->disptext;
    std::vector<size_t> starts;
    const std::u16string text = RecordUnicode(doc, t, starts);
    const bool pairs = !starts.empty() && starts.size() == shown.size();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!pairs) {
            r.folded += Fold(shown[i]);
            r.cell.push_back(static_cast<uint32_t>(i));
            continue;
        }
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        if (starts[i] >= end || end > text.size()) continue;
        for (const char16_t c : ExpandLigatures(std::u16string_view(text).substr(starts[i], end - starts[i]))) {
            r.folded += Fold(c);
            r.cell.push_back(static_cast<uint32_t>(i));
        }
    }
    return r;
}

// Text records of one line that follow each other closely enough to be read as one text (a word
// broken by a change of font or position): their shown texts joined, with a blank where the gap
// between them is as wide as a word space, and for every character of the joined text its record
// and character (none for an inserted blank).
struct JoinedLine {
    std::u16string folded;
    std::vector<std::pair<uint32_t, uint32_t>> at;  // (record's place in the page's list, character); UINT32_MAX for a blank
};

constexpr uint32_t kBlank = UINT32_MAX;

bool Upright(const ttext& t) { return t.alpha == 0; }

// Splits the page's records (in list order) into joined lines; only lines of two or more records
// are kept, since a single record's occurrences are found on their own.
std::vector<JoinedLine> JoinedLines(DocumentState& doc, const std::vector<const ttext*>& records, const TPageBox& box,
                                    int32_t height) {
    std::vector<JoinedLine> lines;
    JoinedLine current;
    size_t members = 0;
    const ttext* previous = nullptr;
    double previousright = 0;
    auto finish = [&] {
        if (members >= 2) lines.push_back(std::move(current));
        current = JoinedLine{};
        members = 0;
    };
    for (uint32_t k = 0; k < records.size(); ++k) {
        const ttext& t = *records[k];
        const ReaderText text = ReadRecordText(doc, t);
        if (text.folded.empty() || !Upright(t) || t.hoch <= 0) {
            finish();
            previous = nullptr;
            continue;
        }
        const std::vector<PixelBox> cells = CharacterBoxes(t, box, kScale, height, doc.screenfont);
        if (cells.size() != t.textobj->disptext.size()) {
            finish();
            previous = nullptr;
            continue;
        }
        bool joins = false, blank = false;
        if (previous) {
            const double size = std::max(previous->hoch, t.hoch);
            const double gap = (cells.front().left - previousright) / kScale;
            joins = std::abs(previous->yp - t.yp) <= 0.2 * size && gap >= -0.5 * size && gap <= 1.5 * size;
            blank = gap > 0.2 * size;
        }
        if (!joins) finish();
        if (blank) {
            current.folded += u' ';
            current.at.emplace_back(kBlank, 0);
        }
        current.folded += text.folded;
        for (const uint32_t cell : text.cell) current.at.emplace_back(k, cell);
        ++members;
        previous = &t;
        previousright = cells.back().right;
    }
    finish();
    return lines;
}


// The occurrences a hyphen at a line's end breaks ("ef-" / "ficiently"), which readers join into
// one word: for each, the characters on the first line (with the hyphen) and on the next. Two
// records that follow each other in the page's list form such a pair when the first ends with
// a letter and a hyphen, the second starts with a letter one line further down.
struct BrokenHit {
    uint32_t first = 0, second = 0;      // the records' places in the page's list
    std::vector<uint32_t> cells1, cells2;  // their characters in the hit
};

std::vector<BrokenHit> HyphenatedHits(DocumentState& doc, const std::vector<const ttext*>& records,
                                      std::u16string_view folded) {
    std::vector<BrokenHit> hits;
    const auto letter = [](char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; };
    for (uint32_t k = 0; k + 1 < records.size(); ++k) {
        const ttext& a = *records[k];
        const ttext& b = *records[k + 1];
        if (!Upright(a) || !Upright(b) || a.hoch <= 0 || b.hoch <= 0) continue;
        const double size = std::max(a.hoch, b.hoch), down = std::abs(b.yp - a.yp);
        if (down < 0.5 * size || down > 2.5 * size) continue;
        const ReaderText ta = ReadRecordText(doc, a);
        if (ta.folded.size() < 2) continue;
        const size_t join = ta.folded.size() - 1;
        if (ta.folded[join] != u'-' || !letter(ta.folded[join - 1])) continue;
        const ReaderText tb = ReadRecordText(doc, b);
        if (tb.folded.empty() || !letter(tb.folded[0])) continue;
        const std::u16string joined = ta.folded.substr(0, join) + tb.folded;
        for (const int32_t at : FindFolded(joined, folded)) {
            const auto first = static_cast<size_t>(at - 1), last = first + folded.size();
            if (first >= join || last <= join) continue;  // inside one line: marked with its record
            BrokenHit hit{k, k + 1, {}, {}};
            for (size_t i = first; i <= join; ++i) hit.cells1.push_back(ta.cell[i]);
            for (size_t i = 0; i < last - join; ++i) hit.cells2.push_back(tb.cell[i]);
            hits.push_back(std::move(hit));
        }
    }
    return hits;
}

}  // namespace

std::vector<int32_t> FindKeyword(const ttext& t, std::u16string_view keyword) {
    if (t.objtyp != kObjText || !t.textobj) return {};
    const std::u16string folded = Folded(keyword);
    for (const std::u16string* text : {&t.textobj->codetext, &t.textobj->disptext, &t.textobj->unitext}) {
        if (std::vector<int32_t> found = FindFolded(*text, folded); !found.empty()) return found;
    }
    return {};
}

int32_t MarkKeywords(DocumentState& doc, const std::vector<KeywordRow>& rows, const std::u16string& author) {
    const bool any = std::any_of(rows.begin(), rows.end(), [](const KeywordRow& r) { return !r.keyword.empty(); });
    if (!any) return 0;
    Progress& progress = doc.services().progress;
    const auto pages = static_cast<int32_t>(doc.pages.count);
    // Every page is interpreted once; its text objects are then found through an index by page,
    // so each keyword costs one pass over the document's objects.
    for (int32_t p = 1; p <= pages; ++p) {
        if (progress.cancelled()) return 0;
        TPageRec& rec = doc.pages[static_cast<size_t>(p - 1)];
        if (rec.interpreted || !LoadPageContent(doc, rec)) continue;
        InterPretPage(doc, rec.content, rec.contentlen, p, false, false, nullptr, doc.texte, doc.Ltexte, false, false, 0, 0);
        doc.pages[static_cast<size_t>(p - 1)].interpreted = true;
    }
    // The text of the forms a page places follows the page's own.
    std::vector<std::vector<const ttext*>> byPage(static_cast<size_t>(pages) + 1);
    std::vector<std::vector<const ttext*>> placements(static_cast<size_t>(pages) + 1);
    for (uint32_t k = 0; k < doc.texte.count; ++k) {
        const ttext& t = doc.texte[k];
        if (t.page < 1 || t.page > pages) continue;
        if (t.objtyp == kObjText && t.textobj) byPage[static_cast<size_t>(t.page)].push_back(&t);
        else if (t.objtyp == kObjPicture && t.bildnr >= 0) placements[static_cast<size_t>(t.page)].push_back(&t);
    }
    PlacedFormText forms(doc);
    for (int32_t p = 1; p <= pages; ++p) {
        if (progress.cancelled()) return 0;
        for (const ttext* placed : placements[static_cast<size_t>(p)]) forms.Collect(*placed, p, byPage[static_cast<size_t>(p)]);
    }
    int32_t made = 0;
    for (const KeywordRow& row : rows) {
        if (row.keyword.empty()) continue;
        const int32_t kind = MarkupKindOfRow(row.kindindex);
        for (int32_t p = 1; p <= pages && !progress.cancelled(); ++p) {
            const TPageRec& page = doc.pages[static_cast<size_t>(p - 1)];
            const TPageBox box = PageBoxOf(page);
            // Boxes in eighths of a point from the box's left edge and from the top that record
            // geometry is measured from (the boxes are rounded to whole units).
            const float top = CommentPageTop(page.croppresent, std::max(page.cropbox.y1, page.cropbox.y2),
                                             std::max(page.mediabox.y1, page.mediabox.y2));
            const auto height = static_cast<int32_t>(std::lround((top - box.y1) * kScale));
            for (const ttext* record : byPage[static_cast<size_t>(p)]) {
                const ttext& t = *record;
                if (t.objtyp != kObjText || !t.textobj) continue;
                // What readers read first; the codes and the other texts when that holds no
                // occurrence, each letter then on its own character.
                ReaderText text = ReadRecordText(doc, t);
                std::vector<int32_t> found = FindFolded(text.folded, Folded(row.keyword));
                if (found.empty()) {
                    found = FindKeyword(t, row.keyword);
                    text.cell.clear();
                    for (uint32_t i = 0; i < t.textobj->disptext.size(); ++i) text.cell.push_back(i);
                }
                if (found.empty()) continue;
                const std::vector<PixelBox> cells = CharacterBoxes(t, box, kScale, height, doc.screenfont);
                for (const int32_t at : found) {
                    const auto first = static_cast<size_t>(at - 1);
                    const size_t last = std::min(text.cell.size(), first + row.keyword.size());
                    std::optional<PixelBox> hit;
                    for (size_t i = first; i < last; ++i) {
                        if (text.cell[i] >= cells.size()) continue;
                        const PixelBox& c = cells[text.cell[i]];
                        Widen(hit, c);
                    }
                    if (!hit) continue;
                    const PixelBox& r = *hit;
                    const float x0 = box.x1 / 72;
                    const double inch = 72 * kScale;
                    AddMarkupAnnotation(doc, p, static_cast<float>(r.left / inch) + x0, static_cast<float>(r.top / inch),
                                        static_cast<float>(r.right / inch) + x0, static_cast<float>(r.bottom / inch),
                                        kind, row.colour, author);
                    ++made;
                }
            }
            // Occurrences that run over from one record into the next on the same line, as a
            // reader sees them; those inside one record were marked above.
            const std::u16string folded = Folded(row.keyword);
            for (const JoinedLine& line : JoinedLines(doc, byPage[static_cast<size_t>(p)], box, height)) {
                for (const int32_t at : FindFolded(line.folded, folded)) {
                    const auto first = static_cast<size_t>(at - 1), last = first + folded.size();
                    std::map<uint32_t, std::vector<uint32_t>> parts;  // record: its characters in the hit
                    for (size_t i = first; i < last; ++i) {
                        if (line.at[i].first != kBlank) parts[line.at[i].first].push_back(line.at[i].second);
                    }
                    if (parts.size() < 2) continue;
                    std::optional<PixelBox> r;
                    for (const auto& [k, characters] : parts) {
                        const std::vector<PixelBox> cells =
                            CharacterBoxes(*byPage[static_cast<size_t>(p)][k], box, kScale, height, doc.screenfont);
                        for (const uint32_t i : characters) {
                            if (i >= cells.size()) continue;
                            const PixelBox& c = cells[i];
                            Widen(r, c);
                        }
                    }
                    if (!r) continue;
                    const float x0 = box.x1 / 72;
                    const double inch = 72 * kScale;
                    AddMarkupAnnotation(doc, p, static_cast<float>(r->left / inch) + x0, static_cast<float>(r->top / inch),
                                        static_cast<float>(r->right / inch) + x0, static_cast<float>(r->bottom / inch),
                                        kind, row.colour, author);
                    ++made;
                }
            }
            // Words broken by a hyphen at a line's end: one markup with a quad on each line.
            for (const BrokenHit& hit : HyphenatedHits(doc, byPage[static_cast<size_t>(p)], folded)) {
                std::vector<MarkupRect> rects;
                for (const auto& [k, characters] : {std::pair{hit.first, &hit.cells1}, std::pair{hit.second, &hit.cells2}}) {
                    const std::vector<PixelBox> cells =
                        CharacterBoxes(*byPage[static_cast<size_t>(p)][k], box, kScale, height, doc.screenfont);
                    std::optional<PixelBox> r;
                    for (const uint32_t i : *characters) {
                        if (i >= cells.size()) continue;
                        const PixelBox& c = cells[i];
                        Widen(r, c);
                    }
                    const float x0 = box.x1 / 72;
                    const double inch = 72 * kScale;
                    if (r) {
                        rects.push_back({static_cast<float>(r->left / inch) + x0, static_cast<float>(r->top / inch),
                                         static_cast<float>(r->right / inch) + x0, static_cast<float>(r->bottom / inch)});
                    }
                }
                if (rects.size() != 2) continue;
                AddMarkupAnnotation(doc, p, rects, kind, row.colour, author);
                ++made;
            }
        }
    }
    if (made > 0) SetStateToModified(doc);
    return made;
}

}  // namespace halvora
