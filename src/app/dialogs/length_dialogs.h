// Values and rules of the dialogs that take lengths: the predefined sizes of new fields, the page
// size with its presets and aspect ratio, the page setup with its preview geometry, the position
// and the grid width. Stored lengths are inches; the dialogs show them in the interface's unit.
#pragma once

#include "foundation/length_units.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halvora {

struct TOptions;

// "Predefined size of form fields...": twelve sizes in inches, in the dialog's row order (text
// fields, check boxes, combo boxes and links, list boxes, stamps, other fields; width then height).
struct PredefinedSizes {
    std::array<float, 12> inches{};
    friend bool operator==(const PredefinedSizes&, const PredefinedSizes&) = default;
};
inline constexpr std::array<std::string_view, 12> kPredefinedSizeLabels = {
    "Width of text fields:", "Height of text fields:",
    "Width of checkbox/radio button fields:", "Height of checkbox/radio button fields:",
    "Width of Combobox/Link annotation", "Height of Combobox/Link annotation",
    "Width of listbox:", "Height of listbox:",
    "Width of stamp:", "Height of stamp:",
    "Width of other fields:", "Height of other fields:"};
PredefinedSizes PredefinedSizesOf(const TOptions& options);
void StorePredefinedSizes(TOptions& options, const PredefinedSizes& sizes);

// "Change page size": both boxes in the unit the dialog showed (unit).
struct PageBox {
    double width = 25, height = 25, left = 0, bottom = 0;
    bool maintainAspect = false;
    friend bool operator==(const PageBox&, const PageBox&) = default;
};
struct PageSizeValues {
    LengthUnit unit = LengthUnit::Millimetre;
    PageBox media;
    bool usecrop = false;
    PageBox crop;
    bool useFreeZoom = true;  // else the content is zoomed proportionally to the page width
    double zoom = 100;        // percent, 1 to 10,000
    friend bool operator==(const PageSizeValues&, const PageSizeValues&) = default;
};
// Limits of the fields in millimetres.
inline constexpr double kPageSizeMin = 25, kPageSizeMax = 20000, kPageOffsetMax = 20000;

enum class PaperPreset { Letter, Legal, A5, A4, A3, A2 };
inline constexpr std::array<std::string_view, 6> kPaperPresetNames = {"Letter", "Legal", "A5", "A4", "A3", "A2"};
struct PaperSize {
    double width = 0, height = 0;
};
// Letter and Legal are whole millimetres in millimetres (216 x 279), the ISO sizes converted in
// inches.
PaperSize PresetSize(PaperPreset preset, LengthUnit unit);
// A preset clears the box's "Maintain aspect ratio" so its height is not recomputed from its width.
void ApplyPreset(PageBox& box, PaperPreset preset, LengthUnit unit);
// With "Maintain aspect ratio": the other side for a typed side, in the proportion of the sizes
// the dialog was shown with (other = value x oldOther / oldThis); none for an empty old side.
std::optional<double> AspectPartner(double value, double oldThis, double oldOther);

// "Page setup".
enum class PrintScaleMode : int32_t { Percent = 0, FitAllPages = 1, FitLargePages = 2 };
struct PageSetupValues {
    double dpi = 150;
    bool usePhysicalResolution = false;
    PrintScaleMode scaleMode = PrintScaleMode::FitAllPages;
    double scale = 100;               // percent
    double moveX = 0, moveY = 0;      // mm
    double marginX = 0, marginY = 0;  // mm
    friend bool operator==(const PageSetupValues&, const PageSetupValues&) = default;
};
PageSetupValues PageSetupOf(const TOptions& options);
void StorePageSetup(TOptions& options, const PageSetupValues& values);

struct PreviewRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};
struct PageSetupPreview {
    PreviewRect paper;    // white with a black border
    PreviewRect clip;     // the printable area inside the margins, one pixel in
    PreviewRect picture;  // where the page picture is drawn
};
// The printer: horizontal resolution dpi and page size in printer pixels; the box in screen
// pixels; the page in inches. None for a printer or box without size.
struct PrinterPage {
    int32_t dpi = 0, width = 0, height = 0;
};
std::optional<PageSetupPreview> PageSetupPreviewGeometry(int32_t boxWidth, int32_t boxHeight, const PrinterPage& printer,
                                                         double pageWidthInches, double pageHeightInches,
                                                         const PageSetupValues& values);

// "Position": the object's top-left corner in inches and the zoom.
struct PositionValues {
    double x = 0, y = 0;
    double zoom = 100;
    friend bool operator==(const PositionValues&, const PositionValues&) = default;
};

// "Setup grid width for form fields...": the arrow keys' step in inches.
struct GridValues {
    double inches = 0.1;
    friend bool operator==(const GridValues&, const GridValues&) = default;
};

// "Set default zoom...": percent, 1 to 300,000.
struct DefaultZoomValues {
    double zoom = 100;
    friend bool operator==(const DefaultZoomValues&, const DefaultZoomValues&) = default;
};

// 2 to the power i, 1 for i of 0 or less; 2^62 for larger i (no overflow).
int64_t zweihoch(int32_t i);

}  // namespace halvora
