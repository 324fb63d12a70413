// PDF functions of types 0 (sampled), 2 (exponential), 3 (stitching) and 4 (calculator): the
// function record, its reader and its evaluator. Tint transforms, shading colours and soft-mask
// transfers all go through GetFunctionValue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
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

// Reads a function: object readobj/readgen when formobj, else the value at the lexer position
// (a direct dictionary, a reference "n g R", or an array of those, which gives a record of type
// kFunctionPerOutput with the array's functions as its `functions`). Always gives a record (empty when nothing could
// be read) and leaves the lexer where it was. Sub-functions that refer back to a function being
// read, or nest too deep, stay unread.
PFunc ReadAFunction(DocumentState& doc, bool formobj, int32_t readobj, int32_t readgen);

// Frees a function and its sub-functions.
inline void DestFunc(PFunc& func) { func.reset(); }

// Evaluates func for its first anzinp inputs (1 to 4). numout gets half the number of /Range
// values (for type 2 without /Range, the number of C0 values; for type 3, the sub-function's);
// out1..out4 get outputs 1..4, outputs beyond the computed count keep their values. A null func
// sets numout to 0 and leaves the outputs. Outputs are always finite numbers.
void GetFunctionValue(const TFunc* func, int32_t anzinp, float inp, float inp2, float inp3, float inp4,
                      int32_t& numout, float& out1, float& out2, float& out3, float& out4);

}  // namespace halvora
