// Clean-up commands over all pages.
#include "document/cleanup.h"

#include "document/object_fingerprint.h"
#include "document/page_cycle.h"
#include "document/reachable_objects.h"
#include "document/temp_document.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "foundation/temp_files.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/writer/content_snapshot.h"
#include "pdf/writer/document_save.h"

#include <array>
#include <cmath>
#include <deque>
#include <optional>

namespace halvora {

bool InterpretForSelection(DocumentState& doc, int32_t p) {
    if (PageToEdit(doc, p, false) == nullptr) return false;
    doc.view.pageed = p;
    doc.interp.globalrrepage = p;
    InterpretPageAgain(doc, p - 1);
    return true;
}

namespace {

template <class Pick>
int32_t SelectOnPage(DocumentState& doc, int32_t p, Pick&& pick) {
    int32_t selected = 0;
    for (ttext& t : doc.texte) {
        t.selected = t.page == p && pick(t);
        selected += t.selected;
    }
    return selected;
}

// What a page's resource dictionary holds, by content: two pages compare equal when their names
// lead to objects holding the same things, whatever numbers the file gave those objects.
std::string ResourcesByContent(DocumentState& doc, ObjectFingerprints& digests, const TPageRec& page) {
    if (!page.hasres) return {};
    ParsedObjectStack ps;
    return digests.OfEntries(ParseDictionaryEntriesAt(ps, doc.fb, page.respos));
}

constexpr std::array<std::string_view, 7> kNameBeforeOperator = {"Do", "gs", "sh", "scn", "SCN", "cs", "CS"};

}  // namespace

int32_t RemoveObjectsOfKind(DocumentState& doc, bool text) {
    int32_t changed = 0;
    for (int32_t p = 1; p <= static_cast<int32_t>(doc.pages.count); ++p) {
        if (!InterpretForSelection(doc, p)) continue;
        const int32_t n = SelectOnPage(doc, p, [text](const ttext& t) {
            return text ? t.objtyp == kObjText : t.objtyp == kObjPicture || t.objtyp == kObjPath;
        });
        if (n > 0 && DelSelectedObjects(doc)) ++changed;
    }
    if (changed > 0) SetStateToModified(doc);
    return changed;
}

bool RemoveShadingActionExecute(DocumentState& doc) {
    const double current = std::nearbyint(doc.view.pageed);
    if (!(current >= 1 && current <= doc.pages.count)) return false;
    const auto p = static_cast<int32_t>(current);
    if (PageToEdit(doc, p) == nullptr || !InterpretForSelection(doc, p)) return false;
    const int32_t n = SelectOnPage(doc, p, [](const ttext& t) { return t.objtyp == kObjPath && t.issh; });
    if (n == 0 || !DelSelectedObjects(doc)) return false;
    SetStateToModified(doc);
    return true;
}

int32_t RemoveInvalidPictures(DocumentState& doc) {
    int32_t removed = 0;
    for (int32_t p = 1; p <= static_cast<int32_t>(doc.pages.count); ++p) {
        if (!InterpretForSelection(doc, p)) continue;
        const int32_t n = SelectOnPage(doc, p, [&doc](const ttext& t) {
            if (t.objtyp != kObjPicture) return false;
            if (t.bildnr < 0 || static_cast<uint32_t>(t.bildnr) >= doc.pictures.bilder.count) return t.bildnr == -2;
            TBild& b = doc.pictures.bilder[static_cast<size_t>(t.bildnr)];
            if (b.isform) return false;
            if (b.di.poi == nullptr) {
                try {
                    LoadOnePicture(doc, b);
                } catch (...) {
                }
            }
            return b.di.poi == nullptr;
        });
        if (n > 0 && DelSelectedObjects(doc)) removed += n;
    }
    if (removed > 0) SetStateToModified(doc);
    return removed;
}

std::vector<bool> DuplicatePages(DocumentState& doc) {
    const size_t count = doc.pages.count;
    std::vector<bool> decoded(count), marked(count, false);
    std::vector<std::string> resources(count);
    ObjectFingerprints digests(doc);
    for (size_t i = 0; i < count; ++i) {
        decoded[i] = LoadPageContent(doc, doc.pages[i]);
        if (decoded[i]) resources[i] = ResourcesByContent(doc, digests, doc.pages[i]);
    }
    const auto content = [&doc](size_t i) {
        const TPageRec& p = doc.pages[i];
        return std::span<const uint8_t>(p.content.data(), std::min(p.content.size(), static_cast<size_t>(std::max(p.contentlen, 0))));
    };
    for (size_t i = 0; i + 1 < count; ++i) {
        if (marked[i] || !decoded[i]) continue;
        for (size_t j = i + 1; j < count; ++j) {
            if (marked[j] || !decoded[j] || resources[i] != resources[j]) continue;
            const auto a = content(i), b = content(j);
            marked[j] = a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
        }
    }
    return marked;
}

int32_t RemoveDuplicatepagesExecute(DocumentState& doc) {
    const std::vector<bool> marks = DuplicatePages(doc);
    int32_t n = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        doc.pages[i].deleted = marks[i];
        n += marks[i];
    }
    DeleteMarkedPagesExecute(doc);
    return n;
}

