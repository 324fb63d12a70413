// The batch watermark run: every file of the list is opened in the document, given its text and
// picture watermarks and written under the same name into a sub-folder beside it. Sources are
// never written; a file that cannot be opened or written is named and the next one is done.
#pragma once

#include "tools/watermark/watermark_settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
struct TPageBox;

// The window service that makes the picture record of a bitmap (with its colour key when
// transparent) and returns its index; nullopt when it cannot.
using PictureRecordMaker = std::function<std::optional<uint32_t>(DocumentState& doc, const dib& picture,
                                                                 bool transparent, uint32_t colour, uint32_t tolerance)>;

// What the add-text dialog's boxes give to the watermark fonts, and the picture service.
struct WatermarkRunOptions {
    bool embed = false;    // "Embed new fonts"
    bool unicode = false;  // "Unicode encoding"
    PictureRecordMaker addpicture;  // without it no picture is added
};

struct WatermarkFileResult {
    std::string source;
    std::string output;
    bool ok = false;
    std::string message;   // why the file was not written
};

struct WatermarkBatchResult {
    std::vector<WatermarkFileResult> files;
    std::string refused;   // set when nothing was run (the sub-folder is not a plain name)
    bool cancelled = false;
    // True only when every file was written.
    bool AllWritten() const;
};

// The output of a source: its folder + the sub-folder + its name.
std::filesystem::path WatermarkOutputOf(const std::filesystem::path& source, const std::string& outdir);

// The point of a text in page points: from the page box's left or right edge and its bottom or
// top edge, the inch values x 72.
struct WatermarkPoint {
    double x = 0, y = 0;
};
WatermarkPoint TextPosition(const TPageBox& box, const TextMark& t);

// The picture's rectangle in page points: left and bottom from the box's left (or right) and
// bottom edges, width and height from the mm fields.
struct PageRect {
    double left = 0, bottom = 0, right = 0, top = 0;
};
PageRect WatermarkPictureRect(const TPageBox& box, const PictureMark& p);

// Whether page n is in the range between the two page fields, given either way round.
bool PageInRange(int64_t n, double first, double last);

// Adds the text watermark to every page of its range of the open document; false when nothing
// was to be added or nothing could be.
bool AddWaterMarksText(DocumentState& doc, const TextMark& t, const WatermarkRunOptions& o);
// Adds the picture watermark likewise, its record made by addpicture.
bool AddWaterMarks(DocumentState& doc, const PictureMark& p, const PictureRecordMaker& addpicture);

// Runs the list. The document holds the last file processed afterwards; its opacity of new
// objects is as it was. Progress is shown per file and a cancel stops before the next file.
WatermarkBatchResult RunWatermarkBatch(DocumentState& doc, const WatermarkSettings& s, const WatermarkRunOptions& o);

}  // namespace halvora
