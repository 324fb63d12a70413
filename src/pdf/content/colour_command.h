// The colours, opacities and pictures that new content is written with: the text of a colour
// operator in the colour model in force, the graphics state of a stroke and fill opacity, and a
// picture placed on a page in a rectangle.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// The colour operator for colour (red in the low byte) in the first colour mode set: calibrated
// RGB, one CMYK plate as grey, black and white by threshold, grey, CMYK, else RGB. gross selects
// the stroking operator.
std::string getColorCommand(DocumentState& doc, uint32_t color, bool gross);

// The resource name (with "/") of an editor-made graphics state with these stroke and fill
// opacities, made as "/ExtG" and the first free number when there is none yet.
std::string AddGState(DocumentState& doc, float salpha0, float alpha0);

// Where and how AddNewPic places a picture: the target rectangle in page points, its angle
// (degrees, counter-clockwise), the picture's resource name and the dialog's choices.
struct NewPicture {
    float picleft = 0, picright = 0, pictop = 0, picbottom = 0;
    bool specialrotation = false;
    std::string name;
    float angledeg = 0;
    bool inback = false;
    bool allpages = false;
    int32_t startpage = 1;
    int32_t everyxpage = 1;
};

// The matrix line of a placed picture: a b c d e f in two-decimal text and " cm".
std::string NewPictureMatrixText(const NewPicture& p);

// Places the picture on the current page (or on every everyxpage-th page from startpage) in front
// of or behind the content, with the current opacity; the pages are interpreted when next
// painted. False when nothing was placed.
bool AddNewPic(DocumentState& doc, const NewPicture& p);

}  // namespace halvora
