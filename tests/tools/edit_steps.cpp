/*
 * Runs a script of editing steps, one a line, on a PDF held in one DocumentState and builds a JSON
 * report of them. Run opens the document, prepares the page and reads a verb from each line; it
 * handles page changes and deferring itself, offers other verbs to the text steps, then to
 * RunStep, which hands on what it does not know to the object steps. An empty string means that a
 * step ran, and other text ends the run with that reason. Saving comes last, so a failed step
 * leaves the output unwritten.
 */
#include "edit_steps.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/matrix_transformation.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "edit/undo_states.h"
#include "object_steps.h"
#include "pdf/content/interpreter_selection.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"
#include "sha256_hex.h"
#include "text_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

namespace editsteps {

namespace {

using namespace halvora;
using halvora::testing::Sha256Hex;

// Appends count numbers to values and leaves the rest of the line in words for the caller. Numbers
// read before a bad word stay in values, so a caller has to give up on false.
bool ReadFloats(std::istringstream& words, std::vector<float>& values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        std::string w;
        if (!(words >> w)) return false;
        try {
            size_t used = 0;
            values.push_back(std::stof(w, &used));
            // The whole word has to be a number: for "12pt" stof stops after 2 of 4 characters,
            // and the step is refused.
            if (used != w.size()) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

// Runs one step; an empty result means it ran.
std::string RunStep(DocumentState& doc, int32_t page, const std::string& verb, std::istringstream& words,
                    std::vector<std::string>& unredacted) {
    std::vector<float> v;
    std::string extra;
    // Sets the page to edit, but fills globalrrepage only while it is 0, so a page already
    // recorded there is kept.
    const auto selectionPage = [&] {
        doc.view.pageed = page;
        if (doc.interp.globalrrepage == 0) doc.interp.globalrrepage = page;
    };
    const auto edited = [](bool ok) { return ok ? std::string() : std::string("the page could not be edited"); };
    if (verb == "select") {
        std::string kind;
        words >> kind;
        if (kind == "all") doc.objectedit.filter = SelectFilter::All;
        else if (kind == "text") doc.objectedit.filter = SelectFilter::Text;
        else if (kind == "paths") doc.objectedit.filter = SelectFilter::Graphics;
        else if (kind == "pictures") doc.objectedit.filter = SelectFilter::Pictures;
        else return "select needs all, text, paths or pictures";
        EditSelectall1Click(doc);
        return {};
    }
    if (verb == "select-rect") {
        if (!ReadFloats(words, v, 4)) return "select-rect needs four numbers";
        words >> extra;
        if (!extra.empty() && extra != "surround") return "select-rect takes only \"surround\" after its numbers";
        // The step counts from the corner of the page box, so the box's origin is added first:
        // with apagefx 10, an X1 of 5 becomes 15. RenderBorders then turns the corners into the
        // view rectangle that the selection takes.
        const ViewGeometry view = PageViewOf(doc, page);
        const TRect r = RenderBorders(view, view.apagefx + v[0], view.apagefy + v[1], view.apagefx + v[2],
                                      view.apagefy + v[3]);
        SelectInViewRect(doc, r, extra == "surround");
        return {};
    }
    if (verb == "move") {
        if (!ReadFloats(words, v, 2)) return "move needs DX DY";
        selectionPage();
        return edited(MoveSelectionByPoints(doc, v[0], v[1]));
    }
    if (verb == "rotate") {
        if (!ReadFloats(words, v, 1)) return "rotate needs DEG";
        selectionPage();
        return edited(RotateSelection(doc, v[0]));
    }
    if (verb == "scale") {
        // Written as a negated comparison so that "nan", which stof accepts, is refused along with
        // 0 and negative values.
        if (!ReadFloats(words, v, 1) || !(v[0] > 0)) return "scale needs a percentage above 0";
        selectionPage();
        return edited(ScaleSelection(doc, 0, v[0]));
    }
    if (verb == "skew") {
        if (!ReadFloats(words, v, 2)) return "skew needs XDEG YDEG";
        selectionPage();
        return edited(SkewSelection(doc, v[0], v[1]));
    }
    if (verb == "mirror") {
        selectionPage();
        return edited(MirrorSelection(doc));
    }
    if (verb == "flip") {
        selectionPage();
        return edited(FlipSelection(doc));
    }
    if (verb == "align") {
        // The mode has to be whole: 2.5 becomes 2 in the cast, differs from itself and is refused.
        if (!ReadFloats(words, v, 1) || v[0] < 0 || v[0] > 10 || v[0] != static_cast<float>(static_cast<int>(v[0])))
            return "align needs a mode from 0 to 10";
        selectionPage();
        return edited(AlignSelectedObjects(doc, static_cast<int32_t>(v[0])));
    }
    if (verb == "delete") {
        selectionPage();
        return edited(DelSelectedObjects(doc));
    }
    if (verb == "copy") {
        selectionPage();
        CopyObjectClick(doc);
        return {};
    }
    if (verb == "paste") {
        words >> extra;
        if (!extra.empty() && extra != "back") return "paste takes only \"back\"";
        // Pasting sets only the page to edit and leaves globalrrepage as it is, unlike the steps
        // that work on a selection.
        doc.view.pageed = page;
        if (doc.copytexte.count == 0) return "the clipboard is empty";
        return edited(PasteObjects(doc, extra == "back"));
    }
    if (verb == "top" || verb == "bottom") {
        selectionPage();
        if (CountSelected(doc, SelectionPage(doc)) == 0) return "nothing is selected";
        return edited(verb == "top" ? BringSelectedToTopExecute(doc) : BringSelectedToBackExecute(doc));
    }
    if (verb == "undo") {
        if (!UndoPossible(doc)) return "nothing to undo";
        RckgngigmachenbiszumgespeichertenZustand1Click(doc);
        return {};
    }
    // No value means that the object steps do not know the verb either. Areas that a redaction
    // could not clear are added to unredacted, which Run turns into a partial result.
    if (const auto object = RunObjectStep(doc, page, verb, words, unredacted)) return *object;
    return "unknown step \"" + verb + "\"";
}

std::string Number(float v) {
    // JSON has no infinity or NaN, so null stands in for them.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // to_chars writes the shortest text that reads back as the same float, whatever the locale,
    // and 32 characters are enough for it.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Where each drawable record of the page is: the first point of a path, the start of a text run,
// the origin of a picture.
std::string PositionsJson(DocumentState& doc, int32_t page) {
    std::string s = "[";
    for (const ttext& t : doc.texte) {
        if (t.page != page || !IsSelectableObject(t)) continue;
        float x = t.matrix0[4];
        float y = t.matrix0[5];
        if (t.objtyp == kObjPath) {
            // A path without points has no position and is left out, so the list can be shorter
            // than the page's records.
            if (t.path.empty()) continue;
            const TPathPoint& p = t.path.front();
            x = p.endx;
            y = p.endy;
        } else if (t.objtyp == kObjText) {
            const TMatrixx& m = t.textobj->matrix2;
            // The point (xoffset, 0) taken through the run's matrix: with xoffset 10 and the
            // matrix 2 0 0 2 100 50 it lies at (120, 50).
            x = t.textobj->xoffset * m[0] + m[4];
            y = t.textobj->xoffset * m[1] + m[5];
        }
        if (s.size() > 1) s += ", ";
        s += "[" + Number(x) + ", " + Number(y) + "]";
    }
    return s + "]";
}

}  // namespace

RunResult Run(const std::string& in, const std::string& out, std::deque<std::string> passwords, int32_t page,
              const std::string& steps, bool positions) {
    // Declared before doc, so that the services outlive the document that uses them.
    HeadlessServices hs;
    hs.prompter = PresetPrompter(std::move(passwords));
    DocumentState doc(hs.services());
    RunResult r;
    std::string json = "{\"result\": ";
    std::string list;
    std::vector<std::string> unredacted;
    // Every way out passes here, so the JSON is closed also after a failure and lists the steps
    // that ran before it. The result is 2 only for a run that succeeded with areas left
    // unredacted; a failure gives 1 even then.
    const auto finish = [&](bool ok, std::string reason) {
        r.ok = ok;
        r.partial = ok && !unredacted.empty();
        if (r.partial) {
            reason = "not redacted:";
            for (const std::string& u : unredacted) reason += " " + u + ";";
        }
        r.reason = std::move(reason);
        r.json = json + (!ok ? "1" : r.partial ? "2" : "0") + ", \"steps\": [" + list + "]}\n";
        return r;
    };
    if (!openthePDFnow(doc, in)) return finish(false, "cannot open " + in);
    // A document without pages opened nothing that could be edited.
    if (doc.pages.count == 0) return finish(false, "cannot open " + in + ": it has no pages");
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return finish(false, "no page " + std::to_string(page));
    doc.view.pageed = page;
    if (!PageToEdit(doc, page)) return finish(false, "the content of page " + std::to_string(page) + " is not decoded");
    // The page as the view shows it first: its objects, and its base undo state.
    InterpretPageAgain(doc, page - 1);

    // Kept outside the loop, so that the text steps share one state for the whole run.
    TextStepState textstate;
    std::istringstream lines(steps);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verb;
        // A blank line is skipped and gets no entry in the report.
        if (!(words >> verb)) continue;
        std::string extra;
        if (verb == "page") {
            // The following steps work on page N.
            int32_t next = 0;
            if (!(words >> next) || next < 1 || static_cast<uint32_t>(next) > doc.pages.count) {
                return finish(false, "page: no such page");
            }
            page = next;
            doc.view.pageed = page;
            // Cleared so that the next step that needs a selection page takes the new one.
            doc.interp.globalrrepage = 0;
            if (!PageToEdit(doc, page)) return finish(false, "page: the content of page " + std::to_string(page) + " is not decoded");
            if (!doc.objectedit.deferinterpretation && !doc.pages[static_cast<size_t>(page - 1)].interpreted) {
                InterpretPageAgain(doc, page - 1);
            }
        } else if (verb == "defer") {
            // Later edits leave their pages to be interpreted when next needed (as commands that
            // change every page do).
            doc.objectedit.deferinterpretation = true;
        }
        // An empty text marks page and defer as done. For other verbs, no value from the text
        // steps passes the line on to RunStep.
        const std::optional<std::string> text =
            verb == "page" || verb == "defer" ? std::optional<std::string>("") : RunTextStep(doc, page, verb, words, textstate, extra);
        const std::string failure = text ? *text : RunStep(doc, page, verb, words, unredacted);
        if (!failure.empty()) return finish(false, verb + ": " + failure);
        if (!list.empty()) list += ", ";
        // The selection is counted on the page recorded in globalrrepage, if there is one, while
        // the hash and the positions belong to the current page.
        const int32_t n = doc.interp.globalrrepage != 0 ? doc.interp.globalrrepage : page;
        list += "{\"step\": \"" + verb + "\", \"selected\": " + std::to_string(CountSelected(doc, n)) +
                ", \"content_sha256\": \"" + Sha256Hex(PageContent(doc.pages[static_cast<size_t>(page - 1)])) + "\"";
        if (positions) list += ", \"positions\": " + PositionsJson(doc, page);
        // Goes in just before the closing brace, so a text step that fills extra has to bring its
        // own leading comma.
        list += extra;
        list += "}";
    }
    if (out != "-" && SavePDFNEW(doc, out) != 1) return finish(false, "cannot save " + out);
    return finish(true, {});
}

}  // namespace editsteps
