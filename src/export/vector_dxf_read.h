// Reading back the vectoriser's DXF drawings: the POLYLINE entities of the ENTITIES section with
// their vertices and the text around them, so that a changed copy can be written that keeps
// every other line as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// One vertex: its coordinates (groups 10, 20, 30; unreadable numbers read as 0) and its lines
// from its "0"/"VERTEX" pair on. A vertex with writebulge gets "42" and bulge in place of any
// bulge it had; a vertex with delit is left out.
struct Tmypoi {
    double x = 0, y = 0, z = 0;
    std::vector<std::string> code;
    bool writebulge = false;
    bool delit = false;
    double bulge = 0;
};

// One POLYLINE entity: the lines before its first vertex (code, from the "0"/"POLYLINE" pair on),
// its vertices, and the lines from "0"/"SEQEND" up to the next entity (code2).
struct tpoly {
    std::vector<Tmypoi> ps;
    bool isclosed = false;  // bit 0 of group 70
    double rausx = 0, rausy = 0, rausz = 0;  // the last vertex, the first when closed
    double reinx = 0, reiny = 0, reinz = 0;  // the first vertex
    int32_t nr = -1;
    std::vector<std::string> code;
    std::vector<std::string> code2;
};

// The polylines of a DXF text (lines end in LF or CR LF; codes and values compare trimmed).
std::vector<tpoly> LoadDxfText(std::string_view text);

// The same from a file; false when it cannot be read.
bool LoadDxf(const std::filesystem::path& file, std::vector<tpoly>& polys);

// A copy of the text in which the j-th POLYLINE entity of the ENTITIES section is written from
// polys[j]: its lines, its vertices that stay (with their bulges) and its closing lines. Lines
// end in CR LF.
std::string SavedDxfText(std::string_view text, const std::vector<tpoly>& polys);

}  // namespace halvora
