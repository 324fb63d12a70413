// picop's filters, colour filters, geometry, depth, palette and effect operations, by the
// routine names and argument orders of the editor's engine.
#include "imageeditor/colour_filters.h"
#include "imageeditor/convolution.h"
#include "imageeditor/depth_palettes.h"
#include "imageeditor/effects.h"
#include "imageeditor/filter_kernels.h"
#include "imageeditor/geometry.h"
#include "picop_ops.h"
#include "platform/dib/dib_depth.h"

#include <stdexcept>

namespace picop {

using namespace halvora;

namespace {

// Widens each byte to one char16_t without decoding, so only ASCII text comes out as the same
// characters.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A geometry result taken as the window does: undo level, new picture (or the memory message).
Outcome Take(ImageFrame& f, dib picture) {
    // A false return becomes an Outcome with done false, so Run prints the reason, exits with 1
    // and writes no OUT.
    if (!TakeNewPicture(f, std::move(picture))) return Outcome{false, "the picture could not be made", 0};
    return Outcome{};
}

// Every non-zero number counts as true, so "2" and "-1" do too; a word such as "true" is no number
// and throws, which Run reports as a usage error.
bool Flag(const std::string& s) { return Int(s) != 0; }

// DibFilter NAME (menu caption) or DibFilter DIV BIAS W1 ... W25 (rows as seen).
Outcome Filter(ImageFrame& f, const Args& a) {
    // The registered minimum is 1, so the exact count is settled here: one argument is a name, 27
    // are a matrix, and everything from 2 to 26 or above 27 is rejected below.
    if (a.size() == 1) {
        if (!ApplyBuiltInFilter(f, Wide(a[0]))) throw std::invalid_argument("unknown filter " + a[0]);
        return Outcome{};
    }
    if (a.size() != 27) throw std::invalid_argument("DibFilter takes a name or DIV BIAS and 25 weights");
    filtertype seen;
    seen.fxdiv = Int(a[0]);
    seen.fxbias = Int(a[1]);
    // The weights follow DIV and BIAS row by row: r = 1, c = 2 reads a[9], and the last, r = 4, c
    // = 4, reads a[26].
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) seen.fxmatrix[r][c] = Int(a[static_cast<size_t>(2 + 5 * r + c)]);
    // A zero divisor is well-formed input that is not applied, so it ends as "not done" (exit 1)
    // rather than as a usage error (exit 2).
    if (seen.fxdiv == 0) return Outcome{false, "a divisor of 0 is not applied", 0};
    filtertype used;
    // Nothing else fills `used`, so its divisor and bias have to come from this call as well as
    // the turned weights.
    TransposeFilterMatrix(seen, used);
    DibFilter(f, used);
    return Outcome{};
}

}  // namespace

