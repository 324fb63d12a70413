// Test-support program: runs object-editing steps on one page of a PDF file and saves the result.
// Not part of the product.
//
//   edit IN.pdf OUT.pdf [--password P] [--page N] [--positions] [--steps FILE] < STEPS
//
// The steps come from FILE when given, else from the standard input; with FILE the tool can also
// serve many runs in one process (tool_server.h). One step a line on page N (default 1): select all|text|paths|pictures, select-rect X1 Y1 X2 Y2
// [surround], move DX DY, rotate DEG, scale PCT, skew XDEG YDEG, mirror, flip, align MODE (0 to
// 10), delete, copy, paste [back], top, bottom, undo; the object steps of object_steps.cpp (shape,
// path, color, width, fill, opacity, ungroup, split, redact X1 Y1 X2 Y2); the text steps of
// text_steps.cpp (runs, font, addtext, outline K|all, ...); page N makes the following steps work on page N; defer
// leaves the pages that later steps change uninterpreted. Lengths and positions are points, positions
// from the lower-left corner of the page's effective page box. OUT "-" saves nothing. Prints
//   {"result": R, "steps": [{"step": "move", "selected": N, "content_sha256": "..."}, ...]}
// R and the exit status are 0 when every step ran and the save succeeded, else 1, with the
// reason on stderr; OUT is then untouched. A redaction that left something under its area (an
// annotation, a picture that could not be decoded, a form that could not be split) makes them 2,
// with what it left on stderr; OUT is saved. --positions adds to every step "positions": [[x, y],
// ...], where each drawable record of the page lies (paths by their first point, text runs by
// their start, pictures by their origin).
#include "edit_steps.h"
#include "tool_server.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

int RunEdit(int argc, char** argv) {
    std::string in;
    std::string out;
    std::string stepfile;
    std::deque<std::string> passwords;
    int32_t page = 1;
    bool usage = false;
    bool positions = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--password" && i + 1 < argc) {
            passwords.emplace_back(argv[++i]);
        } else if (a == "--page" && i + 1 < argc) {
            try {
                page = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                usage = true;
            }
        } else if (a == "--steps" && i + 1 < argc) {
            stepfile = argv[++i];
        } else if (a == "--positions") {
            positions = true;
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            usage = true;
        }
    }
    if (usage || in.empty() || out.empty()) {
        std::fprintf(stderr, "usage: edit IN.pdf OUT.pdf [--password P] [--page N] [--positions] [--steps FILE] < STEPS\n");
        return 2;
    }
    std::string steps;
    if (!stepfile.empty()) {
        std::ifstream file(stepfile, std::ios::binary);
        if (!file.is_open()) {
            std::fprintf(stderr, "edit: cannot read the steps from %s\n", stepfile.c_str());
            return 2;
        }
        std::ostringstream text;
        text << file.rdbuf();
        steps = text.str();
    } else {
        for (std::string line; std::getline(std::cin, line);) steps += line + "\n";
    }
    const editsteps::RunResult r = editsteps::Run(in, out, std::move(passwords), page, steps, positions);
    if (!r.reason.empty()) std::fprintf(stderr, "edit: %s\n", r.reason.c_str());
    std::fwrite(r.json.data(), 1, r.json.size(), stdout);
    return !r.ok ? 1 : r.partial ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) { return halvora::testing::ServeOrRun(argc, argv, RunEdit); }
