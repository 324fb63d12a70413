// JSON helpers shared by the probe's sections.
#include "probe_sections.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace probe {

std::string JsonString(const std::string& utf8) {
    std::string s = "\"";
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            s += buf;
        } else {
            s += c;
        }
    }
    return s + "\"";
}

std::string JsonNumber(double v) {
    if (!std::isfinite(v)) return "0";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace probe
