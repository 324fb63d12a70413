// The editor's twelve built-in kernels (stored row by row as they look on the picture), their
// transposition into the convolution's order, and the user's kernels in "UserFilt.dat".
#pragma once

#include "imageeditor/convolution.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace halvora {

// Copies the record with fxmatrix transposed (destination[i][j] = source[j][i]).
void TransposeFilterMatrix(const filtertype& source, filtertype& destination);

// The menu captions of the built-in kernels, in menu order.
std::span<const std::u16string_view> BuiltInFilterCaptions();
// The kernel of a menu caption as stored (rows as seen); nullopt for an unknown caption.
std::optional<filtertype> StoredKernel(std::u16string_view caption);
// The menu command: the stored kernel transposed and applied, "Trace contour" inverted after.
// False for an unknown caption.
bool ApplyBuiltInFilter(ImageFrame& f, std::u16string_view caption);

// "UserFilt.dat" in the per-user folder (created when missing).
std::filesystem::path UserFilterPath(const std::filesystem::path& progpath);
// The file's kernels in list order. A missing, unreadable or foreign file gives none; the count is
// bounded by the bytes present, a short last record ends the list, kernels with divisor 0 are
// left out and names are cut to 256 units.
std::vector<filtertype> ReadUserFilters(const std::filesystem::path& file);
// Writes the whole list (830911, the count, the records) atomically; false when it failed, and the
// old file is then kept.
bool WriteUserFilters(const std::filesystem::path& file, std::span<const filtertype> filters);

// The record's 1,136 bytes and back.
void FilterToBytes(const filtertype& fil, std::string& out);
filtertype FilterFromBytes(const uint8_t* bytes);

}  // namespace halvora
