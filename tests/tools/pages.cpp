// Test-support program: opens a PDF file, runs one page command with its dialog's values as
// arguments and saves the result. Not part of the product.
//
//   pages IN.pdf OUT.pdf [--password P] [--passwords LIST] CMD [ARG...]
//
// IN "-" starts without a document (then `add` writes the merged file as OUT itself); OUT "-"
// saves nothing (splits: OUT is the parts' base name).
// LIST is a file of lines "file|password" answering the password questions of merged inputs.
// Prints {"result": R, "pages": n, "files": [...], "removed_objects": n, "messages": [...]};
// R is "ok" and the exit status 0 only when everything succeeded (2: wrong command line).
#include "pages_steps.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

bool ReadPasswordList(const std::string& name, std::map<std::string, std::string>& out) {
    std::ifstream f(name);
    if (!f) return false;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t bar = line.find('|');
        if (bar != std::string::npos) out[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    pagessteps::Request req;
    bool usage = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (positional.size() < 3 && a == "--password" && i + 1 < argc) {
            req.passwords.emplace_back(argv[++i]);
        } else if (positional.size() < 3 && a == "--passwords" && i + 1 < argc) {
            usage |= !ReadPasswordList(argv[++i], req.filepasswords);
        } else {
            positional.emplace_back(a);
        }
    }
    if (positional.size() < 3) usage = true;
    if (!usage) {
        req.in = positional[0];
        req.out = positional[1];
        req.command = positional[2];
        req.args.assign(positional.begin() + 3, positional.end());
    }
    pagessteps::Result r;
    if (!usage) r = pagessteps::Run(req);
    if (usage || r.usage) {
        std::fprintf(stderr,
                     "usage: pages IN.pdf OUT.pdf [--password P] [--passwords LIST] CMD [ARG...]\n"
                     "  CMD: add F... | insert N F... | alternate F | delete PAGES | extract PAGES | split PAGES |\n"
                     "       split-bookmarks L | split-text T | double | reduce |\n"
                     "       remove text|pictures|invalid|empty|duplicates | scale N P | move N X Y\n");
        return 2;
    }
    std::fwrite(r.json.data(), 1, r.json.size(), stdout);
    return r.ok ? 0 : 1;
}
