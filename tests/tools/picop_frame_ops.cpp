// picop's selection, floating and painting operations.
#include "imageeditor/painting_tools.h"
#include "picop_ops.h"
#include "platform/dib/dib_library.h"

#include <stdexcept>

namespace picop {

using namespace halvora;

std::map<std::string, Op>& Ops() {
    static std::map<std::string, Op> ops;
    return ops;
}

int32_t Int(const std::string& s) {
    size_t used = 0;
    const long v = std::stol(s, &used, 0);
    if (used != s.size()) throw std::invalid_argument("not a number: " + s);
    return static_cast<int32_t>(v);
}

double Real(const std::string& s) {
    size_t used = 0;
    const double v = std::stod(s, &used);
    if (used != s.size()) throw std::invalid_argument("not a number: " + s);
    return v;
}

namespace {

int64_t SelectedPixels(const ImageFrame& f) {
    int64_t n = 0;
    for (int32_t y = 0; y < DibHeight(f.seldib); ++y)
        for (int32_t x = 0; x < DibWidth(f.seldib); ++x) n += getpixel(f.seldib, x, y);
    return n;
}

}  // namespace

void RegisterFrameOps() {
    auto& ops = Ops();
    // MagicWandSelect X Y [TOLERANCE]: the count is the number of selected pixels.
    ops["MagicWandSelect"] = {2, [](ImageFrame& f, const Args& a) {
                                  if (a.size() > 2) f.settings.TolEdit = Int(a[2]);
                                  f.MagicWandSelect(Int(a[0]), Int(a[1]));
                                  return Outcome{true, "", SelectedPixels(f)};
                              }};
    // Float DX DY: lifts the selection and puts it down moved by (DX, DY).
    ops["Float"] = {2, [](ImageFrame& f, const Args& a) {
                        if (!f.selaktiv) return Outcome{false, "nothing selected", 0};
                        f.StartSelectionDrag(0, 0);
                        f.DropFloatingSelection(Int(a[0]), Int(a[1]));
                        f.FinishDraging();
                        return Outcome{true, "", SelectedPixels(f)};
                    }};
    // BrushLine X1 Y1 X2 Y2 [SIZE]: a stroke with col1.
    ops["BrushLine"] = {4, [](ImageFrame& f, const Args& a) {
                            if (a.size() > 4) f.settings.SizeEdit = Int(a[4]);
                            BrushLine(f, Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), f.col1);
                            return Outcome{};
                        }};
    // FloodFill X Y [TOLERANCE [STYLE [DIRECTION]]]: with col1 (and col2 for gradients).
    ops["FloodFill"] = {2, [](ImageFrame& f, const Args& a) {
                            if (a.size() > 2) f.settings.TolEdit = Int(a[2]);
                            if (a.size() > 3) f.settings.FillStyleBox = Int(a[3]);
                            if (a.size() > 4) f.settings.DirectBox = Int(a[4]);
                            f.paintcolor = f.col1;
                            f.paint2color = f.col2;
                            FloodFill(f, Int(a[0]), Int(a[1]));
                            return Outcome{};
                        }};
}

}  // namespace picop
