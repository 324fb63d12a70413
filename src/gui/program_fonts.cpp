// Registers the Dingbats face for the run.
#include "gui/program_fonts.h"

#include "platform/font_match.h"

#include <QFontDatabase>
#include <QStringList>

namespace halvora {

// Needs a running QGuiApplication. A missing file, a file Qt cannot load (negative id) and a face
// without families all give an empty name; otherwise the first family is returned.
QString RegisterProgramFonts() {
    const MatchedFont f = MatchFontFile("Dingbats", false, false);
    if (f.file.empty()) return {};
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(f.file));
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
}

}  // namespace halvora
