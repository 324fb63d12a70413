// The editor's files: every save code at every depth read back by PIL (IFF and LBM by our own
// reader), write protection, the name asked after opening a PNG, and a damaged file's message.
// HALVORA_EDITOR_PICTURES=DIR adds every picture in DIR, opened and saved the same way.
#include "gui/gui_test_support.h"
#include "gui/imageeditor/editor_window.h"

#include "foundation/scratch_folder.h"
#include "foundation/translation.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;

class RecordedMessages : public MessageSink {
public:
    void show(MessageKind, std::u16string_view text, std::u16string_view caption) override {
        texts.emplace_back(text);
        captions.emplace_back(caption);
    }
    std::vector<std::u16string> texts, captions;
};

// A picture of 37 x 23 at the depth: a gentle colour ramp at 24 bits, blocks of 8 x 8 pixels of
// the palette's entries below (JPEG keeps such pictures close; the other formats exactly).
dib Sample(int32_t bits) {
    dib d;
    newdib(d, 37, 23, bits);
    for (int32_t y = 0; y < 23; ++y)
        for (int32_t x = 0; x < 37; ++x)
            setpixel(d, x, y,
                     bits == 24 ? static_cast<uint32_t>((40 + x * 3) | (60 + y * 4) << 8 | (90 + x + y) << 16)
                                : static_cast<uint32_t>((x / 8 + y / 8) % (1 << bits)));
    return d;
}

// The picture's colours as RGB bytes, rows from the top.
std::string Rgb(const dib& d) {
    std::string out;
    for (int32_t y = 0; y < DibHeight(d); ++y)
        for (int32_t x = 0; x < DibWidth(d); ++x) {
            const PixelColour c = ColourOfValue(d, getpixel(d, x, y));
            out += static_cast<char>(c.r);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.b);
        }
    return out;
}

// PIL's view of each file: "width height mean" where mean is the mean absolute difference from the
// expected RGB bytes beside it (FILE.rgb); "error" when PIL cannot read it.
std::vector<std::string> PilReadings(const std::vector<fs::path>& files) {
    std::ostringstream script;
    script << "import sys\nfrom PIL import Image\n"
              "for f in sys.argv[1:]:\n"
              "    try:\n"
              "        im = Image.open(f).convert('RGB')\n"
              "        want = open(f + '.rgb', 'rb').read()\n"
              "        got = im.tobytes()\n"
              "        mean = sum(abs(a - b) for a, b in zip(got, want)) / max(1, len(want)) if len(got) == len(want) else 999\n"
              "        print(im.size[0], im.size[1], '%.3f' % mean)\n"
              "    except Exception as e:\n"
              "        print('error', e)\n";
    std::string command = "/usr/bin/python3 -c \"" + script.str() + "\"";
    for (const fs::path& f : files) command += " '" + f.string() + "'";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        lines.push_back(s);
    }
    ::pclose(pipe);
    return lines;
}

class ImageEditorFiles : public ::testing::Test {
protected:
    ImageEditorFiles() : form(translation, folder.path()) {
        form.setMessageSink(&messages);
        form.askJpegQuality = [] { return 75; };
    }
    // Saves the editor's picture with "Save as..." under filter index code - 2.
    bool SaveAs(const fs::path& file, int32_t code) {
        form.askSaveFile = [file, code] { return std::make_pair(QString::fromStdString(file.string()), code - 2); };
        const size_t shown = messages.texts.size();
        form.SaveFileAs();
        return messages.texts.size() == shown && fs::exists(file);
    }
    // Saves under every code and judges the files: the size everywhere, the colours where the
    // format keeps them at that depth, JPEG within a mean of 3 levels.
    void RoundTrips(const std::string& tag) {
        const dib& d = form.frame().di;
        const int32_t bits = DibBitCount(d);
        const std::string rgb = Rgb(d);
        static const char* kExt[] = {"bmp", "dib", "gif", "iff", "jif", "jpg", "lbm", "pcx", "rle", "tga", "tif", "jp2", "png"};
        std::vector<fs::path> pil;
        std::vector<int32_t> pilCodes;
        for (int32_t code = 3; code <= 15; ++code) {
            SCOPED_TRACE(tag + " code " + std::to_string(code));
            const fs::path file = folder.path() / (tag + "." + kExt[code - 3]);
            ASSERT_TRUE(SaveAs(file, code));
            EXPECT_EQ(form.SaveFormat, code);
            EXPECT_FALSE(form.frame().changed);
            if (code == 6 || code == 9) {
                dib back;
                OpenDib(back, file.string(), kOpenByContent);
                ASSERT_NE(back.poi, nullptr);
                EXPECT_EQ(DibWidth(back), DibWidth(d));
                EXPECT_EQ(DibHeight(back), DibHeight(d));
                EXPECT_EQ(Rgb(back), rgb);
                continue;
            }
            std::ofstream(file.string() + ".rgb", std::ios::binary) << rgb;
            pil.push_back(file);
            pilCodes.push_back(code);
        }
        const std::vector<std::string> lines = PilReadings(pil);
        ASSERT_EQ(lines.size(), pil.size());
        for (size_t i = 0; i < pil.size(); ++i) {
            const int32_t code = pilCodes[i];
            SCOPED_TRACE(tag + " " + pil[i].filename().string() + ": " + lines[i]);
            int w = 0, h = 0;
            double mean = 999;
            ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %lf", &w, &h, &mean), 3);
            EXPECT_EQ(w, DibWidth(d));
            EXPECT_EQ(h, DibHeight(d));
            const bool jpeg = code == 7 || code == 8;
            const bool lossy = jpeg || code == 14 || (code == 5 && bits > 8);
            if (jpeg) {
                EXPECT_LE(mean, 3.0);
            } else if (!lossy) {
                EXPECT_EQ(mean, 0.0);
            }
        }
    }

