// Test-support program: regenerates page content, rewrites pictures and inline images of a PDF
// file and saves the result. Not part of the product.
//
//   rewrite FILE OUT.pdf [--password P] [--repair] [--pictures MODE] [--inline]
//
// --repair regenerates the content of every page from its objects; --pictures MODE marks every
// decoded picture changed with compression mode MODE (0 automatic, 1 JPEG, 2 JPEG 2000, 3
// JBIG2); --inline writes every inline image anew. Then OUT is saved. Prints
//   {"pages": n, "pictures": k, "inline": m, "not_written": [{"page": p, "object": i, "why": s}],
//    "kept": [objects of pictures that do not decode, saved as loaded]}
// Exit status 0 when OUT was saved, 1 when the save failed, 2 for a wrong command line or a file
// that does not open.
#include "rewrite_steps.h"

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    rewritesteps::Request req;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--password" && i + 1 < argc) {
            req.passwords.emplace_back(argv[++i]);
        } else if (a == "--repair") {
            req.repair = true;
        } else if (a == "--inline") {
            req.inlines = true;
        } else if (a == "--pictures" && i + 1 < argc) {
            const std::string_view m = argv[++i];
            if (m.size() != 1 || m[0] < '0' || m[0] > '3') usage = true;
            req.picturemode = m.empty() ? -1 : m[0] - '0';
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            usage = true;
        } else if (req.in.empty()) {
            req.in = a;
        } else if (req.out.empty()) {
            req.out = a;
        } else {
            usage = true;
        }
    }
    if (usage || req.in.empty() || req.out.empty()) {
        std::fprintf(stderr, "usage: rewrite FILE OUT.pdf [--password P] [--repair] [--pictures MODE] [--inline]\n");
        return 2;
    }
    const rewritesteps::Result r = rewritesteps::Run(req);
    if (!r.reason.empty()) std::fprintf(stderr, "rewrite: %s\n", r.reason.c_str());
    std::fwrite(r.json.data(), 1, r.json.size(), stdout);
    return r.status;
}
