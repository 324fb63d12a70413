// The program's private font: the Dingbats face that stands for "ZapfDingbats.TTF", added to the
// application's font database for the run.
#pragma once

#include <QString>

namespace halvora {

// The family name the face was registered under; empty when no Dingbats face is installed.
QString RegisterProgramFonts();

}  // namespace halvora
