/*
 * Runs one text-editing step on a page, given as a verb and the rest of its line. The answer is an
 * empty string for done, a reason for failure, or nullopt for a verb it does not know. The words
 * come from one stream, so each reader starts where the last one stopped. Runs are addressed by
 * their place among the page's text runs, and the font number in TextStepState passes from a font
 * step to later steps that add or replace text. Reports go into json as a fragment that starts
 * with a comma.
 */
#include "text_steps.h"

#include "pdf/content/content_splice.h"
#include "edit/text/font_list.h"
#include "edit/text/new_font.h"
#include "edit/text/new_text.h"
#include "edit/text/text_operator_editing.h"
#include "edit/text/text_to_outlines.h"
#include "edit/text/text_unicode.h"
#include "edit/text/vector_text.h"
#include "foundation/utf.h"
#include "model/document_state.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace editsteps {

namespace {

using namespace halvora;

// Returns indexes into doc.texte in their order there; the place in this list is the number that
// steps use. If entries 2, 5 and 6 are the page's non-empty text runs, step number 1 means entry
// 5. The list is built afresh for each use, so numbers from before an edit may no longer fit.
std::vector<int32_t> Runs(const DocumentState& doc, int32_t page) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page == page && t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty()) {
            out.push_back(static_cast<int32_t>(i));
        }
    }
    return out;
}

// JSON has no infinity or NaN, hence null. Narrowing to float gives the shortest digits that read
// back as the same float: 0.1f widened to double would otherwise print as 0.10000000149011612.
std::string Number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return std::string(buf, r.ptr);
}

// Works on UTF-8 bytes. The cast to unsigned keeps bytes from 128 up, negative where char is
// signed, out of the control-character branch, so they are copied unchanged.
std::string JsonString(const std::u16string& text) {
    std::string s = "\"";
    for (const char c : ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (static_cast<unsigned char>(c) < 32) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            s += buf;
        } else {
            s += c;
        }
    }
    return s + "\"";
}

std::string RunsJson(DocumentState& doc, int32_t page) {
    std::string s = ", \"runs\": [";
    const std::vector<int32_t> runs = Runs(doc, page);
    for (size_t k = 0; k < runs.size(); ++k) {
        const ttext& t = doc.texte[static_cast<size_t>(runs[k])];
        const TMatrixx& m = t.textobj->matrix2;
        // The point (xoffset, 0) taken through the matrix: offset 5 with [2 0 0 2 100 700] gives x
        // = 5 * 2 + 100 = 110 and y = 700.
        const double x = t.textobj->xoffset * m[0] + m[4], y = t.textobj->xoffset * m[1] + m[5];
        const double size = std::fabs(t.textobj->fsizeTf) * std::hypot(m[0], m[1]);
        double advance = 0;
        for (size_t i = 0; i < t.textobj->wids.size(); ++i) {
            // adds may be shorter than wids; the missing entries count as 0.
            advance += t.textobj->wids[i] + (i < t.textobj->adds.size() ? t.textobj->adds[i] : 0.0f);
        }
        std::u16string font;
        if (t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count) {
            font = doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)].resname;
        }
        if (k > 0) s += ", ";
        s += "{\"index\": " + std::to_string(k) + ", \"text\": " + JsonString(MakeUpStr2tt2W(doc, t, false)) +
             ", \"x\": " + Number(x) + ", \"y\": " + Number(y) + ", \"size\": " + Number(size) +
             ", \"angle\": " + Number(std::atan2(m[1], m[0]) * 180.0 / 3.14159265358979323846) +
             ", \"advance\": " + Number(advance * m[0]) + ", \"font\": " + JsonString(font) + "}";
    }
    return s + "]";
}

// The rest of the line as text: UTF-8, "\n" between lines.
std::u16string RestOfLine(std::istringstream& words) {
    std::string rest;
    std::getline(words, rest);
    // Just the one space that separates the text from the word before it; further spaces belong to
    // the text.
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += rest[i];
        }
    }
    return FromUtf8(out);
}

bool ReadFloat(std::istringstream& words, float& v) {
    std::string w;
    if (!(words >> w)) return false;
    // The whole word must be used up, so "12pt" is refused. from_chars does not depend on the
    // locale.
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// The run of index k (as "runs" lists them), or -1.
int32_t RunIndex(DocumentState& doc, int32_t page, std::istringstream& words) {
    int32_t k = -1;
    // A failed read sets k to 0, so going on would pick the first run for a word that is no
    // number.
    if (!(words >> k)) return -1;
    const std::vector<int32_t> runs = Runs(doc, page);
    return k >= 0 && static_cast<size_t>(k) < runs.size() ? runs[static_cast<size_t>(k)] : -1;
}

int32_t FontFor(DocumentState& doc, TextStepState& state) {
    // The font is made when a step first needs one and kept, so several steps share it; a negative
    // number means none yet.
    if (state.font < 0) state.font = AddNewFontNow(doc);
    return state.font;
}

}  // namespace

