// The table of the page view's tools.
#include "gui/tool_table.h"

#include <algorithm>
#include <array>

namespace halvora {

namespace {

using F = ToolFamily;

// Traits are bits joined with |, and Choose tests each on its own. A tool with this pair first has
// the highlights dropped and then, after the reset of the tool state, the text objects scanned.
constexpr uint32_t kClearsText = kClearsFirst | kTextCheck;

// A row is enough to get an action, its shortcut, its place in the radio group and its connection
// to Choose. The name is the key and must be unique, while captions may repeat: "Delete" occurs
// for text, text blocks and pictures. ToolSelection looks up several names literally, such as
// "Zeiger1Btn", "AddVektorBtn" and the form-field tools, so renaming a row means changing them
// there too. As an example of traits, "MeasureAction" drops the highlights, resets the tool state,
// sets measuring with a cross cursor and raises Graphics.
constexpr std::array kTools = {
    // Pointer and selection
    ToolSpec{"Zeiger1Btn", "Pointer", "F5", F::Pointer},
    ToolSpec{"Selection1", "Selection", "F6", F::Pointer},
    // Zoom and hand: no family
    ToolSpec{"LupeBtn", "Zoom", "F7", F::None},
    ToolSpec{"HandBtn", "Hand", "F8", F::None},
    // Annotations, comments and form fields
    ToolSpec{"Notiz1", "Note", "", F::Comment},
    ToolSpec{"FreierText1", "Free text", "", F::Comment},
    ToolSpec{"Stempel1", "Stamp", "", F::Comment},
    ToolSpec{"AnnotationsFormsFreehighlight1", "Free highlight", "", F::Comment, kClearsFirst},
    ToolSpec{"RectFreeHiLight", "Rectangular free highlight", "", F::Comment, kClearsFirst},
    ToolSpec{"MarkerHilightAction", "Marker (hilight)", "", F::Comment, kClearsFirst},
    ToolSpec{"AnnotationsFormsRectangle1", "Rectangle", "", F::Comment, kClearsFirst},
    ToolSpec{"AnnotationsFormsEllipse1", "Ellipse", "", F::Comment, kClearsFirst},
    ToolSpec{"AnnotationsFormsLine1", "Line", "", F::Comment, kClearsFirst},
    ToolSpec{"ArrowAction", "Arrow", "", F::Comment},
    ToolSpec{"PolyLineAction", "Polyline", "", F::Comment},
    ToolSpec{"PolygonAction", "Polygon", "", F::Comment},
    ToolSpec{"Revisioncloud", "Revision cloud", "", F::Comment},
    ToolSpec{"AnnotationsFormsPencil1", "Pencil", "", F::Comment, kClearsFirst},
    ToolSpec{"AnnotationsFormsAddformfield1", "Add form field", "", F::Comment},
    ToolSpec{"AnnotationsFormsAddcheckbox1", "Add checkbox", "", F::Comment},
    ToolSpec{"AddRadioButton", "Add radio button", "", F::Comment, kClearsFirst},
    ToolSpec{"AddPushButton", "Add push button", "", F::Comment, kClearsFirst},
    ToolSpec{"AnnotationsFormsAddlistbox1", "Add listbox", "", F::Comment, kClearsFirst},
    ToolSpec{"AnnotationsFormsAddcombobox1", "Add combobox", "", F::Comment, kClearsFirst},
    ToolSpec{"CommentAddlinkannotation2", "Add link annotation", "", F::Comment},
    // Text. Ctrl+Alt+D belongs to "No zoom (1:1)".
    ToolSpec{"TextAusgeben1", "Add text", "Ctrl+T", F::Text},
    ToolSpec{"AddTextToAllPagesBtn", "Add text to all pages...", "", F::Text},
    ToolSpec{"AddTextDirectBtn", "Add text and edit directly in document...", "", F::Text, kClearsFirst | kReflowOff},
    ToolSpec{"TextFreetextedit1", "Edit text directly in the document...", "", F::Text, kTextCheck | kReflowOn},
    ToolSpec{"Textandernneu1", "Change", "Ctrl+G", F::Text, kTextCheck | kEndVisiblePart},
    ToolSpec{"Textndern1", "Change (original word breaks)", "", F::Text, kTextCheck},
    ToolSpec{"TextReplacetext1", "Replace text", "", F::Text, kTextCheck},
    ToolSpec{"Redaction", "Redaction (remove content in pictures and text)...", "Ctrl+Alt+R", F::Text,
             kRemoveRotation | kResetAddPic},
    ToolSpec{"Textlschen1", "Delete", "", F::Text, kTextCheck},
    ToolSpec{"TextDeletearea1", "Delete area", "", F::Text, kTextCheck | kResetAddPic},
    ToolSpec{"TextDeleteareaOnAllPages1", "Delete area on all pages", "", F::Text, kResetAddPic},
    ToolSpec{"TextMove1", "Move", "", F::Text, kTextCheck | kResetDragText},
    ToolSpec{"TextMovearea1", "Move area", "", F::Text, kTextCheck | kResetAddPic | kResetDragText},
    ToolSpec{"TextPosition1", "Position...", "", F::Text, kTextCheck},
    ToolSpec{"TextFont1", "Font", "", F::Text, kTextCheck},
    ToolSpec{"SplitTextObject1", "Split text object", "", F::Text, kClearsText},
    ToolSpec{"Hervorheben1", "Highlight", "Ctrl+H", F::Text},
    ToolSpec{"Durchstreichen1", "Strikeout", "Ctrl+K", F::Text},
    ToolSpec{"Unterstreichen1", "Underline", "Ctrl+U", F::Text},
    ToolSpec{"TextToVectorBtn", "Convert text to vector objects...", "", F::Text, kClearsFirst | kUngrouped},
    // Text blocks
    ToolSpec{"Textblockndern1", "Change", "", F::TextBlock, kTextCheck},
    ToolSpec{"Textblocklschen1", "Delete", "", F::TextBlock, kTextCheck},
    ToolSpec{"TextblockVerschieben1", "Move", "", F::TextBlock, kTextCheck},
    ToolSpec{"Textblockzoomen1", "Change size", "", F::TextBlock, kTextCheck},
    ToolSpec{"TextblockPositionandsize1", "Position and size...", "", F::TextBlock, kTextCheck},
    ToolSpec{"TextblockRotate1", "Rotate", "", F::TextBlock, kTextCheck},
    ToolSpec{"TextBlockSkew1", "Skew", "", F::TextBlock, kTextCheck},
    ToolSpec{"TextBlockMirror1", "Mirror", "", F::TextBlock, kTextCheck},
    ToolSpec{"Textblockflip1", "Flip", "", F::TextBlock, kTextCheck},
    // Pictures
    ToolSpec{"Bildhinzufgen1", "Add pics", "Ctrl+I", F::Picture, kResetTimeStamp | kResetAddPic},
    ToolSpec{"AddNewPicBtn", "Add new and empty picture", "", F::Picture, kResetTimeStamp | kResetAddPic},
    ToolSpec{"PicturesEditpicture1", "Edit picture...", "Ctrl+E", F::Picture},
    ToolSpec{"PicturesEditpicture2", "Replace picture...", "", F::Picture, kResetTimeStamp},
    ToolSpec{"PicturesEdittextinscannedpicture1", "Edit text on scanned picture...", "Ctrl+Alt+S", F::Picture,
             kClearsFirst},
    ToolSpec{"Bildlschen1", "Delete", "", F::Picture},
    ToolSpec{"DeletePicturesOnAllPages", "Delete area on all pages", "", F::Picture, kResetAddPic},
    ToolSpec{"Bildspeichernunter1", "Save as...", "", F::Picture},
    ToolSpec{"Bildverschieben1", "Move", "", F::Picture},
    ToolSpec{"Bildzoomen1", "Change size", "", F::Picture},
    ToolSpec{"PicturesPositionandsize2", "Position and size...", "", F::Picture},
    ToolSpec{"PicturesRotate1", "Rotate", "", F::Picture},
    ToolSpec{"PicturesSkew1", "Skew", "", F::Picture},
    ToolSpec{"PicturesMirror1", "Mirror", "", F::Picture},
    ToolSpec{"PicturesFlip1", "Flip", "", F::Picture},
    ToolSpec{"CutPictureBtn", "Crop picture...", "", F::Picture},
    ToolSpec{"PicturesBringtothetopremoveclipingpath1", "Bring to the top (remove clipping path)", "", F::Picture},
    ToolSpec{"PicturesBringtothebackbehindthetext1", "Bring to the back (behind the text)", "", F::Picture},
    // Vector graphics
    ToolSpec{"AddVectorText", "Add vector text (full unicode support)...", "Ctrl+Alt+T", F::Graphics,
             kClearsFirst},
    ToolSpec{"AddVektorBtn", "Add object (line/rectangle...)", "", F::Graphics},
    ToolSpec{"DelVektorBtn", "Delete object", "", F::Graphics},
    ToolSpec{"GraphicsDeletearea1", "Delete area", "", F::Graphics, kResetAddPic},
    ToolSpec{"DeleteAreaOnAllPages", "Delete area on all pages", "", F::Graphics, kResetAddPic},
    ToolSpec{"GraphicsMove1", "Move", "", F::Graphics, kResetDragGraphic},
    ToolSpec{"GraphicsMovearea1", "Move area", "", F::Graphics, kResetDragGraphic | kResetAddPic},
    ToolSpec{"GraphicsChangearea1", "Change area", "", F::Graphics, kClearsFirst | kResetDragGraphic | kResetAddPic},
    ToolSpec{"PipetteBtn", "Color picker", "", F::Graphics},
    ToolSpec{"MeasureAction", "Measure...", "", F::Graphics, kClearsFirst | kMeasure},
    ToolSpec{"DimensionAction", "Draw Dimension", "", F::Graphics, kClearsFirst | kDimension | kResetAddPic},
    // Stamps
    ToolSpec{"DateStampAction", "Date stamp", "", F::Stamp, kStamp},
    ToolSpec{"AccountingStamp", "Accounting record stamp", "", F::Stamp, kStamp},
    ToolSpec{"DateTimeStamp", "Date and time stamp", "", F::Stamp, kStamp | kUngrouped},
};

// The order here is the order in the panel, two to a row: "Brush" and "Circle" share the first
// row, "Ellipse" and "Square" the second. The numbers in the names do not follow it, so a button
// must be found by name and not by position. The hint serves twice: the whole of it is the
// tooltip, and the part before " (" is the label, so an explanation belongs in brackets after a
// space.
constexpr std::array kShapes = {
    ShapeButtonSpec{"ToolButton8", "Brush"},
    ShapeButtonSpec{"ToolButton1", "Circle"},
    ShapeButtonSpec{"ToolButton2", "Ellipse"},
    ShapeButtonSpec{"ToolButton3", "Square"},
    ShapeButtonSpec{"ToolButton4", "Rectangle"},
    ShapeButtonSpec{"ToolButton14", "Table"},
    ShapeButtonSpec{"ToolButton12", "Polyline"},
    ShapeButtonSpec{"ToolButton13", "Polygon"},
    ShapeButtonSpec{"ToolButton10", "Bezier curve"},
    ShapeButtonSpec{"ToolButton11", "Arrow"},
    ShapeButtonSpec{"ToolButton5", "Line horizontal"},
    ShapeButtonSpec{"ToolButton6", "Line vertical"},
    ShapeButtonSpec{"ToolButton7", "Line"},
    ShapeButtonSpec{"ToolButton15",
                    "Double line (hold the STRG or ALT key down to create a horizontal/vertical line)"},
};

}  // namespace

// The span refers to a table with static storage, so its rows and the names in them may be kept
// for the whole run. The handlers made in ToolSelection::Connect depend on this, as they hold
// names from it. The rows keep their order, which is also the order the actions are created in.
std::span<const ToolSpec> ToolCatalogue() { return kTools; }

// Compares the full name, case included, from the first row on; the table is short enough for a
// plain search. The two actions ToolSelection makes besides the table, "FreeTextEditOneObject" and
// "RecognizeDXFAction", are not found here and give null.
const ToolSpec* FindTool(std::string_view name) {
    const auto it = std::ranges::find(kTools, name, &ToolSpec::name);
    // Turns the iterator into a pointer to the row itself. The table owns it; callers only read it
    // and must test for null first.
    return it == kTools.end() ? nullptr : &*it;
}

// Gives the menu title under which a family's tools belong. The & marks the letter that opens the
// menu from the keyboard. ConnectTextPeriphery asks the form for its menu by the same string
// "&Text", so a changed title has to be changed there as well.
std::string_view ToolMenuCaption(ToolFamily family) {
    switch (family) {
        // Pointer and None share one menu: zoom and hand raise no family flag, yet they stand
        // beside the pointer and selection tools.
        case F::Pointer:
        case F::None: return "&Tools";
        case F::Comment: return "Annotations/&Forms";
        case F::Text: return "&Text";
        case F::TextBlock: return "Text &block";
        case F::Picture: return "P&ictures";
        case F::Graphics: return "&Graphics";
        case F::Stamp: return "S&tamps";
    }
    // Reached only by a value outside the cases above. The switch has no default, so compilers can
    // warn when a new family is added without a title.
    return "&Tools";
}

// Like ToolCatalogue, a view of static rows that stays valid. ToolSelection::Connect walks it once
// and makes one button per row.
std::span<const ShapeButtonSpec> ShapeButtons() { return kShapes; }

}  // namespace halvora
