// Test-support program: runs the page list's and the bookmark editor's commands on a PDF file in
// order and saves the result. Not part of the product.
//
//   pagelist IN.pdf OUT.pdf [--password P] CMD...      (OUT "-": no save)
//
// Commands (pages and bookmark nodes counted from 1, nodes in tree order):
//   select PAGES   drop PAGE|end   up N   down N   start   end   mark   unmark   hide   show
//   bookmark new|child TITLE PAGE X Y     (X, Y in points from the page's top-left corner; the new
//                                          node is a sibling, or a child, of the last one made)
//   bookmark-move up|down|out|in NODE
//   codec                                 (every page through the content editor's text and back)
//   crop L T R B [all]   nocrop           (inches; the current page is the first one selected)
//   white PAGE                            (crop box fitted to the page's ink)
// Prints {"result": R, "order": [...], "captions": [...], "states": [...], "outline": [...]};
// R is "ok" and the exit status 0 only when every command ran and the save succeeded; a file that
// does not open, or opens without pages, exits 2.
#include "pagelist_steps.h"

#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"
#include "offscreen_application.h"
#include "probe_sections.h"
#include "tool_server.h"


#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

int RunPagelist(int argc, char** argv) {
    using namespace halvora;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> passwords;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--password" && i + 1 < args.size()) {
            passwords.push_back(args[++i]);
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() < 2) {
        std::fprintf(stderr, "usage: pagelist IN.pdf OUT.pdf [--password P] CMD...\n");
        return 2;
    }
    halvora::testing::NeedOffscreenApplication();
    HeadlessServices hs;
    hs.prompter = PresetPrompter(std::deque<std::string>(passwords.begin(), passwords.end()));
    DocumentState doc(hs.services());
    // A document without pages has no page list to work on: it counts as not opened.
    if (!openthePDFnow(doc, rest[0]) || doc.pages.count == 0) {
        std::fprintf(stderr, "pagelist: cannot open %s\n", rest[0].c_str());
        return 2;
    }
    pageliststeps::Run run(doc);
    for (const TPageRec& page : doc.pages) run.sourceobjs.push_back(page.obj);

    std::string result = "ok";
    size_t i = 2;
    while (i < rest.size()) {
        if (!pageliststeps::RunCommand(run, rest, i)) {
            result = run.error;
            break;
        }
    }
    if (result == "ok" && rest[1] != "-" && SavePDFNEW(doc, rest[1]) != 1) result = "cannot save " + rest[1];
    const std::string json = "{\"result\": " + probe::JsonString(result) + ", " + pageliststeps::StateJson(run) + "}\n";
    std::fwrite(json.data(), 1, json.size(), stdout);
    if (result != "ok") std::fprintf(stderr, "pagelist: %s\n", result.c_str());
    return result == "ok" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return halvora::testing::ServeOrRun(argc, argv, RunPagelist); }
