// Commands on the whole open document that the File, Advanced and Options menus reach: closing
// it, the stream-length repair, removing unused objects into a new file, the picture compression
// and JPEG quality settings, and converting all text into outlines.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace halvora {

class TMainForm;

// The file dialogs and questions of these commands; tests replace them. nullopt: cancelled.
struct DocumentMenuDialogs {
    std::function<std::optional<std::string>()> askSaveName;
    // "Close...": Yes 1, No 0, Cancel -1.
    std::function<int()> askSaveBeforeClose;
    // "Set JPEG compression quality...": the compression (100 - quality), nullopt when cancelled.
    std::function<std::optional<int>(int compression)> askJpegCompression;
};
DocumentMenuDialogs& DocumentMenuAnswers(TMainForm& form);

// "Close...": after the question for a modified document the window is empty. False when the
// document stays open (cancelled, or the save failed).
bool CloseBtnExecute(TMainForm& form);

void ConnectDocumentMenuCommands(TMainForm& form);

}  // namespace halvora