// Fills the map behind Ops(), so it must run before Run looks up a name. Run checks only the
// minimum count given with each entry: a lambda may index that many arguments freely, but must
// test a.size() for further ones. Surplus arguments are ignored unless the operation checks for
// them.
void RegisterPixelOps() {
    auto& ops = Ops();
    ops["DibFilter"] = {1, Filter};
    // Registers an operation that changes the frame in place and returns nothing. The outcome is
    // always done with count 0, so a failure shows only when the engine puts up an error message,
    // which Run then turns into "not done". fn is captured by value because the stored function
    // outlives this call.
    auto colour = [&](const char* name, size_t n, auto fn) {
        ops[name] = {n, [fn](ImageFrame& f, const Args& a) {
                         // The undo level has to be taken before fn changes the picture. fn also
                         // parses the arguments, so a bad number throws after this point; Run then
                         // returns without writing OUT.
                         f.SaveForUndo();
                         fn(f, a);
                         return Outcome{};
                     }};
    };
    colour("DibInvert", 0, [](ImageFrame& f, const Args&) { DibInvert(f); });
    colour("Saettigung", 1, [](ImageFrame& f, const Args& a) { Saettigung(f, Int(a[0])); });
    colour("HighMidShadow", 3, [](ImageFrame& f, const Args& a) { HighMidShadow(f, Int(a[0]), Int(a[1]), Int(a[2])); });
    colour("RedGreenBlue", 3, [](ImageFrame& f, const Args& a) { RedGreenBlue(f, Int(a[0]), Int(a[1]), Int(a[2])); });
    colour("Colorize", 2, [](ImageFrame& f, const Args& a) { Colorize(f, Int(a[0]), Int(a[1])); });
    // Real accepts fractions. Int would reject "0.8", since its parse stops at the point after one
    // of three characters.
    colour("Gamma", 1, [](ImageFrame& f, const Args& a) { Gamma(f, Real(a[0])); });
    colour("DibGrayscale", 0, [](ImageFrame& f, const Args&) { DibGrayscale(f); });
    colour("StretchHistogramm", 0, [](ImageFrame& f, const Args&) { StretchHistogramm(f); });
    colour("DibPoster", 1, [](ImageFrame& f, const Args& a) { DibPoster(f, Int(a[0])); });
    colour("DibSolar", 1, [](ImageFrame& f, const Args& a) { DibSolar(f, Int(a[0])); });
    colour("Helligkeit", 1, [](ImageFrame& f, const Args& a) { Helligkeit(f, Int(a[0])); });
    colour("Kontrast", 1, [](ImageFrame& f, const Args& a) { Kontrast(f, Int(a[0])); });
    colour("FlipH", 0, [](ImageFrame& f, const Args&) { FlipH(f); });
    colour("FlipV", 0, [](ImageFrame& f, const Args&) { FlipV(f); });
    colour("DrawShadow", 5, [](ImageFrame& f, const Args& a) {
        // Base 0 lets the colour be written in decimal or in hex, so "255" and "0xFF" are the same
        // value.
        DrawShadow(f, Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), static_cast<uint32_t>(std::stoul(a[4], nullptr, 0)));
    });
    colour("Buttonize", 4, [](ImageFrame& f, const Args& a) {
        Buttonize(f, Int(a[0]), Int(a[1]), Flag(a[2]), static_cast<uint32_t>(std::stoul(a[3], nullptr, 0)));
    });
    colour("MosaikEffekt", 2, [](ImageFrame& f, const Args& a) { MosaikEffekt(f, Int(a[0]), Int(a[1])); });
    colour("AddNoise", 2, [](ImageFrame& f, const Args& a) { AddNoise(f, Int(a[0]), Int(a[1])); });
    colour("Perspektive", 3, [](ImageFrame& f, const Args& a) {
        // The effect receives the frame and its source picture side by side, so the source is held
        // in an object of its own instead of being a reference to f.di.
        const dib from = f.di;
        Perspektive(f, from, Int(a[0]), Flag(a[1]), Flag(a[2]));
    });
    colour("Woelben", 3, [](ImageFrame& f, const Args& a) {
        const dib from = f.di;
        Woelben(f, from, Real(a[0]), Flag(a[1]), Flag(a[2]));
    });
    // These three bypass the colour wrapper, so no undo level is taken here before the call.
    ops["DibErodeFilter"] = {0, [](ImageFrame& f, const Args&) { DibErodeFilter(f); return Outcome{}; }};
    ops["DibDilateFilter"] = {0, [](ImageFrame& f, const Args&) { DibDilateFilter(f); return Outcome{}; }};
    ops["DelNoise"] = {1, [](ImageFrame& f, const Args& a) { DelNoise(f, Int(a[0])); return Outcome{}; }};

    // The geometry operations return a new picture instead of changing f.di; Take installs it and
    // reports a failure.
    ops["RotLeft"] = {0, [](ImageFrame& f, const Args&) { return Take(f, RotLeft(f.di)); }};
    ops["RotRight"] = {0, [](ImageFrame& f, const Args&) { return Take(f, RotRight(f.di)); }};
    ops["Rot180"] = {0, [](ImageFrame& f, const Args&) { return Take(f, Rot180(f.di)); }};
    // DibRotxxx WINKEL RICHT [INTP]
    ops["DibRotxxx"] = {2, [](ImageFrame& f, const Args& a) {
                            // The third argument is read only when present; without it
                            // interpolation is off. col2 is the frame's second colour, which
                            // --col2 sets.
                            return Take(f, DibRotxxx(f.di, Real(a[0]), Int(a[1]), f.col2, a.size() > 2 && Flag(a[2])));
                        }};
    // Resize BREIT HOCH INTERPOL
    ops["Resize"] = {3, [](ImageFrame& f, const Args& a) { return Take(f, Resize(f, Int(a[0]), Int(a[1]), Flag(a[2]))); }};
    ops["AddBorders"] = {4, [](ImageFrame& f, const Args& a) {
                             return Take(f, AddBorders(f, Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])));
                         }};
    ops["NewCanvas"] = {4, [](ImageFrame& f, const Args& a) {
                            return Take(f, NewCanvas(f.di, Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), f.col2));
                        }};

    ops["DepthUpTo"] = {1, [](ImageFrame& f, const Args& a) {
                            // No result is checked here, so a depth that cannot be reached is
                            // noticed only through an error message from the engine.
                            f.SaveForUndo();
                            FrameDepthUpTo(f, Int(a[0]));
                            return Outcome{};
                        }};
    // DepthDownTo BITS METHOD opt|std MERGE [N]
    ops["DepthDownTo"] = {4, [](ImageFrame& f, const Args& a) {
                              // Checked before the undo level is taken, as any other word would
                              // otherwise pass silently as "std".
                              if (a[2] != "opt" && a[2] != "std") throw std::invalid_argument("palette: opt or std");
                              f.SaveForUndo();
                              // N falls back to 64 when the fifth argument is left out.
                              const bool done = DepthDownTo(f, Int(a[0]), Int(a[1]), a[2] == "opt", Flag(a[3]),
                                                            a.size() > 4 ? Int(a[4]) : 64);
                              return done ? Outcome{} : Outcome{false, "no conversion for this depth", 0};
                          }};
    // The scanned-page editor's reduction, for comparison.
    ops["DibDepthDownTo"] = {1, [](ImageFrame& f, const Args& a) {
                                 // The reduction works on a separate dib, and the frame gets the
                                 // result only through Take.
                                 dib d = f.di;
                                 DibDepthDownTo(d, Int(a[0]), &f.progress());
                                 return Take(f, std::move(d));
                             }};
    // The result goes out as "count"; the "colours" field beside it is worked out by Run's own
    // DistinctColours.
    ops["CountColors"] = {0, [](ImageFrame& f, const Args&) { return Outcome{true, "", CountColors(f)}; }};
    ops["loadpal"] = {1, [](ImageFrame& f, const Args& a) {
                          f.SaveForUndo();
                          // A palette that fails to load gives exit 1, and Run writes no OUT.
                          return loadpal(f, a[0]) ? Outcome{} : Outcome{false, "the palette was not loaded", 0};
                      }};
    // loadpal0 FILE DITHER
    ops["loadpal0"] = {2, [](ImageFrame& f, const Args& a) {
                           f.SaveForUndo();
                           return loadpal0(f, a[0], Flag(a[1])) ? Outcome{} : Outcome{false, "the palette was not loaded", 0};
                       }};
    // The palette goes to the file named by the argument; on success Run still writes the picture
    // to OUT as well.
    ops["savepal"] = {1, [](ImageFrame& f, const Args& a) {
                          return savepal(f, a[0]) ? Outcome{} : Outcome{false, "the palette was not saved", 0};
                      }};
}

}  // namespace picop
