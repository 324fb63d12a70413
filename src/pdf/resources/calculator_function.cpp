// The calculator's stack primitives, tokenizer and operators.
#include "pdf/resources/calculator_function.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <unordered_map>

namespace halvora {

namespace {

constexpr int32_t kMaxNesting = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A decimal number with "." as the separator, blanks around it allowed; nothing else converts.
bool ReadDecimal(std::string_view t, double& v) {
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return false;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && end == t.data() + t.size();
}

std::string NumberText(float v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, ec == std::errc() ? end : buf);
    if (s.find('e') != std::string::npos) {
        char fixed[128];
        std::snprintf(fixed, sizeof fixed, "%.20f", static_cast<double>(v));
        s = fixed;
    }
    return s;
}

// trunc(v) as a 64-bit integer; out-of-range values saturate, NaN gives 0.
int64_t Trunc64(float v) {
    const double t = std::trunc(static_cast<double>(v));
    if (!(t == t)) return 0;
    if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (t <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}

float ToFloat(double v) {
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

void PushInteger(CalculatorStack& s, int64_t v) { s.PushNumber(static_cast<float>(v)); }
void PushBoolean(CalculatorStack& s, bool b) { s.PushText(b ? "true" : "false"); }

// The operators. Each gives false when the running procedure must end at once.
using Operator = bool (*)(CalculatorStack&);

template <class F>
bool Binary(CalculatorStack& s, F f) {
    const double b = s.PopNumber();
    const double a = s.PopNumber();
    s.PushNumber(ToFloat(f(a, b)));
    return true;
}

template <class F>
bool Unary(CalculatorStack& s, F f) {
    const double a = s.PopNumber();
    s.PushNumber(ToFloat(f(a)));
    return true;
}

template <class F>
bool IntegerBinary(CalculatorStack& s, F f) {
    const int64_t b = Trunc64(s.PopNumber());
    const int64_t a = Trunc64(s.PopNumber());
    PushInteger(s, f(a, b));
    return true;
}

template <class F>
bool Compare(CalculatorStack& s, F f) {
    const double b = s.PopNumber();
    const double a = s.PopNumber();
    PushBoolean(s, f(a, b));
    return true;
}

// and, or, xor: on Booleans when the top is one, else bitwise on integers.
template <class F>
bool Logical(CalculatorStack& s, F f) {
    if (s.TopIsBoolean()) {
        const bool b = s.PopBoolean();
        const bool a = s.PopBoolean();
        PushBoolean(s, f(a, b));
        return true;
    }
    return IntegerBinary(s, [&](int64_t a, int64_t b) {
        return static_cast<int64_t>(f(static_cast<uint64_t>(a), static_cast<uint64_t>(b)));
    });
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

bool Idiv(CalculatorStack& s) {
    return IntegerBinary(s, [](int64_t a, int64_t b) -> int64_t {
        if (b == 0) return 0;  // a division by zero leaves 0
        if (b == -1) return static_cast<int64_t>(0 - static_cast<uint64_t>(a));
        return a / b;
    });
}

bool Mod(CalculatorStack& s) {
    return IntegerBinary(s, [](int64_t a, int64_t b) -> int64_t {
        if (b == 0 || b == -1) return 0;
        return a % b;
    });
}

bool Div(CalculatorStack& s) {
    return Binary(s, [](double a, double b) { return b == 0 ? 0.0 : a / b; });
}

// The angle of the vector (den, num) in degrees, 0 up to 360, as PostScript gives it.
bool Atan(CalculatorStack& s) {
    const double den = s.PopNumber();
    const double num = s.PopNumber();
    double angle = 0;
    if (num != 0 || den != 0) {
        angle = Degrees(std::atan2(num, den));
        if (angle < 0) angle += 360;
    }
    s.PushNumber(ToFloat(angle));
    return true;
}

bool Bitshift(CalculatorStack& s) {
    const int64_t count = Trunc64(s.PopNumber());
    const uint64_t value = static_cast<uint64_t>(Trunc64(s.PopNumber()));
    const unsigned shift = static_cast<unsigned>((count < 0 ? -(count % 64) : count % 64));
    PushInteger(s, static_cast<int64_t>(count >= 0 ? value << shift : value >> shift));
    return true;
}

bool EqualOrNot(CalculatorStack& s, bool equal) {
    if (s.TopIsBoolean()) {
        const bool b = s.PopBoolean();
        const bool a = s.PopBoolean();
        PushBoolean(s, (a == b) == equal);
    } else {
        const double b = s.PopNumber();
        const double a = s.PopNumber();
        PushBoolean(s, (a == b) == equal);
    }
    return true;
}

bool Not(CalculatorStack& s) {
    if (s.TopIsBoolean()) {
        PushBoolean(s, !s.PopBoolean());
    } else {
        PushInteger(s, static_cast<int64_t>(~static_cast<uint64_t>(Trunc64(s.PopNumber()))));
    }
    return true;
}

bool Pop(CalculatorStack& s) {
    if (s.depth > 0) --s.depth;
    return true;
}

bool Exch(CalculatorStack& s) {
    if (s.depth >= 2) std::swap(s.slots[s.depth - 1], s.slots[s.depth - 2]);
    return true;
}

void PushCopy(CalculatorStack& s, int32_t from) {
    if (s.depth >= CalculatorStack::kMaxDepth) return;
    s.slots[s.depth] = s.slots[from];
    ++s.depth;
}

bool Dup(CalculatorStack& s) {
    if (s.depth == 0) return true;
    if (s.depth >= CalculatorStack::kMaxDepth) return false;
    PushCopy(s, s.depth - 1);
    return true;
}

bool Copy(CalculatorStack& s) {
    const int64_t n = Trunc64(s.PopNumber());
    if (n < 1 || n > s.depth) return true;
    const int32_t first = s.depth - static_cast<int32_t>(n);
    for (int32_t i = 0; i < n; ++i) PushCopy(s, first + i);
    return true;
}

bool Index(CalculatorStack& s) {
    const int64_t n = Trunc64(s.PopNumber());
    if (n < 0 || n >= s.depth) return true;
    PushCopy(s, s.depth - 1 - static_cast<int32_t>(n));
    return true;
}

bool Roll(CalculatorStack& s) {
    const int64_t j = Trunc64(s.PopNumber());
    const int64_t n = Trunc64(s.PopNumber());
    if (j == 0 || n < 1 || n > s.depth) return true;
    auto first = s.slots.begin() + (s.depth - n);
    auto last = s.slots.begin() + s.depth;
    // Only the rest of |j| by n matters; each step moves one entry round the group.
    const int64_t steps = (j > 0 ? j : -j) % n;
    if (j > 0) {
        std::rotate(first, last - steps, last);
    } else {
        std::rotate(first, first + steps, last);
    }
    return true;
}

bool If(CalculatorStack& s) {
    const std::string proc = s.PopText();
    if (s.PopBoolean()) RunCalculatorFunction(s, proc);
    return true;
}

bool IfElse(CalculatorStack& s) {
    const std::string second = s.PopText();
    const std::string first = s.PopText();
    RunCalculatorFunction(s, s.PopBoolean() ? first : second);
    return true;
}

const std::unordered_map<std::string_view, Operator>& Operators() {
    static const std::unordered_map<std::string_view, Operator> table = {
        {"add", [](CalculatorStack& s) { return Binary(s, [](double a, double b) { return a + b; }); }},
        {"sub", [](CalculatorStack& s) { return Binary(s, [](double a, double b) { return a - b; }); }},
        {"mul", [](CalculatorStack& s) { return Binary(s, [](double a, double b) { return a * b; }); }},
        {"div", Div},
        {"idiv", Idiv},
        {"mod", Mod},
        {"neg", [](CalculatorStack& s) { return Unary(s, [](double a) { return -a; }); }},
        {"abs", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::fabs(a); }); }},
        {"sqrt", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::sqrt(a); }); }},
        {"sin", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::sin(Radians(a)); }); }},
        {"cos", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::cos(Radians(a)); }); }},
        {"atan", Atan},
        {"exp", [](CalculatorStack& s) { return Binary(s, [](double a, double b) { return std::pow(a, b); }); }},
        {"ln", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::log(a); }); }},
        {"log", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::log10(a); }); }},
        {"cvi", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::trunc(a); }); }},
        {"cvr", [](CalculatorStack&) { return true; }},
        {"floor", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::floor(a); }); }},
        {"round", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::nearbyint(a); }); }},
        {"truncate", [](CalculatorStack& s) { return Unary(s, [](double a) { return std::trunc(a); }); }},
        {"eq", [](CalculatorStack& s) { return EqualOrNot(s, true); }},
        {"ne", [](CalculatorStack& s) { return EqualOrNot(s, false); }},
        {"ge", [](CalculatorStack& s) { return Compare(s, [](double a, double b) { return a >= b; }); }},
        {"gt", [](CalculatorStack& s) { return Compare(s, [](double a, double b) { return a > b; }); }},
        {"le", [](CalculatorStack& s) { return Compare(s, [](double a, double b) { return a <= b; }); }},
        {"lt", [](CalculatorStack& s) { return Compare(s, [](double a, double b) { return a < b; }); }},
        {"and", [](CalculatorStack& s) { return Logical(s, [](auto a, auto b) { return a & b; }); }},
        {"or", [](CalculatorStack& s) { return Logical(s, [](auto a, auto b) { return a | b; }); }},
        {"xor", [](CalculatorStack& s) { return Logical(s, [](auto a, auto b) { return a ^ b; }); }},
        {"not", Not},
        {"bitshift", Bitshift},
        {"pop", Pop},
        {"exch", Exch},
        {"dup", Dup},
        {"copy", Copy},
        {"index", Index},
        {"roll", Roll},
        {"if", If},
        {"ifelse", IfElse},
    };
    return table;
}

