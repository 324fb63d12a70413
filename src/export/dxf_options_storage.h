// The DXF panel's options between runs. They are kept as the main window's stored settings in
// "formstorage.ini" in the per-user folder: an INI file (the layout QSettings reads and writes)
// with a group per window, so the windows can bind their controls to the same values later.
#pragma once

#include "model/dxf_options.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace halvora {

inline constexpr char kFormStorageFileName[] = "formstorage.ini";
inline constexpr char kMainFormGroup[] = "TMainForm";

// Sets from the INI text what the text holds of the group; values that do not read as their
// kind, or out of their control's range, leave the option as it was. Other groups and keys
// are ignored.
void ReadDxfOptions(std::string_view ini, std::string_view group, DxfExportOptions& options);

// The INI text with the group's DXF keys set to the options; every other line of ini is kept.
std::string WithDxfOptions(std::string_view ini, std::string_view group, const DxfExportOptions& options);

// The file in folder (the per-user folder): a missing or unreadable file leaves the defaults;
// saving replaces the file only when the new one is complete, and is silent on failure.
// group names the window whose copies they are (the main window's DXF panel by default).
void LoadDxfOptions(const std::filesystem::path& folder, DxfExportOptions& options,
                    std::string_view group = kMainFormGroup);
bool SaveDxfOptions(const std::filesystem::path& folder, const DxfExportOptions& options,
                    std::string_view group = kMainFormGroup);

}  // namespace halvora
