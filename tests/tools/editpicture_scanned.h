// editpicture's --scanned form: the Ctrl cycle of "Edit picture..." through the scanned-page
// editor. See editpicture_scanned.cpp.
#pragma once

#include <string>

int RunScannedCycle(const std::string& in, const std::string& out, int row, const std::string& commands);
