// Text blocks as tagged plain text: the runs between a BT and its ET become lines of text, each
// preceded by inline tags ("<deltax:12>", "<fon:/F1>", ...) where its position, font, size,
// colour or rotation differ from the run before; the edited text is read back by a small state
// machine and the block is written anew with one Tf, Tm, colour operator and Tj per run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// What the tags set, both when the text is built and when it is read back.
struct BlockTagState {
    float x = 0, y = 0;
    std::u16string font = u"/Arial";
    float size = 12;
    uint32_t colour = 0;  // fill colour, red in the low byte
    float rot = 0;        // degrees
};

// The lines of the block text of the runs fobj .. tobj - 2 (0-based record indexes; the record at
// fobj - 1 is the block's BT marker): a tag line where a value changes, then the run's text. The
// runs after the first are taken by line from the top, then from the left; the record list
// itself is left as it is.
std::vector<std::u16string> BuildBlockText(DocumentState& doc, int32_t fobj, int32_t tobj);

// One run read back: its text and the state in force at its end.
struct BlockRun {
    std::u16string text;
    BlockTagState state;
};

// Reads the block text (line ends separate nothing) into runs; a tag value that does not convert
// leaves the state as it was, a tag of another name does nothing.
std::vector<BlockRun> ReadBlockText(std::u16string_view text);

// The content lines "BT", the Tf, Tm, colour and Tj lines of every run on page pagenr (1-based),
// "ET". scale divides the sizes (the vertical scale in force at BT). A font name that names no
// font of the page is replaced by the default font for new text; such names are appended to
// missing (each once).
std::vector<std::string> BlockContentLines(DocumentState& doc, const std::vector<BlockRun>& runs, int32_t pagenr,
                                           float scale, std::vector<std::u16string>& missing);

// The block text dialog: the lines shown, the edited text on OK (lines joined by "\n"), nothing on
// Cancel.
using BlockTextDialog = std::function<std::optional<std::u16string>(const std::vector<std::u16string>& lines)>;

// "Change" of the text-block tool on the current page: bytes from .. too (inclusive) are the
// block, fobj and tobj its records as above. On OK the block is written anew, the page read again
// and the document marked modified; the user is told of block fonts the page lacks. False (after
// message 53 for undecoded content) when nothing changed.
bool EditTextBlock(DocumentState& doc, int32_t from, int32_t too, int32_t fobj, int32_t tobj,
                   const BlockTextDialog& dialog);

}  // namespace halvora
