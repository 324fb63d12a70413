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
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"
#include "tools/scanned/sca_file.h"
#include "tools/scanned/scanned_page.h"
#include "gui/tools/scanned_typed_text.h"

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

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Selects only object i; false when there is none.
bool SelectOnly(ScannedPage& page, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= page.charobjs.size()) return false;
    page.DeSelectAll();
    page.charobjs[static_cast<size_t>(i)].selected = true;
    return true;
}

// Runs one command; a message in why when it is not understood.
bool RunCommand(ScannedPage& page, const std::string& cmd, std::string& why) {
    std::istringstream in(cmd);
    std::string verb;
    in >> verb;
    std::vector<std::string> args;
    for (std::string a; in >> a;) args.push_back(a);
    int32_t i = 0, a = 0, b = 0, c = 0;
    if (verb == "delete" && args.size() == 1 && ToInt(args[0], i) && SelectOnly(page, i)) {
        page.DeleteSelection();
    } else if (verb == "move" && args.size() == 3 && ToInt(args[0], i) && ToInt(args[1], a) && ToInt(args[2], b) &&
               SelectOnly(page, i)) {
        page.MoveSelection(a, b);
        page.DeSelectAll();
    } else if (verb == "type" && args.size() >= 4 && ToInt(args[0], a) && ToInt(args[1], b) && ToInt(args[2], c)) {
        // The text is the rest of the command after the three numbers, spaces inside kept.
        std::istringstream rest(cmd);
        std::string skip;
        for (int k = 0; k < 4; ++k) rest >> skip;
        std::string text;
        std::getline(rest, text);
        text = Trim(text);
        TypedTextStyle style;
        style.family = u"Liberation Sans";
        style.cellHeight = c;
        dib mask, colours;
        if (!DrawTypedText(QString::fromStdString(text).toStdU16String(), style, a, b, page.width(), page.height(),
                           mask, colours)) {
            why = "the text cannot be drawn";
            return false;
        }
        page.AddTextObjects(mask, colours);
    } else if (verb == "rotate" && args.size() == 1 && (args[0] == "left" || args[0] == "right")) {
        if (!(args[0] == "left" ? page.RotateLeft() : page.RotateRight())) {
            why = "the page cannot be turned";
            return false;
        }
    } else if (verb == "undo" && args.empty()) {
        page.ReStoreFromUndo();
    } else {
        why = "bad command \"" + cmd + "\"";
        return false;
    }
    return true;
}

std::vector<std::string> Commands(const std::string& list) {
    std::vector<std::string> out;
    std::string one;
    std::istringstream in(list);
    while (std::getline(in, one, ';')) {
        one = Trim(one);
        if (!one.empty()) out.push_back(one);
    }
    return out;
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
    for (const std::string& cmd : Commands(commands)) {
        std::string why;
        if (!RunCommand(page, cmd, why)) {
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
