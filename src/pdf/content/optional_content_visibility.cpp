// Visibility of optional-content groups and properties.
#include "pdf/content/optional_content_visibility.h"

#include "model/document_state.h"
#include "pdf/file/xref_table.h"
#include "model/optional_content_property.h"

#include <optional>
#include <span>
#include <string>

namespace halvora {

namespace {

// Nesting deeper than this is no real expression; such a /VE is left out.
constexpr int kMaxExpressionDepth = 32;

// Evaluates a visibility expression read from its tokens: a group reference ("obj gen R") or an
// array "[ /And|/Or|/Not operand... ]". `at` moves past what was read; nullopt when the tokens
// are no well-formed expression.
class VisibilityExpression {
public:
    VisibilityExpression(const DocumentState& doc, std::span<const std::string> tokens) : doc_(doc), t_(tokens) {}

    // Tokens left over after the first complete operand make the whole expression malformed. The
    // cursor is not reset, so an object serves for one evaluation.
    std::optional<bool> Evaluate() {
        const std::optional<bool> v = Operand(0);
        if (at_ != t_.size()) return std::nullopt;
        return v;
    }

private:
    std::optional<bool> Operand(int depth) {
        if (at_ >= t_.size() || depth > kMaxExpressionDepth) return std::nullopt;
        if (t_[at_] == "[") return Array(depth);
        int32_t obj = 0, gen = 0;
        // The "R" two places ahead is checked first, and at_ moves only once all three tokens fit
        // a reference.
        if (at_ + 2 < t_.size() && t_[at_ + 2] == "R" && TokenToInt(t_[at_], obj) && TokenToInt(t_[at_ + 1], gen)) {
            at_ += 3;
            return getocgvisible(doc_, obj, gen);
        }
        return std::nullopt;
    }

    // Called with at_ on "[". For "[ /Or [ /Not 5 0 R ] 7 0 R ]" with group 5 hidden, the inner
    // array yields true and so does the outer one, whatever the state of group 7.
    std::optional<bool> Array(int depth) {
        ++at_;  // "["
        if (at_ >= t_.size()) return std::nullopt;
        const std::string op = t_[at_++];
        if (op != "/And" && op != "/Or" && op != "/Not") return std::nullopt;
        int operands = 0;
        bool all = true, any = false;
        // Operands are read to the end even when the result is already settled, because at_ must
        // reach the matching "]" and a malformed later operand must still void the expression.
        while (at_ < t_.size() && t_[at_] != "]") {
            const std::optional<bool> v = Operand(depth + 1);
            if (!v) return std::nullopt;
            ++operands;
            all = all && *v;
            any = any || *v;
        }
        if (at_ >= t_.size()) return std::nullopt;
        ++at_;  // "]"
        // Without this test an empty /And would count as true, as all starts out true.
        if (operands == 0 || (op == "/Not" && operands != 1)) return std::nullopt;
        // With exactly one operand, all equals that operand's value.
        if (op == "/Not") return !all;
        return op == "/And" ? all : any;
    }

    const DocumentState& doc_;
    std::span<const std::string> t_;
    size_t at_ = 0;
};

}  // namespace

// Returns a pointer into the document's own list, not a copy; with duplicate numbers the first
// entry wins.
const TOCGEntry* getocgpointer(const DocumentState& doc, int32_t tobj, int32_t tgen) {
    for (const TOCGEntry& g : doc.ocprops.ocgs) {
        if (g.obj == tobj && g.gen == tgen) return &g;
    }
    return nullptr;
}

TOCGEntry* getocgpointer(DocumentState& doc, int32_t tobj, int32_t tgen) {
    for (TOCGEntry& g : doc.ocprops.ocgs) {
        if (g.obj == tobj && g.gen == tgen) return &g;
    }
    return nullptr;
}

bool getocgvisible(const DocumentState& doc, int32_t tobj, int32_t tgen) {
    const TOCGEntry* g = getocgpointer(doc, tobj, tgen);
    return g == nullptr || g->visible;
}

std::u16string getocgname(const DocumentState& doc, int32_t tobj, int32_t tgen) {
    const TOCGEntry* g = getocgpointer(doc, tobj, tgen);
    return g ? g->name.value_or(u"") : std::u16string();
}

bool GetVisibleFormProp(const DocumentState& doc, const TProperty* aprop) {
    if (aprop == nullptr) return true;
    if (!aprop->isocmd) return getocgvisible(doc, aprop->obj, aprop->gen);
    if (!aprop->visibility.empty()) {
        // The test is whether a value exists, so a well-formed expression that yields false still
        // decides and the policy is not consulted.
        if (const std::optional<bool> v = VisibilityExpression(doc, aprop->visibility).Evaluate()) return *v;
    }
    // Needed before the policies: with no groups both flags would stay false, and AllOn and AllOff
    // would report visible.
    if (aprop->ocgs.empty()) return false;
    bool anyon = false, anyoff = false;
    for (const TOCGEntry& g : aprop->ocgs) {
        // The state is looked up in the document's list by number; the entry in aprop serves only
        // as a reference.
        if (getocgvisible(doc, g.obj, g.gen)) {
            anyon = true;
        } else {
            anyoff = true;
        }
    }
    // With one group on and one off, AnyOn and AnyOff hold while AllOn and AllOff do not.
    switch (aprop->vistype) {
    case kVisAnyOn: return anyon;
    case kVisAllOn: return !anyoff;
    case kVisAnyOff: return anyoff;
    case kVisAllOff: return !anyon;
    default: return false;
    }
}

}  // namespace halvora
