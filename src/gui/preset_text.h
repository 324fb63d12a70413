// The add-text dialog preset by the tools that bring their own text (dimension labels, date and
// text stamps): the text, its angle, size and colour, the justification buttons hidden where the
// tool places the text itself. A run over all pages asks once and reuses the answer.
#pragma once

#include "edit/text/new_text.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace halvora {

class TMainForm;

struct PresetText {
    QString text;
    bool selectall = false;
    bool hidejustify = false;
    std::optional<double> angle;
    std::optional<int32_t> size;
    std::optional<uint32_t> colour;  // 0xRRGGBB
};

// Adds the text at page pixel (x, y) of the current page. With reuse holding an answer the dialog
// is not shown and that answer is added; otherwise the dialog's answer is kept in reuse (when
// given). False when cancelled (a preview is taken back) or nothing was added.
bool AddPresetText(TMainForm& form, int32_t x, int32_t y, const PresetText& preset,
                   std::optional<NewTextValues>* reuse = nullptr);

}  // namespace halvora
