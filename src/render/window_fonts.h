// Painting draws into pictures and needs the window system's application object only where it
// lays out text with the window system's fonts: text of a font without a program of its own,
// annotation notes and stamps, form-field text. A program that paints without a window can name
// how that object is made; it is then made when such text is first met, and pages without it
// paint without loading the window system's platform and font database.
#pragma once

namespace halvora {

using FontApplicationMaker = void (*)();

// The maker that WindowFontsReady calls when no application object exists; nullptr for none.
// Painting calls it on the thread that paints, which must be the program's main thread.
void SetFontApplicationMaker(FontApplicationMaker make);

// Whether the window system's fonts can be used: an application object exists, or the maker
// made one now. Called before any font of the window system is made, so that its resolution is
// the application's.
bool WindowFontsReady();

}  // namespace halvora
