// Whether a run can show windows, decided before any window library is loaded.
#pragma once

namespace halvora {

// A display is there to show windows on: a platform chosen in QT_QPA_PLATFORM, a Wayland display,
// or an X display that accepts a connection.
bool DisplayAvailable();

}  // namespace halvora