// Runs one token; false when the running procedure must end.
bool Dispatch(CalculatorStack& s, const std::string& token) {
    if (token.size() >= 2) {
        const auto& ops = Operators();
        if (const auto it = ops.find(token); it != ops.end()) return it->second(s);
    }
    s.PushText(token);
    return true;
}

// The text without its first "{" and its last "}".
std::string_view ProgramBody(std::string_view text) {
    const size_t open = text.find('{');
    const size_t close = text.rfind('}');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        return text.substr(open + 1, close - open - 1);
    }
    if (open != std::string_view::npos) return text.substr(open + 1);
    if (close != std::string_view::npos) return text.substr(0, close);
    return text;
}

// Collects a procedure token from its "{" at i; i ends just behind the "}" that closes it (or at
// the end of the text).
std::string ProcedureToken(std::string_view body, size_t& i) {
    const size_t start = i;
    int32_t depth = 0;
    for (; i < body.size(); ++i) {
        if (body[i] == '{') ++depth;
        if (body[i] == '}' && --depth == 0) {
            ++i;
            break;
        }
    }
    return std::string(body.substr(start, i - start));
}

}  // namespace

float EntryNumber(const CalculatorEntry& e) {
    if (e.isnumber) return e.value;
    double v = 0;
    return ReadDecimal(e.text, v) ? ToFloat(v) : 0.0f;
}