std::optional<std::vector<bool>> DuplicatePagesByPixels(DocumentState& doc, const PageRenderer& render, double zoom) {
    const auto count = static_cast<int32_t>(doc.pages.count);
    std::vector<bool> marked(static_cast<size_t>(count), false);
    std::optional<RenderedPage> previous;
    Progress& progress = doc.services().progress;
    for (int32_t p = 1; p <= count; ++p) {
        if (progress.cancelled()) {
            progress.step(0);
            return std::nullopt;
        }
        progress.step(p * 100 / count);
        // One page's objects at a time; a page without decoded content renders as blank and
        // must not be taken for a copy of another blank page.
        deinterpretall(doc);
        doc.view.pageed = p;
        std::optional<RenderedPage> page;
        if (LoadPageContent(doc, doc.pages[static_cast<size_t>(p - 1)])) page = render(doc, p, zoom);
        if (page && page->height > 0 && previous && previous->width == page->width &&
            previous->height == page->height && previous->pixels == page->pixels)
            marked[static_cast<size_t>(p - 1)] = true;
        previous = std::move(page);
    }
    progress.step(0);
    deinterpretall(doc);
    return marked;
}

int32_t RemoveDuplicatePagesComparePixels(DocumentState& doc, const PageRenderer& render, double zoom) {
    const std::optional<std::vector<bool>> marks = DuplicatePagesByPixels(doc, render, zoom);
    if (!marks) return -1;
    int32_t n = 0;
    for (size_t i = 0; i < marks->size(); ++i) {
        doc.pages[i].deleted = (*marks)[i];
        n += (*marks)[i];
    }
    if (n > 0) DeleteMarkedPagesExecute(doc);
    return n;
}

void CollectUsedRefNames(DocumentState& doc, std::span<const uint8_t> content, std::set<std::string>& names) {
    LexerRedirect redirect(doc.fb, content.data(), static_cast<int32_t>(content.size()));
    FileBuffer& fb = doc.fb;
    std::deque<std::string> window(7);
    // Only name tokens are resource names ("1 scn" names no pattern).
    const auto use = [&names](const std::string& t) {
        if (!t.empty() && t[0] == '/') names.insert(t);
    };
    while (fb.GetLexPos() < fb.flen) {
        window.pop_front();
        window.push_back(fb.ReadContentOperand());
        const std::string& t = window[6];
        if (t == "ID") {
            // Inline image data up to "EI" followed by white space (or the end).
            int32_t p = fb.GetLexPos();
            while (p + 1 < fb.flen) {
                const uint8_t after = p + 2 < fb.flen ? fb.fi[p + 2] : ' ';
                if (fb.fi[p] == 'E' && fb.fi[p + 1] == 'I' && (after == '\r' || after == '\n' || after == ' ' || after == 0 || after == '\f'))
                    break;
                ++p;
            }
            fb.SetLexPos(p + 2);
            continue;
        }
        if (window[5] == "/CS" || window[5] == "/ColorSpace") use(t);
        if (t == "Tf") use(window[4]);
        for (const std::string_view op : kNameBeforeOperator) {
            if (t == op) use(window[5]);
        }
    }
}

int32_t FileReducefilesize(DocumentState& doc) {
    if (doc.pages.count == 0) return 0;
    const std::string name = doc.opening.afilename;
    // Pass 1: resource entries no page content uses.
    std::set<std::string> used;
    for (TPageRec& page : doc.pages) {
        if (!LoadPageContent(doc, page)) {
            // A page that cannot be read could use any name: keep every entry.
            used.clear();
            break;
        }
        CollectUsedRefNames(doc, std::span<const uint8_t>(page.content.data(), static_cast<size_t>(std::max(page.contentlen, 0))), used);
    }
    doc.saveinputs.refnames = used;
    int32_t removed = 0;
    try {
        TempFile first("temppdf", ".pdf");
        const bool written = SavePDFNEW(doc, first.name()) == 1;
        doc.saveinputs.refnames.clear();
        if (!written || !ReopenOwnCopy(doc, first.name())) {
            doc.opening.afilename = name;
            return 0;
        }
        // Pass 2: objects no reference from the trailer reaches.
        doc.saveinputs.parsed = ReachableObjects(doc);
        TempFile second("temppdf", ".pdf");
        const bool written2 = SavePDFNEW(doc, second.name()) == 1;
        removed = doc.saveinputs.removedobjects;
        doc.saveinputs.parsed.clear();
        if (written2) ReopenOwnCopy(doc, second.name());
    } catch (const std::exception&) {
        doc.saveinputs.refnames.clear();
        doc.saveinputs.parsed.clear();
    }
    doc.opening.afilename = name;
    SetStateToModified(doc);
    return removed;
}

bool RemoveAllEmbeddedFontsAndSave(DocumentState& doc, const std::string& target, int32_t* removed) {
    if (removed) *removed = 0;
    if (doc.pages.count == 0) return false;
    TempFile bare("decrpt", ".pdf");
    if (bare.name().empty()) return false;
    {
        SaveSwitchesKept kept(doc.saveinputs);
        doc.saveinputs.notrealsave = 1;
        doc.saveinputs.removeallembeddedfonts = true;
        if (SavePDFNEW(doc, bare.name()) != 1) return false;
    }
    DocumentState copy(doc.services());
    copy.program = doc.program;
    if (!OpenPDFFile(copy, bare.name()) || copy.pages.count == 0) return false;
    const int32_t n = FileReducefilesize(copy);
    if (SavePDFNEW(copy, target) != 1) return false;
    if (removed) *removed = n;
    return true;
}

}  // namespace halvora
