// Test-support program: the scanned-page editor's model on a picture or project file, without
// its window. Not part of the product.
//
//   scanned IN.png|IN.sca [--thresholds B T] [--seed N] [--do "CMD; ..."] [--mask M.png]
//           [--result R.png] [--save P.sca]
//
// A picture is split with the thresholds (percent, 10 and 50 unless given) and the random source
// seeded with N (1 unless given); a project is opened (and split anew when --thresholds is given).
// CMD is one of "delete I", "move I DX DY", "type X Y SIZE TEXT" (Liberation Sans, black, the cell's
// bottom-left at X, Y), "rotate left|right", "undo"; I is the 0-based index in the object list.
// M is the text mask (text black), R the result handed back, P the project. Prints
//   {"width", "height", "background_grey", "peak_distance", "t1", "t2",
//    "objects": [{"x", "y", "w", "h", "deleted"}]}
// Exit status 0; 1 when a file cannot be read or written (the reason on stderr, nothing written);
// 2 for a wrong command line.
#include "scanned_steps.h"

#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"
#include "tools/scanned/sca_file.h"
#include "tools/scanned/scanned_page.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace halvora;

int Usage() {
    std::fputs("usage: scanned IN.png|IN.sca [--thresholds B T] [--seed N] [--do \"CMD; ...\"] [--mask M.png] "
               "[--result R.png] [--save P.sca]\n",
               stderr);
    return 2;
}

bool ToInt(const std::string& s, int32_t& v) {
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || n < -1000000000L || n > 1000000000L) return false;
    v = static_cast<int32_t>(n);
    return true;
}


void PrintJson(const ScannedPage& page) {
    std::printf("{\"width\": %d, \"height\": %d, \"background_grey\": %d, \"peak_distance\": %d, \"t1\": %d, "
                "\"t2\": %d, \"objects\": [",
                page.width(), page.height(), page.thresholds.background_grey, page.thresholds.peak_distance,
                page.thresholds.t1, page.thresholds.t2);
    for (size_t i = 0; i < page.charobjs.size(); ++i) {
        const TCharObj& o = page.charobjs[i];
        std::printf("%s{\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d, \"deleted\": %s}", i ? ", " : "", o.x, o.y,
                    o.width(), o.height(), o.deleted ? "true" : "false");
    }
    std::printf("]}\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty() || a[0].rfind("--", 0) == 0) return Usage();
    const std::string in = a[0];
    int32_t background = 10, text = 50, seed = 1;
    bool thresholds = false;
    std::string commands, maskFile, resultFile, saveFile;
    for (size_t i = 1; i < a.size(); ++i) {
        const bool more = i + 1 < a.size();
        if (a[i] == "--thresholds" && i + 2 < a.size() && ToInt(a[i + 1], background) && ToInt(a[i + 2], text) &&
            background >= 1 && background <= 99 && text >= 1 && text <= 99) {
            thresholds = true;
            i += 2;
        } else if (a[i] == "--seed" && more && ToInt(a[i + 1], seed)) {
            ++i;
        } else if (a[i] == "--do" && more) {
            commands = a[++i];
        } else if (a[i] == "--mask" && more) {
            maskFile = a[++i];
        } else if (a[i] == "--result" && more) {
            resultFile = a[++i];
        } else if (a[i] == "--save" && more) {
            saveFile = a[++i];
        } else {
            return Usage();
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qargc = 1;
    char name[] = "scanned";
    char* qargv[] = {name, nullptr};
    QGuiApplication app(qargc, qargv);

    StderrMessageSink messages;
    ScannedPage page(messages, static_cast<uint32_t>(seed));
    page.SchwellEd = background;
    page.SchwellWert2Ed = text;
    const bool project = std::filesystem::path(in).extension() == ".sca";
    if (project) {
        if (!OpenScaFile(page, in)) return 1;
        if (thresholds) {
            page.SchwellEd = background;
            page.SchwellWert2Ed = text;
            if (!page.RenderAll()) return 1;
        } else {
            page.thresholds = FindThresholds(page.dicol, page.SchwellEd, page.SchwellWert2Ed);
        }
    } else {
        dib picture;
        OpenDib(picture, in, kOpenByContent);
        if (picture.poi == nullptr || !page.OpenFromdib(std::move(picture))) {
            std::fprintf(stderr, "scanned: cannot read %s\n", in.c_str());
            return 1;
        }
    }
    for (const std::string& cmd : scanned_steps::Commands(commands)) {
        std::string why;
        if (!scanned_steps::RunCommand(page, cmd, why)) {
            std::fprintf(stderr, "scanned: %s\n", why.c_str());
            return 2;
        }
    }
    // Every output is made first; a failure removes what this run wrote.
    std::vector<std::string> written;
    auto fail = [&written](const std::string& file) {
        std::fprintf(stderr, "scanned: cannot write %s\n", file.c_str());
        for (const std::string& w : written) std::filesystem::remove(w);
        return 1;
    };
    if (!maskFile.empty()) {
        if (!SaveDib(page.ditmask, maskFile, static_cast<int32_t>(DibFileType::Png))) return fail(maskFile);
        written.push_back(maskFile);
    }
    if (!resultFile.empty()) {
        const dib result = page.GetResultAsDIB();
        if (result.poi == nullptr || !SaveDib(result, resultFile, static_cast<int32_t>(DibFileType::Png)))
            return fail(resultFile);
        written.push_back(resultFile);
    }
    if (!saveFile.empty()) {
        page.afilename = saveFile;
        if (!SaveTheFile(page)) return fail(saveFile);
    }
    PrintJson(page);
    return 0;
}
