// The language, style and icon parts of the main window: made with the window, set from the
// options file at its first showing (with the translation of all windows), kept at its closing.
#pragma once

namespace halvora {

class TMainForm;

void InstallInterfaceLook(TMainForm& form);
void ApplyInterfaceOptions(TMainForm& form);
void StoreInterfaceOptions(TMainForm& form);

}  // namespace halvora
