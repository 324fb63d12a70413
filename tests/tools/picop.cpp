// Applies one operation of the raster image editor's engine to a picture file:
//   picop IN OUT [--select X1 Y1 X2 Y2 | --mask M.png] [--col1 V] [--col2 V] [--seed N] OP [ARGS...]
// Writes OUT by its extension and prints {"width", "height", "bits", "colours", "count", "ms"}:
// colours is the number of different colours of the result, count a number the operation gives,
// ms the time of the operation alone. Exit 0 written, 1 not done (reason on stderr, no OUT),
// 2 usage or unreadable input.
//   picop --serve OUT ERR
// runs operation after operation in one process (tool_server.h): a judge that runs hundreds of
// operations starts the sanitized program once instead of once for each.
#include "tool_server.h"
#include "picop_ops.h"

#include "platform/dib/dib_draw.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"
#include "platform/headless_services.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <vector>
#include <stdexcept>
#include <string>

using namespace halvora;

namespace {

int Usage(const std::string& why) {
    std::cerr << "picop: " << why << "\n"
              << "usage: picop IN OUT [--select X1 Y1 X2 Y2 | --mask M.png] [--col1 V] [--col2 V] [--seed N] OP [ARGS...]\n"
              << "operations:";
    for (const auto& [name, op] : picop::Ops()) std::cerr << ' ' << name;
    std::cerr << "\n";
    return 2;
}

int32_t SaveType(const std::string& name) {
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "bmp") return 3;
    if (ext == "gif") return 5;
    if (ext == "jpg" || ext == "jpeg") return 8;
    if (ext == "pcx") return 10;
    if (ext == "tga") return 12;
    if (ext == "tif" || ext == "tiff") return 13;
    if (ext == "png") return 15;
    return 0;
}

int64_t DistinctColours(const dib& d) {
    // One bit per possible colour value: 2 MiB for true colour.
    std::vector<uint8_t> seen(DibBitCount(d) > 8 ? (1u << 24) / 8 : 32, 0);
    int64_t n = 0;
    for (int32_t y = 0; y < DibHeight(d); ++y)
        for (int32_t x = 0; x < DibWidth(d); ++x) {
            const uint32_t v = getpixel(d, x, y) & 0xFFFFFF;
            uint8_t& byte = seen[v >> 3];
            if (!(byte & (1u << (v & 7)))) {
                byte = static_cast<uint8_t>(byte | 1u << (v & 7));
                ++n;
            }
        }
    return n;
}

std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// One operation; a holds the arguments after the program's name.
int Run(const std::vector<std::string>& a) {
    if (a.size() < 3) return Usage("too few arguments");
    const std::string in = a[0], out = a[1];
    size_t i = 2;
    int32_t sel[4] = {0, 0, 0, 0};
    bool select = false;
    std::string maskFile;
    int64_t col1 = -1, col2 = -1;
    uint32_t seed = 1;
    try {
        for (; i < a.size() && a[i].rfind("--", 0) == 0; ++i) {
            const std::string& o = a[i];
            auto next = [&]() -> const std::string& {
                if (i + 1 >= a.size()) throw std::invalid_argument(o + " needs a value");
                return a[++i];
            };
            if (o == "--select") {
                for (int32_t& v : sel) v = picop::Int(next());
                select = true;
            } else if (o == "--mask") {
                maskFile = next();
            } else if (o == "--col1") {
                col1 = static_cast<uint32_t>(std::stoul(next(), nullptr, 0));
            } else if (o == "--col2") {
                col2 = static_cast<uint32_t>(std::stoul(next(), nullptr, 0));
            } else if (o == "--seed") {
                seed = static_cast<uint32_t>(std::stoul(next(), nullptr, 0));
            } else {
                return Usage("unknown option " + o);
            }
        }
    } catch (const std::exception& e) {
        return Usage(e.what());
    }
    if (i >= a.size()) return Usage("no operation");
    const std::string name = a[i];
    const picop::Args args(a.begin() + static_cast<std::ptrdiff_t>(i) + 1, a.end());
    const auto found = picop::Ops().find(name);
    if (found == picop::Ops().end()) return Usage("unknown operation " + name);
    if (args.size() < found->second.minArgs) return Usage(name + " needs more arguments");
    if (SaveType(out) == 0) return Usage("unknown output type " + out);

    dib picture;
    OpenDib(picture, in, kOpenByContent);
    if (picture.poi == nullptr) return Usage("cannot read " + in);
    StderrMessageSink messages;
    SilentProgress progress;
    std::mt19937 random(seed);
    ImageFrame frame(messages, progress, random);
    if (!frame.LoadPicture(std::move(picture), u"IN")) return Usage("cannot take " + in);
    if (col1 >= 0) frame.setcol1(static_cast<uint32_t>(col1));
    if (col2 >= 0) frame.setcol2(static_cast<uint32_t>(col2));
    if (select) {
        recht_filled(frame.seldib, sel[0], sel[1], sel[2], sel[3], 1);
        frame.UpdateSelddib();
    } else if (!maskFile.empty()) {
        dib mask;
        OpenDib(mask, maskFile, kOpenByContent);
        if (mask.poi == nullptr || DibWidth(mask) != DibWidth(frame.di) || DibHeight(mask) != DibHeight(frame.di))
            return Usage("the mask must be a picture of the input's size");
        for (int32_t y = 0; y < DibHeight(mask); ++y)
            for (int32_t x = 0; x < DibWidth(mask); ++x)
                if (RgbValue(ColourOfValue(mask, getpixel(mask, x, y))) != 0) setpixel(frame.seldib, x, y, 1);
        frame.UpdateSelddib();
    }

    picop::Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    try {
        outcome = found->second.run(frame, args);
    } catch (const std::invalid_argument& e) {
        return Usage(e.what());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (messages.errorShown() && outcome.done) {
        outcome.done = false;
        outcome.why = Narrow(messages.shown().back());
    }
    if (!outcome.done) {
        std::cerr << "picop: " << name << " not done: " << outcome.why << "\n";
        return 1;
    }
    if (!SaveDib(frame.di, out, SaveType(out))) {
        std::cerr << "picop: cannot write " << out << "\n";
        return 1;
    }
    const int32_t bits = DibBitCount(frame.di);
    std::printf("{\"width\": %d, \"height\": %d, \"bits\": %d, \"colours\": %lld, \"count\": %lld, \"ms\": %.3f}\n",
                DibWidth(frame.di), DibHeight(frame.di), bits, static_cast<long long>(DistinctColours(frame.di)),
                static_cast<long long>(outcome.count), ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    picop::RegisterFrameOps();
    picop::RegisterPixelOps();
    return halvora::testing::ServeOrRun(argc, argv, [](int n, char** v) {
        return Run(std::vector<std::string>(v + 1, v + n));
    });
}
