// The colour operators of marks written anew (a regenerated page, pasted objects): each side set
// again as the source content set it, while the mark still shows that colour.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace halvora {

class DocumentState;

class SourceColourCommands {
public:
    // page: the 1-based page the operators are written into. With keep false, or while the
    // document converts colours (calibrated RGB, plates, black and white, grey, CMYK for named
    // spaces), every side is written in the colour model of the rest of the page.
    SourceColourCommands(DocumentState& doc, int32_t page, bool keep = true);

    // The fill (gross false) or stroke colour operator of the mark: its DeviceCMYK components,
    // or its named space and operands where the page holds that space under that name; else
    // its colour as getColorCommand writes it.
    std::string Command(const ttext& t, bool gross);

private:
    bool SpaceOnPage(const TSourceSide& side);

    DocumentState& doc_;
    int32_t page_;
    bool keepcmyk_;
    bool keepspaces_;
    std::map<std::pair<std::string, int32_t>, bool> spaces_;  // by name and position: on the page
};

}  // namespace halvora
