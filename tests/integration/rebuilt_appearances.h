// Which corpus files the save draws differently on purpose: their form fields get appearances
// that the file did not have (fields without one, push buttons with their captions) or show the
// state of their field's value where the file showed another.
#pragma once

#include <cstdint>
#include <filesystem>

namespace halvora::integration {

// Whether a save of the file rebuilds an appearance by rule: on its first page, or on any page.
bool SaveRebuildsAppearances(const std::filesystem::path& file, bool anypage);

}  // namespace halvora::integration
