// The input/output failure of the program's data files and temporary files: a failed or short
// transfer, a damaged count, a folder that cannot be used. Callers catch it where a file is read.
#pragma once

#include <stdexcept>
#include <string>

namespace halvora {

class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace halvora
