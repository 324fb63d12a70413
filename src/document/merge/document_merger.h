// The document merger: one new PDF file with all pages of a list of PDF files, in list order,
// under one new page tree, with the inputs' outlines gathered into one tree, a new information
// dictionary from the information page and a new catalog. Every input is read by a pass of the
// merger's own, so the open document is not touched; encrypted inputs and those this pass cannot
// read go through the security pre-pass (passwords through the Prompter) in memory.
#pragma once

#include "pdf/file/document_info.h"
#include "platform/services.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

struct MergeSettings {
    // The information page's texts and dates, and the time-zone bias (minutes, UTC - local) for
    // dates that are not the loaded ones (those keep their own zone).
    const DocumentInfoState* info = nullptr;
    int32_t bias = 0;
    // The version box at the call: 0..5 for "1.2".."1.7"; it picks the header.
    int32_t versionbox = -1;
    // Numbered user-interface texts.
    std::function<std::u16string(int)> message;
};

struct MergeResult {
    int32_t result = 0;        // 1 when the output file was written
    int32_t versionbox = -1;   // the version of the last input read (else as it was)
    int32_t pages = 0;         // pages in the merged file
    int32_t merged = 0;        // inputs whose pages went in
    std::vector<std::string> failed;  // inputs left out
};

// Merges the files of `inputs` into fn0 (written atomically).
MergeResult MergeFiles(Services services, const MergeSettings& settings, const std::string& fn0,
                       const std::vector<std::string>& inputs);

// The merger as the document commands call it: settings from the document, guarded by
// inopenfile; afterwards the version box shows the last input's version. 1 when fn0 was written;
// 0 when a reading or merge runs already or fn0 could not be written.
int32_t AddPDFs2One(DocumentState& doc, const std::string& fn0, const std::vector<std::string>& inputs,
                    MergeResult* details = nullptr);

}  // namespace halvora
