// The page commands of the pages test program, each with its dialog's values as arguments.
#pragma once

#include "document/empty_pages.h"

#include <map>
#include <string>
#include <vector>

namespace pagessteps {

struct Request {
    std::string in;   // "-": no document
    std::string out;  // "-": not saved; splits: the base name of the parts
    std::vector<std::string> passwords;            // for IN
    std::map<std::string, std::string> filepasswords;  // merged inputs by file name
    std::string command;
    std::vector<std::string> args;
};

struct Result {
    bool ok = false;
    int usage = 0;  // non-zero: the command line was wrong
    std::string json;
};

Result Run(const Request& req);

// The page painter's picture of page p for the empty-page search (pages_render.cpp).
std::optional<halvora::RenderedPage> RenderForEmptyTest(halvora::DocumentState& doc, int32_t p, double zoom);

// "1,3-5" -> 1, 3, 4, 5; false on anything else.
bool ParsePages(const std::string& text, std::vector<int>& pages);

}  // namespace pagessteps
