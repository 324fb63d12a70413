// The search in all files of a folder tree without the window: one line per file that holds the
// text ("file<TAB>texts of the objects with the hit"), as the results window lists them.
//   foldersearch FOLDER TEXT
#include "edit/text/folder_search.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: foldersearch FOLDER TEXT\n");
        return 2;
    }
    halvora::HeadlessServices hs;
    auto doc = std::make_unique<halvora::DocumentState>(hs.services());
    halvora::FolderSearchCallbacks callbacks;
    callbacks.hit = [](const halvora::FolderSearchHit& hit) {
        std::printf("%s\t%s\n", hit.file.c_str(), halvora::ToUtf8(hit.findspot).c_str());
    };
    try {
        halvora::SearchInAllFiles(*doc, argv[1], halvora::FromUtf8(argv[2]), callbacks);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "foldersearch: %s\n", e.what());
        return 1;
    }
    return 0;
}
