// Which corpus files the save draws differently on purpose: a form that asks viewers to build
// its field appearances (/NeedAppearances) gets them built for the fields that have none.
// Every other field keeps the appearance and the state it was read with.
#pragma once

#include <cstdint>
#include <filesystem>

namespace halvora::integration {

// Whether a save of the file builds an appearance by rule: on its first page, or on any page.
bool SaveRebuildsAppearances(const std::filesystem::path& file, bool anypage);

}  // namespace halvora::integration
