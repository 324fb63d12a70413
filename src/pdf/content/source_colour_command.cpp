// Colour operators that give a mark the colour its source content set, in the space it set it.
#include "pdf/content/source_colour_command.h"

#include "model/document_state.h"
#include "pdf/content/colour_command.h"
#include "pdf/resources/colour_space_record.h"

#include <charconv>

namespace halvora {

namespace {

bool ConvertsColours(const ObjectEditState& e) {
    return e.tocalrgb || e.toblack || e.toyellow || e.tomagenta || e.tocyan || e.toblackwhite || e.tograyscale;
}

std::string CmykCommand(const std::array<float, 4>& cmyk, bool gross) {
    std::string line;
    for (const float v : cmyk) {
        // The shortest text that reads back as the same number, so "0.18" stays "0.18".
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
        line.append(text, written.ec == std::errc() ? written.ptr : text).push_back(' ');
    }
    return line + (gross ? "K" : "k");
}

std::string SpaceCommand(const TSourceSide& side, bool gross) {
    std::string line = side.space + (gross ? " CS" : " cs");
    if (!side.operands.empty()) line += " " + side.operands + (gross ? " SCN" : " scn");
    return line;
}

}  // namespace

SourceColourCommands::SourceColourCommands(DocumentState& doc, int32_t page, bool keep)
    : doc_(doc),
      page_(page),
      keepcmyk_(keep && !ConvertsColours(doc.objectedit)),
      keepspaces_(keepcmyk_ && !doc.objectedit.UseCMYK) {}

std::string SourceColourCommands::Command(const ttext& t, bool gross) {
    const uint32_t colour = gross ? t.col1 : t.col2;
    const std::optional<TSourceSide>* side = nullptr;
    if (t.gstate->sourcecolours) side = gross ? &t.gstate->sourcecolours->stroke : &t.gstate->sourcecolours->fill;
    // An edit that gave the mark another colour leaves how the source set it behind.
    if (side && *side && (*side)->shown == colour) {
        const TSourceSide& s = **side;
        if (s.cmyk && keepcmyk_) return CmykCommand(*s.cmyk, gross);
        if (!s.cmyk && keepspaces_ && SpaceOnPage(s)) return SpaceCommand(s, gross);
    }
    return getColorCommand(doc_, colour, gross);
}

// The page names the very space under that name in its own resources: a mark moved to another
// page, where the name is missing or stands for another space, is written in device colours.
bool SourceColourCommands::SpaceOnPage(const TSourceSide& side) {
    const auto [at, added] = spaces_.try_emplace({side.space, side.spacepos}, false);
    if (added) {
        for (const TTColor& c : doc_.colour.colors) {
            if (c.pos == side.spacepos && !c.isrenamedfromXObject && ColourSpaceNamed(c, side.space, page_)) {
                at->second = true;
                break;
            }
        }
    }
    return at->second;
}

}  // namespace halvora
