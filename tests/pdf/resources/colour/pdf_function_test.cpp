// Evaluation of sampled, exponential, stitching and calculator functions on records made by hand,
// including the judged faults: zero-width intervals and outputs that are no numbers.
#include "pdf/resources/pdf_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace halvora {
namespace {

struct Result {
    int32_t numout = -1;
    float out[4] = {-7, -7, -7, -7};  // outputs not written keep this
};

Result Eval(const TFunc& f, std::initializer_list<float> inputs) {
    float in[4] = {0, 0, 0, 0};
    int32_t k = 0;
    for (float v : inputs) in[k++] = v;
    Result r;
    GetFunctionValue(&f, k, in[0], in[1], in[2], in[3], r.numout, r.out[0], r.out[1], r.out[2], r.out[3]);
    return r;
}

// Samples of bps bits, most significant bit first.
std::vector<uint8_t> Pack(const std::vector<uint64_t>& samples, int bps) {
    std::vector<uint8_t> data((samples.size() * static_cast<size_t>(bps) + 7) / 8, 0);
    size_t bit = 0;
    for (uint64_t s : samples) {
        for (int i = bps - 1; i >= 0; --i, ++bit) {
            if ((s >> i) & 1) data[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        }
    }
    return data;
}

PFunc Sampled(std::vector<float> size, int bps, std::vector<uint64_t> samples, std::vector<float> range,
              std::vector<float> domain) {
    auto f = std::make_unique<TFunc>();
    f->FunctionType = 0;
    f->size = std::move(size);
    f->BitsPerSample = bps;
    f->func = Pack(samples, bps);
    f->rlen = static_cast<int32_t>(f->func.size());
    f->range = std::move(range);
    f->domain = std::move(domain);
    return f;
}

PFunc Exponential(std::vector<float> c0, std::vector<float> c1, float n, std::vector<float> domain = {0, 1}) {
    auto f = std::make_unique<TFunc>();
    f->FunctionType = 2;
    f->c0 = std::move(c0);
    f->c1 = std::move(c1);
    f->n = n;
    f->domain = std::move(domain);
    return f;
}

PFunc Calculator(std::string_view program, std::vector<float> range, std::vector<float> domain = {0, 1}) {
    auto f = std::make_unique<TFunc>();
    f->FunctionType = 4;
    f->func.assign(program.begin(), program.end());
    f->rlen = static_cast<int32_t>(f->func.size());
    f->range = std::move(range);
    f->domain = std::move(domain);
    return f;
}

TEST(PdfFunction, Exponential) {
    const PFunc rgb = Exponential({1, 0, 0}, {0, 0, 1}, 1);
    Result r = Eval(*rgb, {0.25f});
    EXPECT_EQ(r.numout, 3);  // no /Range: the number of C0 values
    EXPECT_FLOAT_EQ(r.out[0], 0.75f);
    EXPECT_FLOAT_EQ(r.out[1], 0);
    EXPECT_FLOAT_EQ(r.out[2], 0.25f);
    EXPECT_FLOAT_EQ(r.out[3], -7);

    // The input is clamped to the domain, the output to the range; C0 0 and C1 1 when missing.
    PFunc squared = Exponential({0}, {2}, 2);
    squared->range = {0, 1};
    EXPECT_FLOAT_EQ(Eval(*squared, {0.5f}).out[0], 0.5f);
    EXPECT_FLOAT_EQ(Eval(*squared, {0.9f}).out[0], 1);
    PFunc defaults = Exponential({}, {}, 1);
    defaults->range = {0, 1, 0, 1};
    r = Eval(*defaults, {3});
    EXPECT_EQ(r.numout, 2);
    EXPECT_FLOAT_EQ(r.out[0], 1);
    EXPECT_FLOAT_EQ(r.out[1], 1);
}

TEST(PdfFunction, SampledInterpolatesTheFirstInput) {
    const PFunc f = Sampled({2}, 8, {0, 255}, {0, 1}, {0, 1});
    struct Case {
        float x, out;
    };
    for (const Case c : {Case{0.5f, 0.5f}, {0, 0}, {1, 1}, {1.5f, 1}, {-3, 0}, {0.25f, 0.25f}}) {
        SCOPED_TRACE(c.x);
        const Result r = Eval(*f, {c.x});
        EXPECT_EQ(r.numout, 1);
        EXPECT_NEAR(r.out[0], c.out, 1e-6);
    }
}

TEST(PdfFunction, SampledBitWidths) {
    for (int bps : {1, 2, 4, 8, 12, 16, 24, 32}) {
        SCOPED_TRACE(bps);
        const uint64_t top = (uint64_t{1} << bps) - 1;
        // Three samples of two outputs each: (0, top), (top, 0), (top, top).
        const PFunc f = Sampled({3}, bps, {0, top, top, 0, top, top}, {0, 1, 0, 1}, {0, 1});
        Result r = Eval(*f, {0});
        EXPECT_EQ(r.numout, 2);
        EXPECT_NEAR(r.out[0], 0, 1e-6);
        EXPECT_NEAR(r.out[1], 1, 1e-6);
        r = Eval(*f, {0.25f});  // halfway between samples 0 and 1
        EXPECT_NEAR(r.out[0], 0.5, 1e-6);
        EXPECT_NEAR(r.out[1], 0.5, 1e-6);
        r = Eval(*f, {1});
        EXPECT_NEAR(r.out[0], 1, 1e-6);
        EXPECT_NEAR(r.out[1], 1, 1e-6);
    }
}

TEST(PdfFunction, SampledEncodeDecodeAndSeveralInputs) {
    // /Encode reversed: the bottom of the domain reads the last sample.
    PFunc f = Sampled({3}, 8, {0, 51, 255}, {0, 1}, {0, 1});
    f->encode = {2, 0};
    EXPECT_NEAR(Eval(*f, {0}).out[0], 1, 1e-6);
    EXPECT_NEAR(Eval(*f, {1}).out[0], 0, 1e-6);
    // /Decode maps the samples in place of /Range; the range still clamps.
    f->encode.clear();
    f->decode = {1, 0};
    EXPECT_NEAR(Eval(*f, {0.5f}).out[0], 0.8, 1e-6);
    f->decode = {0, 2};
    EXPECT_NEAR(Eval(*f, {1}).out[0], 1, 1e-6);

    // Two inputs on a 2 x 2 grid: position e1 + 2 e2.
    const PFunc grid = Sampled({2, 2}, 8, {0, 85, 170, 255}, {0, 1}, {0, 1, 0, 1});
    EXPECT_NEAR(Eval(*grid, {0, 1}).out[0], 170 / 255.0, 1e-6);
    EXPECT_NEAR(Eval(*grid, {1, 1}).out[0], 1, 1e-6);
    EXPECT_NEAR(Eval(*grid, {1, 0}).out[0], 85 / 255.0, 1e-6);
    // Between the samples: interpolated along both inputs from the four around the point.
    const PFunc saddle = Sampled({2, 2}, 8, {0, 255, 255, 0}, {0, 1}, {0, 1, 0, 1});
    EXPECT_NEAR(Eval(*saddle, {0.5f, 0.5f}).out[0], 0.5, 1e-6);
    EXPECT_NEAR(Eval(*saddle, {0.25f, 0}).out[0], 0.25, 1e-6);
    EXPECT_NEAR(Eval(*saddle, {0.25f, 1}).out[0], 0.75, 1e-6);
    EXPECT_NEAR(Eval(*saddle, {0, 0.75f}).out[0], 0.75, 1e-6);
}

TEST(PdfFunction, SampledDataShorterThanItsSamplesReadsZero) {
    PFunc f = Sampled({4}, 8, {255, 255}, {0, 1}, {0, 1});
    EXPECT_NEAR(Eval(*f, {0}).out[0], 1, 1e-6);
    EXPECT_NEAR(Eval(*f, {1}).out[0], 0, 1e-6);
    // Bit widths outside 1..32 read nothing.
    f->BitsPerSample = 0;
    EXPECT_NEAR(Eval(*f, {0}).out[0], 0, 1e-6);
    f->BitsPerSample = 64;
    EXPECT_NEAR(Eval(*f, {0}).out[0], 0, 1e-6);
}

TEST(PdfFunction, ZeroWidthIntervalsMapToTheirFirstValue) {
    // A domain of zero width: every input maps to the first encode value, sample 0.
    PFunc f = Sampled({2}, 8, {51, 255}, {0, 1}, {0.5f, 0.5f});
    const Result r = Eval(*f, {0.5f});
    EXPECT_NEAR(r.out[0], 0.2, 1e-6);
    EXPECT_TRUE(std::isfinite(r.out[0]));
}

// A stitching function of two exponential pieces: 0..1 over [0, 0.5) and 10..20 over [0.5, 1].
PFunc TwoPieces() {
    auto f = std::make_unique<TFunc>();
    f->FunctionType = 3;
    f->domain = {0, 1};
    f->bounds = {0.5f};
    f->encode = {0, 1, 0, 1};
    f->range = {0, 100};
    f->functions.push_back({0, 0, Exponential({0}, {1}, 1)});
    f->functions.push_back({0, 0, Exponential({10}, {20}, 1)});
    return f;
}

TEST(PdfFunction, Stitching) {
    const PFunc f = TwoPieces();
    struct Case {
        float x, out;
    };
    for (const Case c : {Case{0.25f, 0.5f}, {0.5f, 10}, {0.75f, 15}, {1, 20}, {2, 20}, {-1, 0}}) {
        SCOPED_TRACE(c.x);
        const Result r = Eval(*f, {c.x});
        EXPECT_EQ(r.numout, 1);  // the sub-function's count
        EXPECT_NEAR(r.out[0], c.out, 1e-5);
    }
}

TEST(PdfFunction, StitchingEdges) {
    // A bound at the top of the domain gives a last piece of zero width: its first encode value.
    PFunc f = TwoPieces();
    f->bounds = {1};
    f->encode = {0, 1, 0.3f, 1};
    EXPECT_NEAR(Eval(*f, {1}).out[0], 13, 1e-5);

    // Without /Domain nothing is computed; the count is the function's own /Range.
    f->domain.clear();
    const Result r = Eval(*f, {0.5f});
    EXPECT_EQ(r.numout, 1);
    EXPECT_FLOAT_EQ(r.out[0], -7);

    // A piece that could not be read gives nothing.
    PFunc missing = TwoPieces();
    missing->functions[1].func.reset();
    EXPECT_FLOAT_EQ(Eval(*missing, {0.75f}).out[0], -7);
}

TEST(PdfFunction, Calculator) {
    // The first input is clamped to the domain; outputs are clamped to the range.
    const PFunc f = Calculator("{ 2 mul dup }", {0, 1.5f, 0, 10});
    Result r = Eval(*f, {5});
    EXPECT_EQ(r.numout, 2);
    EXPECT_FLOAT_EQ(r.out[0], 1.5f);
    EXPECT_FLOAT_EQ(r.out[1], 2);

    // A popped slot keeps its value.
    const PFunc popped = Calculator("{ pop }", {0, 1});
    EXPECT_FLOAT_EQ(Eval(*popped, {0.25f}).out[0], 0.25f);

    // Several inputs are pushed in order; only the first is clamped.
    const PFunc three = Calculator("{ 3 1 roll }", {-9, 9, -9, 9, -9, 9});
    r = Eval(*three, {2, 3, 4});
    EXPECT_FLOAT_EQ(r.out[0], 4);
    EXPECT_FLOAT_EQ(r.out[1], 1);
    EXPECT_FLOAT_EQ(r.out[2], 3);

    // Without /Range nothing is counted.
    const PFunc norange = Calculator("{ 1 }", {});
    EXPECT_EQ(Eval(*norange, {0}).numout, 0);
}

TEST(PdfFunction, OutputsAreAlwaysNumbers) {
    const PFunc f = Calculator("{ neg sqrt 0 ln }", {-1e30f, 1e30f, -1e30f, 1e30f});
    const Result r = Eval(*f, {1});
    EXPECT_FLOAT_EQ(r.out[0], 0);  // sqrt(-1)
    EXPECT_FLOAT_EQ(r.out[1], -1e30f);
    const PFunc exponent = Exponential({0}, {1}, 0.5f, {-1, 1});
    EXPECT_FLOAT_EQ(Eval(*exponent, {-1}).out[0], 0);
}

TEST(PdfFunction, OtherTypesAndNoFunction) {
    auto f = std::make_unique<TFunc>();
    f->FunctionType = 1;
    f->range = {0, 1, 0, 1, 0, 1};
    const Result r = Eval(*f, {0.5f});
    EXPECT_EQ(r.numout, 3);
    for (float v : r.out) EXPECT_FLOAT_EQ(v, 0);

    Result none;
    GetFunctionValue(nullptr, 1, 0.5f, 0, 0, 0, none.numout, none.out[0], none.out[1], none.out[2], none.out[3]);
    EXPECT_EQ(none.numout, 0);
    EXPECT_FLOAT_EQ(none.out[0], -7);
}

}  // namespace
}  // namespace halvora
