// The main menu's commands on page objects: objects to and from other documents (or another
// running program) through the clipboard, keeping only the selection, restacking, the bulk
// deletions by colour, ungrouping and splitting paths, opacity, the page's background and text
// colours, the colour conversions, background pictures and print marks.
#pragma once

#include <QByteArray>

namespace halvora {

class TMainForm;

// The clipboard carries the one-page PDF file under both types.
inline constexpr char kObjectClipboardType[] = "application/x-zavezodazidadedeved";
inline constexpr char kPdfClipboardType[] = "application/pdf";

// "Copy to other pdf file": the selection of the current page on the clipboard. False (the
// clipboard as it was) when nothing could be written.
bool CopytoOtherFileExecute(TMainForm& form);

// The clipboard's PDF file (the private type first): empty when it holds none.
QByteArray ClipboardPdf();

// "Paste from other pdf file": the clipboard's objects onto the current page, selected.
bool PasteFromOtherFileExecute(TMainForm& form);

// "Paste from other pdf file and select position": the pasted objects follow the pointer until
// a press places them.
void PasteOtherSelectExecute(TMainForm& form);

void ConnectObjectCommands(TMainForm& form);

}  // namespace halvora
