// The scanner of the build: through the scanning helper where the build has SANE, else none.
#include "platform/scanner.h"

#include "platform/scanner_child.h"

namespace halvora {

namespace {

class NoScanner final : public Scanner {
public:
    bool available() const override { return false; }
    std::vector<ScannerDevice> Devices() override { return {}; }
    bool Scan(dib&, std::string& error, const std::function<bool()>&) override {
        error = "No scanning library in this build.";
        return false;
    }
};

}  // namespace

bool Scanner::ScanPictures(const ScanSettings&, const std::function<void(dib)>& onPicture,
                           const std::function<void(int)>&, std::string& error, const std::function<bool()>& cancelled) {
    dib picture;
    if (!Scan(picture, error, cancelled)) return false;
    onPicture(std::move(picture));
    return true;
}

std::unique_ptr<Scanner> MakeScanner() {
#if HALVORA_HAVE_SANE
    return MakeChildScanner();
#else
    return std::make_unique<NoScanner>();
#endif
}

}  // namespace halvora
