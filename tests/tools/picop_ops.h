// The operations of the picture-operation program: each takes the frame and its arguments.
#pragma once

#include "imageeditor/image_frame.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace picop {

struct Outcome {
    bool done = true;    // false: the operation did not apply (reason in `why`)
    std::string why;
    int64_t count = 0;   // a number the operation gives (colours counted, pixels selected)
};

using Args = std::vector<std::string>;
struct Op {
    size_t minArgs = 0;
    std::function<Outcome(halvora::ImageFrame&, const Args&)> run;
};

// Operations by name; filled by the Register* calls of the picop_*.cpp files.
std::map<std::string, Op>& Ops();

// Number arguments; a bad number throws std::invalid_argument.
int32_t Int(const std::string& s);
double Real(const std::string& s);

void RegisterFrameOps();
void RegisterPixelOps();

}  // namespace picop
