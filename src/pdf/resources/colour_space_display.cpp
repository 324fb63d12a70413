// The display colour of a Separation colourant, chosen from its name: a few process and common
// names, words for red, green and blue, and an RGB approximation of numbered spot colours.
#include "pdf/resources/colour_space_record.h"
#include "pdf/file/xref_table.h"

#include <array>

namespace halvora {

namespace {

// Number, variant (0 coated, 2 "CVC"), red, green, blue: approximations of numbered spot colours.
struct SpotColour {
    int32_t number, variant, red, green, blue;
};

constexpr std::array<SpotColour, 24> kPantoneColorTable = {{
    {100, 0, 244, 237, 124}, {101, 0, 244, 237, 71},  {102, 0, 249, 232, 20},  {109, 0, 249, 214, 22},
    {116, 0, 252, 181, 20},  {123, 0, 255, 198, 30},  {151, 0, 255, 130, 0},   {165, 0, 255, 103, 31},
    {185, 0, 228, 0, 43},    {185, 2, 232, 17, 45},   {186, 0, 200, 16, 46},   {200, 0, 186, 12, 47},
    {286, 0, 0, 51, 160},    {286, 2, 0, 56, 168},    {300, 0, 0, 94, 184},    {347, 0, 0, 154, 68},
    {354, 0, 0, 177, 64},    {355, 0, 0, 150, 57},    {485, 0, 218, 41, 28},   {485, 2, 213, 43, 30},
    {813, 0, 229, 0, 153},   {813, 2, 209, 0, 132},   {871, 0, 132, 117, 78},  {877, 0, 138, 141, 143},
}};

std::string UpperAscii(std::string_view s) {
    std::string up(s);
    for (char& c : up) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return up;
}

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r + (g << 8) + (b << 16); }

// "/PANTONE#20" then the number, possibly followed by "#20" and a suffix.
uint32_t PantoneColour(const std::string& upper, uint32_t colour) {
    const int32_t variant = Contains(upper, "CVC") ? 2 : 0;
    std::string rest = upper.substr(11);
    if (const size_t hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
    int32_t number = 0;
    if (!TokenToInt(rest, number)) return colour;
    for (const SpotColour& spot : kPantoneColorTable) {
        if (spot.number == number && spot.variant == variant) {
            colour = Rgb(static_cast<uint32_t>(spot.red), static_cast<uint32_t>(spot.green),
                         static_cast<uint32_t>(spot.blue));
        }
    }
    return colour;
}

}  // namespace

uint32_t SeparationDisplayColour(std::string_view colourant) {
    const std::string upper = UpperAscii(colourant);
    struct Named {
        std::string_view name;
        uint32_t colour;
    };
    static constexpr Named kExact[] = {
        {"/ALL", 0x000000},     {"/AUTO", 0x000000},    {"/NONE", 0xFFFFFF},  {"/BLACK", 0x000000},
        {"/ORANGE", 0x007FFF},  {"/GRAY", 0x7F7F7F},    {"/SILBER", 0xC4C4C4}, {"/CYAN", 0xFFFF00},
        {"/MAGENTA", 0xFF00FF}, {"/YELLOW", 0x00FFFF},
    };
    for (const Named& n : kExact) {
        if (upper == n.name) return n.colour;
    }
    // "Grün" with its u-umlaut as a Latin-1 byte or in UTF-8; upper-casing leaves it alone.
    static constexpr Named kWords[] = {
        {"RED", 0x0000FF},          {"GREEN", 0x00FF00}, {"BLUE", 0xFF0000},          {"ROT", 0x0000FF},
        {"GR\xFCN", 0x00FF00},      {"GR\xC3\xBCN", 0x00FF00}, {"BLAU", 0xFF0000},
    };
    for (const Named& n : kWords) {
        if (Contains(upper, n.name)) return n.colour;
    }
    if (upper.starts_with("/PANTONE#20")) return PantoneColour(upper, kSeparationGrey);
    return kSeparationGrey;
}

}  // namespace halvora
