/*
 * Cuts DXF text into pairs of a code line and a value line, collects the POLYLINE entities from
 * them, and can write the text out again with those entities replaced. LoadDxfText and
 * SavedDxfText walk the groups with the same SectionState and EndsEntity, so the j-th polyline
 * read is the j-th one written, provided both get the same text. In between, a caller may set
 * writebulge, bulge and delit; WritePolyline acts on these marks and the kept lines, not on x, y
 * or z.
 */
#include "export/vector_dxf_read.h"

#include "foundation/number_text.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace halvora {

namespace {

// A group: the code line and the value line as read (without line ends), and both trimmed.
struct Group {
    // Views into the text given to Groups, which must outlive the group; Keep makes the copies
    // that a tpoly owns.
    std::string_view rawCode, rawValue;
    std::string_view code, value;
    bool hasValue = true;
};

std::string_view Trim(std::string_view s) {
    const size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t") + 1 - begin);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A line end at the very end of the text opens no further line, so two ended lines give two
    // entries, not three.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

std::vector<Group> Groups(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    std::vector<Group> groups;
    groups.reserve(lines.size() / 2 + 1);
    // Pairs are counted from the first line, so an odd number of lines leaves a last group with a
    // code and no value.
    for (size_t i = 0; i < lines.size(); i += 2) {
        Group g;
        g.rawCode = lines[i];
        g.code = Trim(lines[i]);
        g.hasValue = i + 1 < lines.size();
        if (g.hasValue) {
            g.rawValue = lines[i + 1];
            g.value = Trim(lines[i + 1]);
        }
        groups.push_back(g);
    }
    return groups;
}

// from_chars takes no leading plus, so that goes first. The number must fill the whole text:
// "1.5x" is refused, and the local v keeps its 1.5 out of value.
bool ReadNumber(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}

// On false, value may already hold a part, such as 12 for "12x", so the result has to be looked at
// before value is used.
bool ReadInteger(std::string_view text, int64_t& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

void Keep(std::vector<std::string>& lines, const Group& g) {
    lines.emplace_back(g.rawCode);
    if (g.hasValue) lines.emplace_back(g.rawValue);
}

// ENDSEC ends an entity too; the loops that stop here leave that group unconsumed, so that
// SectionState::Step still sees it.
bool EndsEntity(const Group& g) { return g.code == "0" && g.value != "SEQEND" && g.value != "VERTEX"; }

// Tracks the ENTITIES section the way both the reader and the copy do.
struct SectionState {
    bool inEntities = false;
    // True when the group was a section marker.
    bool Step(const Group& g) {
        if (g.code == "0" && (g.value == "SECTION" || g.value == "ENDSEC")) {
            inEntities = false;
            return true;
        }
        if (g.code == "2" && g.value == "ENTITIES") {
            inEntities = true;
            return true;
        }
        return false;
    }
};

// Reads the entity that starts at groups[i] ("0"/"POLYLINE"); returns the index of the group that
// ended it.
size_t ReadPolyline(const std::vector<Group>& groups, size_t i, tpoly& poly) {
    Keep(poly.code, groups[i]);
    bool inVertex = false, afterEnd = false;
    for (++i; i < groups.size() && !EndsEntity(groups[i]); ++i) {
        const Group& g = groups[i];
        if (g.code == "0" && g.value == "VERTEX") {
            poly.ps.emplace_back();
            Keep(poly.ps.back().code, g);
            inVertex = true;
            continue;
        }
        // There is no continue here, unlike for VERTEX: the pair falls through and becomes the
        // first lines of code2.
        if (g.code == "0" && g.value == "SEQEND") {
            inVertex = false;
            afterEnd = true;
        }
        if (g.code == "70") {
            int64_t flags = 0;
            // Only the lowest bit counts: 129 is closed, 128 is open. An unreadable value leaves
            // isclosed as it was.
            if (ReadInteger(g.value, flags)) poly.isclosed = (flags & 1) != 0;
        }
        if (inVertex) {
            Tmypoi& v = poly.ps.back();
            Keep(v.code, g);
            if (g.code == "10") ReadNumber(g.value, v.x);
            if (g.code == "20") ReadNumber(g.value, v.y);
            if (g.code == "30") ReadNumber(g.value, v.z);
        } else {
            Keep(afterEnd ? poly.code2 : poly.code, g);
        }
    }
    if (!poly.ps.empty()) {
        const Tmypoi& first = poly.ps.front();
        const Tmypoi& out = poly.isclosed ? first : poly.ps.back();
        poly.reinx = first.x, poly.reiny = first.y, poly.reinz = first.z;
        poly.rausx = out.x, poly.rausy = out.y, poly.rausz = out.z;
    }
    return i;
}

void Line(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

void WritePolyline(std::string& out, const tpoly& poly) {
    for (const std::string& line : poly.code) Line(out, line);
    for (const Tmypoi& v : poly.ps) {
        if (v.delit) continue;
        // Steps by pairs because Keep stored code and value together; only the very last group of
        // a text can lack its value. An old bulge is passed over when a new one follows below, so
        // the vertex never carries both.
        for (size_t k = 0; k < v.code.size(); k += 2) {
            const bool bulgePair = Trim(v.code[k]) == "42";
            if (v.writebulge && bulgePair) continue;
            Line(out, v.code[k]);
            if (k + 1 < v.code.size()) Line(out, v.code[k + 1]);
        }
        if (v.writebulge) {
            Line(out, "42");
            Line(out, FloatToStrGeneral(v.bulge));
        }
    }
    for (const std::string& line : poly.code2) Line(out, line);
}

}  // namespace

std::vector<tpoly> LoadDxfText(std::string_view text) {
    const std::vector<Group> groups = Groups(text);
    std::vector<tpoly> polys;
    SectionState section;
    size_t i = 0;
    while (i < groups.size()) {
        const Group& g = groups[i];
        if (section.Step(g) || !section.inEntities || g.code != "0" || g.value != "POLYLINE") {
            ++i;
            continue;
        }
        tpoly poly;
        // i lands on the group that ended the entity, which may itself start the next POLYLINE, so
        // it is not skipped.
        i = ReadPolyline(groups, i, poly);
        polys.push_back(std::move(poly));
    }
    return polys;
}

bool LoadDxf(const std::filesystem::path& file, std::vector<tpoly>& polys) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail state of text, not the bad state of in, so it counts as read and
    // gives no polylines.
    if (in.bad()) return false;
    polys = LoadDxfText(text.str());
    return true;
}

std::string SavedDxfText(std::string_view text, const std::vector<tpoly>& polys) {
    const std::vector<Group> groups = Groups(text);
    std::string out;
    out.reserve(text.size());
    SectionState section;
    size_t entity = 0;
    size_t i = 0;
    while (i < groups.size()) {
        const Group& g = groups[i];
        const bool marker = section.Step(g);
        // Entities beyond the end of polys fail the last test and are copied through like other
        // groups.
        if (!marker && section.inEntities && g.code == "0" && g.value == "POLYLINE" && entity < polys.size()) {
            WritePolyline(out, polys[entity++]);
            // Skips the groups that WritePolyline has just replaced, stopping where ReadPolyline
            // stopped.
            for (++i; i < groups.size() && !EndsEntity(groups[i]); ++i) {
            }
            continue;
        }
        Line(out, g.rawCode);
        if (g.hasValue) Line(out, g.rawValue);
        ++i;
    }
    return out;
}

}  // namespace halvora
