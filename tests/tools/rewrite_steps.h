// The work of the rewrite test program: open, regenerate, rewrite pictures, save.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace rewritesteps {

struct Request {
    std::string in, out;
    std::deque<std::string> passwords;
    bool repair = false;
    bool inlines = false;
    int32_t picturemode = -1;  // -1: pictures as loaded
};

struct Result {
    int status = 2;      // 0 saved, 1 save failed, 2 not opened
    std::string json;    // the summary line
    std::string reason;  // why it failed
};

Result Run(const Request& req);

}  // namespace rewritesteps