    ScratchFolder folder;
    Translation translation;
    RecordedMessages messages;
    TDIBMainForm form;
};

TEST_F(ImageEditorFiles, EverySaveCodeAtEveryDepth) {
    for (int32_t bits : {1, 4, 8, 24}) {
        form.NewWindow(Sample(bits), u"NONAME");
        RoundTrips("d" + std::to_string(bits));
    }
}

TEST_F(ImageEditorFiles, PicturesOfTheFolderNamedByTheEnvironment) {
    const char* dir = std::getenv("HALVORA_EDITOR_PICTURES");
    if (dir == nullptr || !fs::is_directory(dir)) GTEST_SKIP() << "HALVORA_EDITOR_PICTURES names no folder";
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        messages.texts.clear();
        if (!form.OpenPictureFile(QString::fromStdString(entry.path().string()))) {
            // Not a picture the editor reads: the message names the file.
            ASSERT_FALSE(messages.captions.empty());
            continue;
        }
        RoundTrips("env" + std::to_string(n++));
    }
}

// Opening a PNG: "Save" asks for a name; the name gets the filter's extension, and from then on
// "Save" writes that format without asking.
TEST_F(ImageEditorFiles, SaveAfterOpeningAPngAsksForAName) {
    const fs::path png = folder.path() / "in.png";
    ASSERT_TRUE(SaveDib(Sample(24), png.string(), 15));
    ASSERT_TRUE(form.OpenPictureFile(QString::fromStdString(png.string())));
    EXPECT_EQ(form.windowTitle(), "Halvora: Fennick - in.png [1:1]");
    EXPECT_FALSE(form.cansave);
    int asked = 0;
    const fs::path chosen = folder.path() / "out";
    form.askSaveFile = [&] {
        ++asked;
        return std::make_pair(QString::fromStdString(chosen.string()), 13);
    };
    form.SaveFile();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs::exists(folder.path() / "out.png"));
    EXPECT_EQ(form.SaveFormat, 15);
    form.frame().changed = true;
    form.SaveFile();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(form.frame().changed);
    // A cancelled JPEG quality cancels the save.
    form.askJpegQuality = [] { return std::nullopt; };
    form.frame().changed = true;
    form.askSaveFile = [&] { return std::make_pair(QString::fromStdString((folder.path() / "q").string()), 6); };
    form.SaveFileAs();
    EXPECT_FALSE(fs::exists(folder.path() / "q.jpg"));
    EXPECT_TRUE(form.frame().changed);
}

// A write-protected target says text 5 and keeps its bytes; a damaged file shows the library's
// reason under "Couldn't open the file: " and the picture stays.
TEST_F(ImageEditorFiles, ProtectedTargetsAndDamagedFiles) {
    const fs::path target = folder.path() / "protected.bmp";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0444);
    form.frame().changed = true;
    form.askSaveFile = [&] { return std::make_pair(QString::fromStdString(target.string()), 1); };
    form.SaveFileAs();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], u"Error: can not create the following file: " + QString::fromStdString(target.string()).toStdU16String());
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_TRUE(form.frame().changed);
    EXPECT_FALSE(form.cansave);

    const fs::path damaged = folder.path() / "damaged.png";
    std::ofstream(damaged, std::ios::binary) << "\x89PNG\r\n\x1a\nbroken";
    messages.texts.clear();
    messages.captions.clear();
    EXPECT_FALSE(form.OpenPictureFile(QString::fromStdString(damaged.string())));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_FALSE(messages.texts[0].empty());
    EXPECT_EQ(messages.captions[0], u"Couldn't open the file: " + QString::fromStdString(damaged.string()).toStdU16String());
    EXPECT_EQ(DibWidth(form.frame().di), 320);
}

}  // namespace
}  // namespace halvora::testing
