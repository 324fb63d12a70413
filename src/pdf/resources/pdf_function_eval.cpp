// GetFunctionValue: evaluation of sampled, exponential, stitching and calculator functions.
#include "pdf/resources/calculator_function.h"
#include "pdf/resources/pdf_function.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace halvora {

namespace {

// The stitching tree is built without cycles; this only bounds a tree made by other means.
constexpr int32_t kMaxStitchDepth = 32;

struct Outputs {
    int32_t numout = 0;
    float* out[4];
    void Set(int32_t j, double v) {
        if (j >= 0 && j < 4) *out[j] = static_cast<float>(v);
    }
};

bool HasPair(const std::vector<float>& values, size_t k) { return values.size() >= 2 * k + 2; }

double Clamp(double x, double a, double b) {
    if (x < a) x = a;
    if (x > b) x = b;
    return x;
}

// x from [a, b] to [c, d]; an interval of zero width maps everything to c.
double Linear(double x, double a, double b, double c, double d) {
    if (b == a) return c;
    return c + (x - a) * (d - c) / (b - a);
}

double ClampToPair(double x, const std::vector<float>& values, size_t k) {
    return HasPair(values, k) ? Clamp(x, values[2 * k], values[2 * k + 1]) : x;
}

void Evaluate(const TFunc& f, int32_t anzinp, const float (&in)[4], Outputs& o, int32_t level);

void Exponential(const TFunc& f, double x, Outputs& o) {
    if (o.numout == 0) o.numout = static_cast<int32_t>(f.c0.size());
    x = ClampToPair(x, f.domain, 0);
    for (int32_t j = 0; j < o.numout && j < 4; ++j) {
        const size_t k = static_cast<size_t>(j);
        const double c0 = k < f.c0.size() ? f.c0[k] : 0.0;
        const double c1 = k < f.c1.size() ? f.c1[k] : 1.0;
        o.Set(j, ClampToPair(c0 + std::pow(x, static_cast<double>(f.n)) * (c1 - c0), f.range, k));
    }
}

void Stitching(const TFunc& f, double x, Outputs& o, int32_t level) {
    if (f.domain.size() < 2) return;
    const double d0 = f.domain[0];
    const double d1 = f.domain[1];
    x = Clamp(x, d0, d1);
    double low = d0;
    double high = f.bounds.empty() ? d1 : f.bounds[0];
    size_t k = 0;
    for (size_t i = 0; i < f.bounds.size(); ++i) {
        if (!(x >= f.bounds[i])) continue;
        low = f.bounds[i];
        high = i + 1 < f.bounds.size() ? f.bounds[i + 1] : d1;
        ++k;
    }
    if (HasPair(f.encode, k)) x = Linear(x, low, high, f.encode[2 * k], f.encode[2 * k + 1]);
    if (k >= f.functions.size() || !f.functions[k].func) return;
    const float in[4] = {static_cast<float>(x), 0, 0, 0};
    Outputs sub = o;
    sub.numout = 0;
    Evaluate(*f.functions[k].func, 1, in, sub, level + 1);
    o.numout = sub.numout;
}

// The unsigned sample of bps bits at bit offset `bit`, most significant bit first; bits beyond
// the data read as 0.
double SampleAt(const std::vector<uint8_t>& data, double bit, int32_t bps) {
    const double total = static_cast<double>(data.size()) * 8.0;
    if (!(bit >= 0) || bit >= total) return 0;
    uint64_t pos = static_cast<uint64_t>(bit);
    uint64_t value = 0;
    for (int32_t i = 0; i < bps; ++i, ++pos) {
        const size_t byte = static_cast<size_t>(pos / 8);
        const int bitv = byte < data.size() ? (data[byte] >> (7 - pos % 8)) & 1 : 0;
        value = (value << 1) | static_cast<uint64_t>(bitv);
    }
    return static_cast<double>(value);
}

void Sampled(const TFunc& f, int32_t anzinp, const float (&in)[4], Outputs& o) {
    double e[4] = {in[0], in[1], in[2], in[3]};
    if (f.domain.size() >= 2) {
        for (int32_t k = 0; k < anzinp && HasPair(f.domain, static_cast<size_t>(k)); ++k) {
            const size_t i = static_cast<size_t>(k);
            const double a = f.domain[2 * i];
            const double b = f.domain[2 * i + 1];
            e[k] = Clamp(e[k], a, b);
            if (HasPair(f.encode, i)) {
                e[k] = Linear(e[k], a, b, f.encode[2 * i], f.encode[2 * i + 1]);
            } else if (i < f.size.size()) {
                e[k] = Linear(e[k], a, b, 0, f.size[i] - 1.0);
            }
        }
    }
    double s[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < anzinp; ++k) {
        const size_t i = static_cast<size_t>(k);
        if (i >= f.size.size()) continue;
        e[k] = Clamp(e[k], 0, f.size[i] - 1.0);
        s[k] = std::trunc(static_cast<double>(f.size[i]));
    }
    const int32_t bps = f.BitsPerSample;
    const bool validbps = bps >= 1 && bps <= 32;
    const double top = validbps ? std::ldexp(1.0, bps) - 1.0 : 0.0;
    const int32_t dims = std::min<int32_t>(anzinp, static_cast<int32_t>(std::min<size_t>(f.size.size(), 4)));
    if (dims >= 2) {
        // Several inputs: the samples at the corners of the cell around the point, each weighed
        // by its nearness along every input.
        double fraction[4] = {0, 0, 0, 0}, base[4] = {0, 0, 0, 0}, stride[4] = {1, 1, 1, 1};
        for (int32_t k = 0; k < dims; ++k) {
            const double v = std::isfinite(e[k]) ? e[k] : 0;
            base[k] = std::floor(v);
            fraction[k] = v - base[k];
            if (k > 0) stride[k] = stride[k - 1] * s[k - 1];
        }
        const double perSample = static_cast<double>(o.numout) * bps;
        for (int32_t j = 0; j < o.numout && j < 4; ++j) {
            const size_t k = static_cast<size_t>(j);
            double v = 0;
            for (uint32_t corner = 0; validbps && corner < (1u << dims); ++corner) {
                double weight = 1, index = 0;
                for (int32_t d = 0; d < dims; ++d) {
                    const bool up = (corner >> d) & 1u;
                    weight *= up ? fraction[d] : 1 - fraction[d];
                    index += std::min(base[d] + (up ? 1 : 0), std::max(s[d] - 1, 0.0)) * stride[d];
                }
                if (weight > 0) v += weight * SampleAt(f.func, index * perSample + static_cast<double>(j) * bps, bps);
            }
            if (HasPair(f.decode, k)) {
                v = Linear(v, 0, top, f.decode[2 * k], f.decode[2 * k + 1]);
            } else if (HasPair(f.range, k)) {
                v = Linear(v, 0, top, f.range[2 * k], f.range[2 * k + 1]);
            }
            o.Set(j, ClampToPair(v, f.range, k));
        }
        return;
    }
    double p = e[0];
    if (!std::isfinite(p)) p = 0;
    const double lower = std::floor(p);
    const double upper = std::ceil(p);
    const double frac = e[0] - std::floor(e[0]);
    for (int32_t j = 0; j < o.numout && j < 4; ++j) {
        const size_t k = static_cast<size_t>(j);
        double lo = 0, hi = 0;
        if (validbps) {
            const double perSample = static_cast<double>(o.numout) * bps;
            lo = SampleAt(f.func, lower * perSample + static_cast<double>(j) * bps, bps);
            hi = SampleAt(f.func, upper * perSample + static_cast<double>(j) * bps, bps);
        }
        double v = frac * hi + (1 - frac) * lo;
        if (HasPair(f.decode, k)) {
            v = Linear(v, 0, top, f.decode[2 * k], f.decode[2 * k + 1]);
        } else if (HasPair(f.range, k)) {
            v = Linear(v, 0, top, f.range[2 * k], f.range[2 * k + 1]);
        }
        o.Set(j, ClampToPair(v, f.range, k));
    }
}

void Calculator(const TFunc& f, int32_t anzinp, const float (&in)[4], Outputs& o) {
    CalculatorStack stack;
    for (int32_t k = 0; k < anzinp; ++k) {
        const double x = k == 0 ? ClampToPair(in[0], f.domain, 0) : in[k];
        stack.PushNumber(static_cast<float>(x));
    }
    const std::string_view program(reinterpret_cast<const char*>(f.func.data()), f.func.size());
    RunCalculatorFunction(stack, program);
    for (int32_t j = 0; j < o.numout && j < 4; ++j) {
        o.Set(j, ClampToPair(EntryNumber(stack.slots[static_cast<size_t>(j)]), f.range, static_cast<size_t>(j)));
    }
}

// Each function of the array gives the output of its place.
void PerOutput(const TFunc& f, int32_t anzinp, const float (&in)[4], Outputs& o, int32_t level) {
    o.numout = static_cast<int32_t>(std::min<size_t>(f.functions.size(), 4));
    for (int32_t j = 0; j < o.numout; ++j) {
        const TFunc* sub = f.functions[static_cast<size_t>(j)].func.get();
        float v[4] = {0, 0, 0, 0};
        Outputs one{0, {&v[0], &v[1], &v[2], &v[3]}};
        if (sub != nullptr) Evaluate(*sub, anzinp, in, one, level + 1);
        o.Set(j, v[0]);
    }
}

void Evaluate(const TFunc& f, int32_t anzinp, const float (&in)[4], Outputs& o, int32_t level) {
    o.numout = static_cast<int32_t>(f.range.size() / 2);
    switch (f.FunctionType) {
        case kFunctionPerOutput:
            if (level < kMaxStitchDepth) PerOutput(f, anzinp, in, o, level);
            break;
        case 0: Sampled(f, anzinp, in, o); break;
        case 2: Exponential(f, in[0], o); break;
        case 3:
            if (level < kMaxStitchDepth) Stitching(f, in[0], o, level);
            break;
        case 4: Calculator(f, anzinp, in, o); break;
        default:
            for (int32_t j = 0; j < 4; ++j) o.Set(j, 0);
            break;
    }
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void GetFunctionValue(const TFunc* func, int32_t anzinp, float inp, float inp2, float inp3, float inp4,
                      int32_t& numout, float& out1, float& out2, float& out3, float& out4) {
    numout = 0;
    if (!func) return;
    anzinp = std::clamp(anzinp, 1, 4);
    float in[4] = {inp, inp2, inp3, inp4};
    for (int32_t k = anzinp; k < 4; ++k) in[k] = 0;
    Outputs o{0, {&out1, &out2, &out3, &out4}};
    Evaluate(*func, anzinp, in, o, 0);
    numout = o.numout;
    out1 = Finite(out1);
    out2 = Finite(out2);
    out3 = Finite(out3);
    out4 = Finite(out4);
}

}  // namespace halvora
