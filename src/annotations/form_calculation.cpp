// Field calculation and the commands on all fields.
#include "annotations/form_calculation.h"

#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/page_first_use.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace halvora {

namespace {

std::u16string Trim(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r' || s[b] == u'\n')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r' || s[e - 1] == u'\n')) --e;
    return std::u16string(s.substr(b, e - b));
}

// An operand: trimmed, decimal comma read as a point; nothing when it is no number.
std::optional<double> Operand(std::u16string_view text) {
    std::u16string t = Trim(text);
    if (t.empty()) return std::nullopt;
    // A value such as "1,5" is read as 1.5.
    std::replace(t.begin(), t.end(), u',', u'.');
    try {
        return StrToFloatChecked(ToUtf8(t), 0);
    } catch (const StrToFloatError&) {
        return std::nullopt;
    }
}

// The text between the next two double quotes of s from pos; pos moves after the closing one.
std::optional<std::u16string> NextQuoted(std::u16string_view s, size_t& pos) {
    const size_t open = s.find(u'"', pos);
    if (open == std::u16string_view::npos) return std::nullopt;
    const size_t close = s.find(u'"', open + 1);
    if (close == std::u16string_view::npos) {
        // An opening quote without a partner ends the scan: with pos at the end, a further call
        // finds nothing.
        pos = s.size();
        return std::nullopt;
    }
    pos = close + 1;
    return std::u16string(s.substr(open + 1, close - open - 1));
}

// The field type may stand on a parent instead of the widget, so the walk goes up until a record
// says /Btn and reads the push-button flag from that same record. The limit of 32 levels ends a
// parent chain that runs in a circle. Without a /Btn on the way the answer is false.
bool IsToggleButton(const DocumentState& doc, const CommentLocator& locator, CommentPos at) {
    std::optional<CommentPos> cur = at;
    for (int depth = 0; cur && depth < 32; ++depth) {
        const TComment& c = CommentAt(doc, *cur);
        if (c.texts->formtype == u"/Btn") return !(c.ffflags & kFfPushButton);
        cur = locator.Parent(c);
    }
    return false;
}

}  // namespace

std::u16string CalculatedNumberText(double value) {
    if (!std::isfinite(value)) return u"0";
    char buf[64];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as "0.3".
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    // %g turns to an exponent for very small and very large values. 0.00001 gives "1e-05", is
    // printed again as "0.0000100000" and trimmed to "0.00001".
    if (s.find('e') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.10f", value);
        s = buf;
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
    }
    // A tiny negative value ends up here: -1e-12 prints as "-0.0000000000" and is trimmed to "-0".
    if (s == "-0") s = "0";
    return FromUtf8(s);
}

// Scans the text instead of parsing the script: the first quoted string after the call's name is
// the operation, and each quoted string after that is looked up as a field name through value.
std::optional<std::u16string> InterPretScript(std::u16string_view s,
                                              const std::function<std::optional<std::u16string>(std::u16string_view)>& value) {
    static constexpr std::u16string_view kCall = u"AFSimple_Calculate";
    const size_t call = s.find(kCall);
    if (call == std::u16string_view::npos) return std::nullopt;
    size_t pos = call + kCall.size();
    const std::optional<std::u16string> op = NextQuoted(s, pos);
    if (!op) return std::nullopt;
    std::vector<double> operands;
    while (const std::optional<std::u16string> name = NextQuoted(s, pos)) {
        const std::optional<std::u16string> v = value(Trim(*name));
        // Unknown names and values that are no number are left out, not counted as 0. AVG over
        // "4", "" and "8" is therefore 12 / 2 = 6.
        if (!v) continue;
        if (const auto n = Operand(*v)) operands.push_back(*n);
    }
    double result = 0;
    if (*op == u"SUM") {
        for (const double v : operands) result += v;
    } else if (*op == u"PRD") {
        // The product starts at 1, so PRD without operands gives "1", where SUM gives "0".
        result = 1;
        for (const double v : operands) result *= v;
    } else if (*op == u"AVG" || *op == u"MIN" || *op == u"MAX") {
        // Without this, AVG would divide by zero and MIN and MAX would read through the end
        // iterator.
        if (operands.empty()) return std::nullopt;
        if (*op == u"AVG") {
            for (const double v : operands) result += v;
            result /= static_cast<double>(operands.size());
        } else {
            result = *op == u"MIN" ? *std::min_element(operands.begin(), operands.end())
                                   : *std::max_element(operands.begin(), operands.end());
        }
    } else {
        return std::nullopt;
    }
    return CalculatedNumberText(result);
}

