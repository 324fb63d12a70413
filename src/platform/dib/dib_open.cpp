// The open dialog's picture filter and reading a picture file with the cause of a failure.
#include "platform/dib/dib_open.h"

#include "platform/dib/dib_progress.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

namespace halvora {

namespace {

struct Format {
    const char* description;
    const char* pattern;
};

constexpr Format kFormats[] = {
    {"Windows Bitmap", "*.bmp"},     {"Device Independent Bitmap", "*.dib"}, {"CompuServe GIF", "*.gif"},
    {"Amiga IFF", "*.iff"},          {"JPEG", "*.jif"},                      {"JPEG", "*.jpg;*.jpeg"},
    {"Deluxe Paint LBM", "*.lbm"},   {"ZSoft PCX", "*.pcx"},                 {"RLE compressed Bitmap", "*.rle"},
    {"Targa", "*.tga"},              {"TIFF", "*.tif;*.tiff"},               {"Portable Network Graphics", "*.png"},
    {"JPEG 2000", "*.jp2;*.j2k"},
};

// The first bytes of the formats the library recognises by content (TGA has no signature).
bool KnownSignature(std::span<const uint8_t> in) {
    const auto starts = [&in](std::initializer_list<uint8_t> magic) {
        return in.size() >= magic.size() && std::equal(magic.begin(), magic.end(), in.begin());
    };
    return starts({'B', 'M'}) || starts({0xFF, 0xD8}) || starts({0x89, 'P', 'N', 'G'}) || starts({'I', 'I', 42, 0}) ||
           starts({'M', 'M', 0, 42}) || starts({'G', 'I', 'F', '8'}) || starts({0, 0, 0, 12, 'j', 'P', ' ', ' '}) ||
           starts({0xFF, 0x4F, 0xFF, 0x51}) || starts({'F', 'O', 'R', 'M'}) || starts({0x0A});
}

bool TgaName(const std::string& filename) {
    if (filename.size() < 4) return false;
    std::string ext = filename.substr(filename.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tga";
}

}  // namespace

std::string GetDIBOpenFilter() {
    std::string all;
    for (const Format& f : kFormats) all += (all.empty() ? "" : ";") + std::string(f.pattern);
    std::string filter = "All pictures|" + all;
    for (const Format& f : kFormats) filter += "|" + std::string(f.description) + " (" + f.pattern + ")|" + f.pattern;
    return filter + "|All files (*)|*";
}

std::string OpenDibWithError(dib& result, const std::string& filename, int32_t mode, const DibSettings& settings) {
    result.Release();
    std::ifstream f(filename, std::ios::binary);
    if (!f) return "The file cannot be read: " + std::string(std::strerror(errno)) + ".";
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    } catch (...) {
        return "The file cannot be read: it is too large.";
    }
    if (f.bad()) return "The file cannot be read.";
    if (bytes.empty()) return "The file is empty.";
    OpenDibFromMemory(result, bytes, mode, settings);
    if (result.poi != nullptr) return {};
    if (mode == kOpenByContent && !KnownSignature(bytes) && !TgaName(filename))
        return "The file is no picture in a format this program reads.";
    return "The picture is damaged, or uses a variant of its format this program does not read.";
}

void OpenDibWithProgress(dib& result, const std::string& filename, int32_t mode, Progress& progress,
                         const DibSettings& settings) {
    const DibProgressScope scope(progress);
    OpenDib(result, filename, mode, settings);
}

}  // namespace halvora