void CalculatorStack::PushNumber(float v) {
    if (depth >= kMaxDepth) return;
    slots[depth].value = v;
    slots[depth].isnumber = true;
    ++depth;
}

void CalculatorStack::PushText(std::string_view t) {
    if (depth >= kMaxDepth) return;
    slots[depth].isnumber = false;
    slots[depth].text.assign(t);
    ++depth;
}

float CalculatorStack::PopNumber() {
    if (depth <= 0) return 1.0f;
    return EntryNumber(slots[--depth]);
}

std::string CalculatorStack::PopText() {
    if (depth <= 0) return {};
    const CalculatorEntry& e = slots[--depth];
    return e.isnumber ? NumberText(e.value) : e.text;
}

bool CalculatorStack::PopBoolean() {
    if (depth <= 0) return false;
    const CalculatorEntry& e = slots[--depth];
    return !e.isnumber && e.text == "true";
}

bool CalculatorStack::TopIsBoolean() const {
    if (depth <= 0) return false;
    const CalculatorEntry& e = slots[depth - 1];
    return !e.isnumber && (e.text == "true" || e.text == "false");
}

void RunCalculatorFunction(CalculatorStack& stack, std::string_view program) {
    if (stack.nesting >= kMaxNesting) return;
    ++stack.nesting;
    const std::string_view body = ProgramBody(program);
    std::string token;
    size_t i = 0;
    bool running = true;
    auto flush = [&] {
        if (token.empty()) return;
        if (--stack.budget < 0) running = false;
        if (running) running = Dispatch(stack, token);
        token.clear();
    };
    while (running && i < body.size()) {
        const char c = body[i];
        if (IsBlank(c)) {
            flush();
            ++i;
        } else if (c == '{') {
            if (token.empty()) {
                token = ProcedureToken(body, i);
            }
            flush();
        } else {
            token += c;
            ++i;
        }
    }
    if (running) flush();
    --stack.nesting;
}

}  // namespace halvora
