// Test and benchmark hooks, switched on by the environment, that run once the first page of the
// run is on the screen: HALVORA_FIRST_PAGE_REPORT names a file that receives where the page is
// (screen pixels), the view's resolution and zoom and the visible menus;
// HALVORA_QUIT_AFTER_FIRST_PAGE ends the run at that moment (or after the first showing of a window
// that opened no page). The report's first line is "page X Y W H DX DY": the part of the page on the
// screen at X, Y, W x H pixels, DX, DY pixels from the page's top-left corner.
#pragma once

namespace halvora {

class TMainForm;

void FirstPageShown(TMainForm& form);
// The first showing opened no page: the run ends there under HALVORA_QUIT_AFTER_FIRST_PAGE.
void EmptyWindowShown();

}  // namespace halvora
