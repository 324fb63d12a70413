/*
 * Looks for the application object, calls the registered maker if there is none, then looks again,
 * so a maker that fails gives false.
 */
#include "render/window_fonts.h"

#include <QGuiApplication>

namespace halvora {

namespace {

FontApplicationMaker fontApplicationMaker = nullptr;

}  // namespace

void SetFontApplicationMaker(FontApplicationMaker make) { fontApplicationMaker = make; }

bool WindowFontsReady() {
    if (QGuiApplication::instance()) return true;
    if (fontApplicationMaker) fontApplicationMaker();
    return QGuiApplication::instance() != nullptr;
}

}  // namespace halvora
