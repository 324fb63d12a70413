// The kinds of the test-support program `exports` (exports.cpp). Each kind is one export run on
// an open document; a source file adds its kinds by defining registrations at namespace scope:
//
//   namespace {
//   bool RunSvg(exports::Request& r) { ... r.files.push_back(name); return true; }
//   const exports::Registration svg{"svg", RunSvg};
//   }
//
// Files named tests/tools/exports_*.cpp are built into the program without further edits. Kinds
// that paint pages need Qt: their files are named exports_painted_*.cpp and make the program
// `exports_painted` beside it, which `exports` runs for those kinds, so that the other kinds start
// without loading Qt. A kind that the program knows but nothing registers prints "not available"
// and exits 2.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {
class DocumentState;
}

namespace exports {

// What one run asks for. Options not given on the command line are empty.
struct Request {
    halvora::DocumentState& doc;
    std::string target;               // the file, or the folder for kinds writing several files
    std::optional<int> from;          // --from A (1-based page)
    std::optional<int> to;            // --to B
    std::optional<double> res;        // --res R
    std::optional<int> compression;   // --compression C
    bool invisible = false;           // --invisible
    std::vector<std::string> files;   // filled by the kind: every file it wrote
};

// Runs the export; true when it wrote what was asked. Messages the export shows are collected
// by the program itself.
using Run = bool (*)(Request& request);

// Adds a kind to the program's table while the program starts.
struct Registration {
    Registration(std::string_view kind, Run run);
};

}  // namespace exports
