// What the small dialogs of the editor hand to the commands that show them. Lengths are in
// inches; the dialogs show them in millimetres and inches.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

// "Accounting record stamp".
struct AccountingRow {
    std::u16string amount;
    bool debit = false;  // "Credit" or "Debit"
    std::u16string account;
    friend bool operator==(const AccountingRow&, const AccountingRow&) = default;
};
struct AccountingRecordValues {
    std::u16string documentnumber;
    std::array<AccountingRow, 4> rows;
    std::u16string font;
    int32_t fontsize = 12;      // 1 ... 1000
    uint32_t colour = 0x000000; // 0xRRGGBB
    friend bool operator==(const AccountingRecordValues&, const AccountingRecordValues&) = default;
};

// "Opacity": stroke and fill, 1 ... 100 per cent.
struct OpacityValues {
    int32_t stroke = 100, fill = 100;
    friend bool operator==(const OpacityValues&, const OpacityValues&) = default;
};

// "Edit crop box": the margins and whether they apply to every page.
struct CropBoxValues {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool allpages = false;
    friend bool operator==(const CropBoxValues&, const CropBoxValues&) = default;
};

// "Duplicate fields": copies and the spaces between them.
struct DuplicateFieldsValues {
    int32_t copies = 1;  // 1 ... 100
    double xspace = 0.2, yspace = 0;
    friend bool operator==(const DuplicateFieldsValues&, const DuplicateFieldsValues&) = default;
};

// "Measure": the scale "scale1 unit1 = scale2 unit2", the digits after the decimal point and
// the colour of the measuring line.
inline constexpr std::array<const char*, 9> kMeasureUnits = {"inch", "ft", "yd", "mi", "nm",
                                                             "mm",   "cm", "m",  "km"};
struct MeasureValues {
    double scale1 = 1, scale2 = 1;
    int32_t unit1 = 0, unit2 = 0;  // index into kMeasureUnits
    int32_t digits = 4;            // 0 ... 15
    uint32_t linecolour = 0xFF0000;
    friend bool operator==(const MeasureValues&, const MeasureValues&) = default;
};

// "Add only some pages of a pdf file...": one row per page of the added file.
struct AddOnlySomePages {
    std::vector<bool> deleted;  // "Deleted" / "Not deleted"
    int32_t theoldnum = 0;      // pages of the main document before the listed ones

    // The main document's page (1-based) that shows the page of row i.
    int32_t PageOfRow(int32_t row) const { return row + theoldnum + 1; }
};

}  // namespace halvora
