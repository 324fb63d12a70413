// The scanning helper: runs the scanning library for the program in a process of its own, so
// that the program can end a scan at any moment by ending this process (platform/scanner_child.h).
// Its answers go to its standard output as records (platform/scan_channel.h).
//   halvora_scan devices
//   halvora_scan scan [--device NAME] [--multiple] [--option NAME VALUE]...
#include "platform/scan_channel.h"
#include "platform/scanner_sane.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace halvora;

int ListDevices(int channel) {
    for (const ScannerDevice& d : SaneDevices()) {
        std::string payload = d.name;
        payload += '\0';
        payload += d.label;
        WriteScanText(channel, ScanRecordKind::Device, payload);
    }
    return WriteScanRecord(channel, ScanRecordKind::Done, {}) ? 0 : 1;
}

int ScanFrames(int channel, const std::vector<std::string>& args) {
    std::string device;
    ScanSettings settings;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--device" && i + 1 < args.size()) {
            device = args[++i];
        } else if (args[i] == "--multiple") {
            settings.multiple = true;
        } else if (args[i] == "--option" && i + 2 < args.size()) {
            settings.options.emplace_back(args[i + 1], args[i + 2]);
            i += 2;
        } else {
            WriteScanText(channel, ScanRecordKind::Error, "The scanning helper does not know the argument " + args[i] + ".");
            return 2;
        }
    }
    std::string error;
    const bool ok = SaneScanFrames(
        device, settings, [channel](ScanFrame&& frame) { WriteScanFrame(channel, frame); },
        [channel](int percent) {
            const auto byte = static_cast<uint8_t>(percent);
            WriteScanRecord(channel, ScanRecordKind::Progress, {&byte, 1});
        },
        error);
    if (!ok) return WriteScanText(channel, ScanRecordKind::Error, error) ? 1 : 2;
    return WriteScanRecord(channel, ScanRecordKind::Done, {}) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The records keep the standard output to themselves: what a backend prints goes to the errors.
    const int channel = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (channel < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 2;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "devices") return ListDevices(channel);
    if (!args.empty() && args[0] == "scan") return ScanFrames(channel, {args.begin() + 1, args.end()});
    WriteScanText(channel, ScanRecordKind::Error, "The scanning helper was asked for nothing it does.");
    return 2;
}
