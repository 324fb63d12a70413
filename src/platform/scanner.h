// Scanning: the scanners the system offers and one page scanned from the chosen one as a
// picture. Built on SANE where the build found it; otherwise no scanner is available.
#pragma once

#include "platform/dib/dib.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

// Options of one scan by their SANE names and values as text ("mode" "Gray", "depth" "8",
// "source" "Automatic Document Feeder"), set in this order; and whether to read pictures until
// the feeder is empty.
struct ScanSettings {
    std::vector<std::pair<std::string, std::string>> options;
    bool multiple = false;
};

struct ScannerDevice {
    std::string name;   // what the scanning library opens
    std::string label;  // maker, model and kind, for the user
};

class Scanner {
public:
    virtual ~Scanner() = default;
    // False when this build has no scanning library.
    virtual bool available() const = 0;
    virtual std::vector<ScannerDevice> Devices() = 0;
    const std::string& chosen() const { return chosen_; }
    void Choose(std::string name) { chosen_ = std::move(name); }
    // Scans one page from the chosen scanner (the first one when none was chosen) into picture:
    // 1-bit, 8-bit grey or 24-bit colour. False with a message in error, or with error empty when
    // cancelled was asked and said yes.
    virtual bool Scan(dib& picture, std::string& error, const std::function<bool()>& cancelled) = 0;
    // Scans with the settings: every finished picture goes to onPicture as soon as it is read,
    // progress in percent of the current picture to onProgress. One picture, or with multiple
    // set, pictures until the feeder is empty. False with a message in error when the scan failed
    // (pictures handed over before stay handed over), or with error empty when cancelled.
    virtual bool ScanPictures(const ScanSettings& settings, const std::function<void(dib)>& onPicture,
                              const std::function<void(int)>& onProgress, std::string& error,
                              const std::function<bool()>& cancelled);

private:
    std::string chosen_;
};

std::unique_ptr<Scanner> MakeScanner();

}  // namespace halvora
