// The main window's picture and save-variant commands: PDF/A-1b and CMYK saves, fonts embedded,
// all pictures to BMP files and back, picture files and scans as pages, and the scanner choice.
#pragma once

namespace halvora {

class TMainForm;

void ConnectPictureCommands(TMainForm& form);

}  // namespace halvora