void CalculateFormFields(DocumentState& doc) {
    if (!doc.form.CalcFormCheck) return;
    // Cleared only when the calculation really runs; with the option off the request stays
    // pending.
    doc.form.needtocalcformfields = false;
    EnsureAllPageAnnotations(doc);
    const CommentLocator locator(doc);
    // Fully qualified names: the first record with a name (pages in order, lists in order)
    // supplies its value, read when a script needs it so later orders see earlier results.
    std::map<std::u16string, CommentPos> names;
    int32_t last = 0;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        for (uint32_t k = 0; k < doc.pages[p].comments.count; ++k) {
            const TComment& c = doc.pages[p].comments[k];
            // The highest order found bounds the passes below, which start at 1; a record with
            // order 0 or less is never calculated.
            last = std::max(last, c.calcorder);
            names.emplace(Trim(getCompleteCommentCaption(doc, locator, {p, k})), CommentPos{p, k});
        }
    }
    auto value = [&](std::u16string_view name) -> std::optional<std::u16string> {
        const auto it = names.find(std::u16string(name));
        if (it == names.end()) return std::nullopt;
        // A value found through InheritedValue goes first; the record's own text, with its line
        // breaks normalised, is used only when there is none.
        return InheritedValue(doc, locator, it->second).value_or(NormaliseLineBreaks(CommentAt(doc, it->second).text));
    };
    // One pass over all records for each order number. Records sharing a number run in page and
    // list order, so the later one already sees the earlier one's result.
    for (int32_t r = 1; r <= last; ++r) {
        for (uint32_t p = 0; p < doc.pages.count; ++p) {
            for (uint32_t k = 0; k < doc.pages[p].comments.count; ++k) {
                TComment& c = doc.pages[p].comments[k];
                if (c.calcorder != r || !c.cscriptissimple) continue;
                const std::optional<std::u16string> result = InterPretScript(c.texts->cscript, value);
                if (!result) continue;  // no result: the value stays
                SetCommentText(doc, {p, k}, *result);
                c.comchanged = true;
            }
        }
    }
}

void CalcFormCheckExecute(DocumentState& doc) { doc.form.CalcFormCheck = !doc.form.CalcFormCheck; }

int32_t SearchandReplaceinFormFields(DocumentState& doc, std::u16string_view search, std::u16string_view replacement) {
    // An empty search text matches at every position, and the replacing loop below would never
    // end.
    if (search.empty()) return 0;
    EnsureAllPageAnnotations(doc);
    const CommentLocator locator(doc);
    int32_t changed = 0;
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        for (uint32_t k = 0; k < doc.pages[p].comments.count; ++k) {
            TComment& c = doc.pages[p].comments[k];
            // The selection is cleared on every record, including those skipped below.
            c.selected = false;
            if (IsToggleButton(doc, locator, {p, k})) continue;
            // Only the record's own text: a widget's inherited value is replaced on its parent.
            if (!c.textsetted) continue;
            std::u16string text = c.text;
            bool any = false;
            // The search goes on behind the inserted text, so replacing "a" by "aa" turns "ab"
            // into "aab" and stops instead of matching its own output.
            for (size_t at = text.find(search); at != std::u16string::npos; at = text.find(search, at + replacement.size())) {
                text.replace(at, search.size(), replacement);
                any = true;
            }
            if (!any) continue;
            c.text = std::move(text);
            c.comchanged = true;
            ++changed;
        }
    }
    // Widgets that show a changed parent's value need new appearances too.
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        for (uint32_t k = 0; k < doc.pages[p].comments.count; ++k) {
            TComment& c = doc.pages[p].comments[k];
            // Needs the finished first loop, since a parent may come after its widgets in the
            // lists. Widgets marked here are not added to the returned count.
            if (c.kind != kAnnotWidget || c.textsetted || !c.parentsetted) continue;
            if (const auto parent = locator.Parent(c); parent && CommentAt(doc, *parent).comchanged) c.comchanged = true;
        }
    }
    return changed;
}

void RecreateAppearanceExecute(DocumentState& doc) {
    for (TPageRec& page : doc.pages) {
        // Only sets the flag; no appearance is built here.
        for (TComment& c : page.comments) c.comchanged = true;
    }
}

}  // namespace halvora
