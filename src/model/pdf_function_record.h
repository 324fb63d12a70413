// A PDF function as read: type 0 (sampled), 2 (exponential), 3 (stitching) or 4 (calculator),
// with its sub-functions. Colour spaces, shadings and soft masks own the records they read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvora {

struct TFunc;

// A function record owned by whoever holds it (a colour space, a shading, a parent function).
using PFunc = std::unique_ptr<TFunc>;

// One entry of a stitching function's /Functions.
struct TFuncInfo {
    int32_t obj = 0;  // object number, or the file position of a direct dictionary's "<<"
    int32_t gen = 0;  // generation number, or -1 for a direct dictionary
    PFunc func;       // the sub-function once read; null when it could not be read
};

// The FunctionType of an array of functions given where one function may stand (a shading's
// /Function): each takes the same inputs and gives one output, in order.
constexpr int32_t kFunctionPerOutput = -1;

struct TFunc {
    int32_t rlen = 0;  // bytes of decoded stream data in func
    int32_t len = 0;   // the stream's /Length
    int32_t order = 1;
    int32_t FunctionType = 0;
    int32_t BitsPerSample = 0;
    std::vector<TFuncInfo> functions;
    std::vector<float> bounds;
    std::vector<float> c0;
    std::vector<float> c1;
    std::vector<float> range;   // min max per output
    std::vector<float> domain;  // min max per input
    std::vector<float> size;    // samples per input
    std::vector<float> encode;
    std::vector<float> decode;
    float n = 0;  // exponent of type 2
    std::vector<std::string> filters;
    bool lensetted = false;
    bool filtersetted = false;
    std::vector<uint8_t> func;  // samples of type 0, program text of type 4
};

// Frees a function and its sub-functions.
inline void DestFunc(PFunc& func) { func.reset(); }

}  // namespace halvora
