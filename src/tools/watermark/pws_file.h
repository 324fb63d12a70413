// The watermark settings file (".pws"): a flat little-endian sequence of the window's fields, the
// source list and the picture's rows, followed by groups that were appended over time (the font
// of text 1; ranges and first numbers; right/top boxes; text 2; opacity and transparency; text 1's
// whole face name). A file may end at any group boundary; earlier versions' files do.
#pragma once

#include "tools/watermark/watermark_settings.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace halvora {

// Told the picture's row being read or written as a percentage of the last row's index, and 0
// after the last row.
using RowProgress = std::function<void(int32_t percent)>;

// The whole file for the settings, every group included.
std::string PwsFileBytes(const WatermarkSettings& s, const RowProgress& progress = {});

// The installed family whose name has `length` characters and starts with the stored characters
// (the last of them given by its low byte only when `halfcharacter`); empty when there is none.
using FamilyLookup = std::function<std::u16string(std::u16string_view stored, bool halfcharacter, size_t length)>;

struct PwsReadResult {
    std::optional<WatermarkSettings> settings;  // set when the file was read
    std::string error;                          // why it was not
};

// The settings that the file's bytes make of `current`: groups the file lacks keep current's
// values. Every count, length and picture size is checked against the bytes present before any
// memory is asked for; a file that ends inside a field or holds an impossible value, or whose
// sub-folder is not one plain folder name, gives no settings and the reason.
PwsReadResult ParsePwsFile(std::string_view bytes, const WatermarkSettings& current, const FamilyLookup& families,
                           const RowProgress& progress = {});

// The same from a file, with the installed families of fontconfig.
PwsReadResult LoadPwsFile(const std::filesystem::path& file, const WatermarkSettings& current,
                          const RowProgress& progress = {});

// Writes the file through a temporary file in its folder, renamed over it on success; false (the
// old file as it was) on any failure.
bool SavePwsFile(const std::filesystem::path& file, const WatermarkSettings& s, const RowProgress& progress = {});

}  // namespace halvora
