// PDF functions of types 0 (sampled), 2 (exponential), 3 (stitching) and 4 (calculator): the
// reader and the evaluator of the function record. Tint transforms, shading colours and soft-mask
// transfers all go through GetFunctionValue.
#pragma once

#include "model/pdf_function_record.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Reads a function: object readobj/readgen when formobj, else the value at the lexer position
// (a direct dictionary, a reference "n g R", or an array of those, which gives a record of type
// kFunctionPerOutput with the array's functions as its `functions`). Always gives a record (empty when nothing could
// be read) and leaves the lexer where it was. Sub-functions that refer back to a function being
// read, or nest too deep, stay unread.
PFunc ReadAFunction(DocumentState& doc, bool formobj, int32_t readobj, int32_t readgen);

// Evaluates func for its first anzinp inputs (1 to 4). numout gets half the number of /Range
// values (for type 2 without /Range, the number of C0 values; for type 3, the sub-function's);
// out1..out4 get outputs 1..4, outputs beyond the computed count keep their values. A null func
// sets numout to 0 and leaves the outputs. Outputs are always finite numbers.
void GetFunctionValue(const TFunc* func, int32_t anzinp, float inp, float inp2, float inp3, float inp4,
                      int32_t& numout, float& out1, float& out2, float& out3, float& out4);

}  // namespace halvora