std::optional<std::string> RunTextStep(DocumentState& doc, int32_t page, const std::string& verb,
                                       std::istringstream& words, TextStepState& state, std::string& json) {
    // Adding text is not given a page number, so the page has to be set in doc before any step
    // runs. page counts from 1 and must exist.
    doc.view.pageed = page;
    const auto edited = [](bool ok) { return ok ? std::string() : std::string("the page could not be edited"); };
    const TPageRec& rec = doc.pages[static_cast<size_t>(page - 1)];
    // The box may name its corners in either order. Positions in steps count from its lower left
    // corner: with a box from 10 to 605, x = 50 lands at 60.
    const float x0 = std::min(rec.pagebox.x1, rec.pagebox.x2), y0 = std::min(rec.pagebox.y1, rec.pagebox.y2);
    if (verb == "runs") {
        json = RunsJson(doc, page);
        return std::string();
    }
    if (verb == "font") {
        NewFontChoice c;
        std::string face;
        if (!(words >> face)) return std::string("font needs a face name");
        // Words before the options belong to the face name ("DejaVu Sans").
        for (std::string w; words >> w;) {
            // "font DejaVu Sans bold embed" gives the face "DejaVu Sans" with two options. The
            // first word is part of the face whatever it says.
            if (w == "bold") c.bold = true;
            else if (w == "italic") c.italic = true;
            else if (w == "unicode") c.unicode = true;
            else if (w == "embed") c.embed = true;
            else face += " " + w;
        }
        c.face = FromUtf8(face);
        state.font = AddNewFont(doc, c);
        return std::string();
    }
    if (verb == "addtext" || verb == "pagenumber") {
        // x, y, size and, for addtext, the angle.
        std::vector<float> v(verb == "addtext" ? 4 : 3);
        for (float& f : v) {
            if (!ReadFloat(words, f)) return verb + " needs numbers";
        }
        NewTextValues t;
        // "back" is optional, so the place is kept and restored when the word is already text.
        // seekg also clears the end-of-stream mark that reading a one-word text leaves; otherwise
        // RestOfLine would find nothing.
        const std::streampos at = words.tellg();
        std::string back;
        words >> back;
        t.inback = back == "back";
        if (!t.inback) words.seekg(at);
        t.text = RestOfLine(words);
        // Asked for after the numbers have been read, so a malformed step adds no font.
        t.fontnr = FontFor(doc, state);
        t.size = v[2];
        if (verb == "addtext") {
            t.angle = v[3];
            return edited(AddNewText(doc, x0 + v[0], y0 + v[1], 0, t));
        }
        return edited(AddNewTextAUTO(doc, x0 + v[0], y0 + v[1], t));
    }
    if (verb == "vectortext") {
        VectorTextValues t;
        std::vector<float> v(4);
        for (float& f : v) {
            if (!ReadFloat(words, f)) return std::string("vectortext needs numbers");
        }
        std::string face;
        if (!(words >> face)) return std::string("vectortext needs a face");
        t.face = FromUtf8(face);
        // The face is a single word here, because text follows. Options are taken in either order,
        // and the first other word is put back as the start of the text.
        for (;;) {
            const std::streampos at = words.tellg();
            std::string w;
            if (!(words >> w)) break;
            if (w == "bold") t.bold = true;
            else if (w == "italic") t.italic = true;
            else {
                words.seekg(at);
                break;
            }
        }
        t.text = RestOfLine(words);
        t.x = x0 + v[0];
        t.y = y0 + v[1];
        t.size = v[2];
        t.rotation = v[3];
        return edited(AddVektorText(doc, t));
    }
    if (verb == "replacetext") {
        const int32_t i = RunIndex(doc, page, words);
        if (i < 0) return std::string("no such run");
        NewTextValues t;
        t.text = RestOfLine(words);
        t.fontnr = FontFor(doc, state);
        // The run's visible size, worked out as in RunsJson, so the replacement is as large as the
        // old text: font size -12 under a scale of 2 gives 24.
        t.size = std::fabs(doc.texte[static_cast<size_t>(i)].textobj->fsizeTf) *
                 std::hypot(doc.texte[static_cast<size_t>(i)].textobj->matrix2[0],
                            doc.texte[static_cast<size_t>(i)].textobj->matrix2[1]);
        return edited(ReplaceText(doc, i, &t));
    }
    if (verb == "retext" || verb == "deltext") {
        const int32_t i = RunIndex(doc, page, words);
        if (i < 0) return std::string("no such run");
        const ttext& t = doc.texte[static_cast<size_t>(i)];
        TextEditArgs a;
        a.gfrom = t.streampos;
        a.gtoo = t.streamend;
        // Both font numbers are the run's own, so the font stays, and the range is the run's own
        // part of the content stream.
        a.fontnr = a.fontnr2 = t.fontnr;
        a.zusammen = true;
        a.delit = verb == "deltext";
        const std::u16string text = verb == "retext" ? RestOfLine(words) : std::u16string();
        TextDialogs d;
        // Stands in for the dialog and answers with the new text whatever the old one was.
        d.changetext = [text](const std::u16string&) { return std::optional<std::u16string>(text); };
        return edited(EditTextFromTo(doc, a, d).written);
    }
    if (verb == "outline") {
        std::string what;
        if (!(words >> what)) return std::string("outline needs a run or all");
        OutlineConversion result;
        if (what == "all") {
            ConvertAllTextToVectorBtnExecute(doc, result);
            // Converting all text can work on other pages, so the step's page is set again.
            doc.view.pageed = page;
        } else {
            std::istringstream k(what);
            const int32_t i = RunIndex(doc, page, k);
            if (i < 0) return "no run " + what;
            TextToVectorDo(doc, static_cast<size_t>(i), result);
        }
        json = ", \"converted\": " + std::to_string(result.converted) + ", \"kept\": [";
        for (size_t k = 0; k < result.kept.size(); ++k) {
            json += (k ? ", " : "") + std::string("{\"page\": ") + std::to_string(result.kept[k].page) +
                    ", \"text\": " + JsonString(result.kept[k].text) + ", \"reason\": " +
                    JsonString(FromUtf8(result.kept[k].reason)) + "}";
        }
        json += "]";
        // With "all", converting nothing still counts as done; a single run that was kept is a
        // failure. json holds the reasons in both cases.
        return result.converted > 0 || what == "all" ? std::string() : "the run was kept as text";
    }
    if (verb == "deletefont") {
        std::string resname;
        if (!(words >> resname)) return std::string("deletefont needs a resource name");
        const std::u16string wide = FromUtf8(resname);
        int32_t found = -1;
        for (uint32_t f = 0; f < doc.fontrecords.fonts.count && found < 0; ++f) {
            const TPDFFont& font = doc.fontrecords.fonts[f];
            // A font can have several resource names, and any of them will do; the search ends at
            // the first font that matches.
            bool named = font.resname == wide;
            for (const std::u16string& n : font.resnames) named = named || n == wide;
            if (named) found = static_cast<int32_t>(f);
        }
        if (found < 0) return "no font " + resname;
        if (!DeleteFont(doc, found, state.font)) return std::string("the font could not be deleted");
        state.font = -1;  // the document was opened anew
        doc.view.pageed = page;
        // Takes the page counted from 0, unlike pageed.
        InterpretPageAgain(doc, page - 1);
        return std::string();
    }
    if (verb == "refont") {
        const int32_t i = RunIndex(doc, page, words);
        std::string resname;
        float pct = 100, angle = 0;
        if (i < 0 || !(words >> resname) || !ReadFloat(words, pct) || !ReadFloat(words, angle)) {
            return std::string("refont needs a run, a resource name, a size percentage and an angle");
        }
        FontDialogValues v;
        const std::u16string wide = FromUtf8(resname);
        // Goes through the whole list, so the last font with the name wins; fontnr2 stays negative
        // when there is none.
        for (uint32_t f = 0; f < doc.fontrecords.fonts.count; ++f) {
            const TPDFFont& font = doc.fontrecords.fonts[f];
            bool named = font.resname == wide;
            for (const std::u16string& n : font.resnames) named = named || n == wide;
            if (named) v.fontnr2 = static_cast<int32_t>(f);
        }
        if (v.fontnr2 < 0) return "no font " + resname;
        v.resname = resname;
        v.sizepercent = pct;
        v.angle = angle;
        const ttext& t = doc.texte[static_cast<size_t>(i)];
        // Copied from the run, so that the step changes font, size and angle and leaves colour,
        // scaling and spacing as they are.
        v.colour = t.col2;
        v.scale = t.textobj->hscaling;
        v.charspace = t.textobj->charspacing;
        v.wordspace = t.textobj->wordspacing;
        return edited(EditTextFont(doc, t, v));
    }
    return std::nullopt;
}

}  // namespace editsteps
