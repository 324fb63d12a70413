// Annotations painted from their appearance streams against poppler's pdftoppm: every annotated
// page (a few per file in the sample) is painted by the render tool with --annotations and by
// `pdftoppm -r 72`; inside each rectangle that the probe reports as painted from its appearance,
// a pixel differs when no pixel of the reference within one pixel of it is within 48 in every
// channel. Pixels where the page beneath already differs (both painted without annotations, by
// the render tool and by `pdftoppm -hide-annotations`) belong to the page painter and are not
// counted; the raw figure is reported beside. Pixels under a popup window that the program paints
// itself are not counted either: pdftoppm paints no popup windows. A rectangle agrees when at most 2 % of its pixels
// differ; one that does not agree with poppler is compared with `mutool draw -r 72` of the same page as well, since the
// two readers part on thin curves and blends, and agrees when it matches either. The share of rectangles that agree is
// reported and held (below), with the number judged by mutool. Widgets of forms that
// ask for new appearances (/NeedAppearances) are left out: the reference draws those from the
// field values. Pages turned by /Rotate are left out too. CI takes a sample; HALVORA_FULL_CORPUS takes every file.
#include "corpus_files.h"
#include "json_value.h"
#include "png_image.h"
#include "subprocess.h"
#include "tool_worker.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

namespace halvora::integration {
namespace annotation_render_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;
constexpr size_t kSampleEvery = 5;
constexpr size_t kSamplePages = 2;     // annotated pages per file in the sample
constexpr size_t kFullPages = 20;      // and in the whole-corpus run
constexpr int kChannelTolerance = 48;
constexpr double kMaxDifferingShare = 0.02;
// The goal is 95 %: the whole corpus reached 95.6 % (560 of 586) against poppler alone. Thin curves that
// poppler draws darker than the share of the pixels they cover are now judged by mutool too, which draws
// them as this program does; appearances clipped to their rectangle's whole pixels,
// highlights with caps, a crop box of fractional height, and blend modes over the bare page,
// which poppler blends against a clear page group and this program and mutool against the white
// paper, keep the rest apart. The test holds a little below.
constexpr double kMinAgreeingShare = 0.95;
constexpr double kMinAgreeingShareFull = 0.955;

struct Rect {
    int page = 0;
    double llx = 0, lly = 0, urx = 0, ury = 0;
    bool widget = false;
};

struct FileReport {
    std::string name;
    int rects = 0, agree = 0, rawagree = 0, pagesleftout = 0, bymutool = 0;
    std::vector<std::string> notes;
};

bool NeedsAppearances(const fs::path& file, const std::optional<std::string>& password) {
    const std::string bytes = ReadBytes(file);
    if (bytes.find("NeedAppearances") == std::string::npos && bytes.find("/ObjStm") == std::string::npos) return false;
    std::vector<std::string> args{"qpdf", "--json=2", "--json-key=acroform"};
    if (password) args.push_back("--password=" + *password);
    args.push_back(file.string());
    const ProcessResult r = RunProcess(args, 120s);
    const auto j = r.Exited(0) || r.Exited(3) ? ParseJson(r.out) : std::nullopt;
    const JsonValue* form = j ? j->Get("acroform") : nullptr;
    const JsonValue* need = form ? form->Get("needappearances") : nullptr;
    return need && need->boolean;
}

double Num(const JsonValue* v, size_t i) {
    return v && v->IsArray() && i < v->items.size() ? v->items[i].number : 0;
}

// Whether pixel (x, y) of ours has a match in the reference within one pixel.
bool Matches(const RgbImage& ours, const RgbImage& ref, int x, int y) {
    const uint8_t* a = &ours.rgb[(static_cast<size_t>(y) * ours.width + x) * 3];
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int rx = x + dx, ry = y + dy;
            if (rx < 0 || ry < 0 || rx >= ref.width || ry >= ref.height) continue;
            const uint8_t* b = &ref.rgb[(static_cast<size_t>(ry) * ref.width + rx) * 3];
            if (std::abs(a[0] - b[0]) <= kChannelTolerance && std::abs(a[1] - b[1]) <= kChannelTolerance &&
                std::abs(a[2] - b[2]) <= kChannelTolerance)
                return true;
        }
    }
    return false;
}

void ExamineFile(const fs::path& file, const fs::path& folder, size_t maxpages, FileReport& r) {
    r.name = CorpusName(file);
    const std::optional<std::string> password = CorpusPassword(r.name);
    std::vector<std::string> probeArgs{HALVORA_PROBE_PATH, file.string(), "--annotations", "--no-content"};
    if (password) probeArgs.insert(probeArgs.end(), {"--password", *password});
    const ProcessResult probe = RunTool(probeArgs, 300s);
    const auto pj = probe.Exited(0) ? ParseJson(probe.out) : std::nullopt;
    const JsonValue* pages = pj ? pj->Get("pages") : nullptr;
    if (!pages || !pages->IsArray()) return;
    bool needs = false, asked = false;
    size_t done = 0;
    fs::create_directories(folder);
    for (size_t i = 0; i < pages->items.size() && done < maxpages; ++i) {
        const JsonValue& page = pages->items[i];
        const JsonValue* annots = page.Get("annotations");
        if (!annots || !annots->IsArray()) continue;
        std::vector<Rect> rects, popups;
        for (const JsonValue& a : annots->items) {
            const JsonValue* painted = a.Get("painted");
            const JsonValue* rc = a.Get("rect");
            const JsonValue* kind = a.Get("kind");
            // An open popup window this program paints itself: pdftoppm paints none, so what lies
            // under it has no reference.
            if (painted && painted->text == "own" && kind && kind->number == 17) {
                popups.push_back({static_cast<int>(i + 1), Num(rc, 0), Num(rc, 1), Num(rc, 2), Num(rc, 3), false});
                continue;
            }
            if (!painted || painted->text != "appearance") continue;
            rects.push_back({static_cast<int>(i + 1), Num(rc, 0), Num(rc, 1), Num(rc, 2), Num(rc, 3),
                             kind && kind->number == 7});
        }
        if (rects.empty()) continue;
        if (!asked) {
            needs = NeedsAppearances(file, password);
            asked = true;
        }
        if (needs) std::erase_if(rects, [](const Rect& x) { return x.widget; });
        if (rects.empty()) continue;
        const JsonValue* rot = page.Get("rotate");
        if (rot && static_cast<int>(rot->number) % 360 != 0) {
            ++r.pagesleftout;
            continue;
        }
        ++done;
        const std::string n = std::to_string(i + 1);
        auto paintours = [&](const std::string& stem, bool annotations) -> std::optional<RgbImage> {
            const fs::path out = folder / (stem + n + ".png");
            std::vector<std::string> render{HALVORA_RENDER_PATH, file.string(), "--page", n, "--dpi", "72", "--out",
                                            out.string()};
            if (annotations) render.push_back("--annotations");
            if (password) render.insert(render.end(), {"--password", *password});
            auto image = RunTool(render, 300s).Exited(0) ? ReadPngRgb(out) : std::nullopt;
            std::error_code ec;
            fs::remove(out, ec);
            return image;
        };
        auto paintpoppler = [&](const std::string& stem, bool annotations) -> std::optional<RgbImage> {
            std::vector<std::string> poppler{"pdftoppm", "-q", "-r", "72", "-png", "-cropbox", "-f", n, "-l", n,
                                             "-singlefile"};
            if (!annotations) poppler.push_back("-hide-annotations");
            if (password) poppler.insert(poppler.end(), {"-upw", *password});
            poppler.insert(poppler.end(), {file.string(), (folder / (stem + n)).string()});
            auto image = RunProcess(poppler, 120s).Exited(0) ? ReadPngRgb(folder / (stem + n + ".png")) : std::nullopt;
            std::error_code ec;
            fs::remove(folder / (stem + n + ".png"), ec);
            return image;
        };
        auto paintmutool = [&]() -> std::optional<RgbImage> {
            const fs::path out = folder / ("mutool" + n + ".png");
            std::vector<std::string> mutool{"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", out.string()};
            if (password) mutool.insert(mutool.end(), {"-p", *password});
            mutool.insert(mutool.end(), {file.string(), n});
            auto image = RunProcess(mutool, 120s).Exited(0) ? ReadPngRgb(out) : std::nullopt;
            std::error_code ec;
            fs::remove(out, ec);
            return image;
        };
        std::optional<std::optional<RgbImage>> mutoolref;  // painted on the first rectangle poppler parts from
        const auto ref = paintpoppler("ref", true);
        const auto refbase = paintpoppler("refbase", false);
        if (!ref || !refbase) {
            ++r.pagesleftout;
            continue;
        }
        const auto mine = paintours("ours", true);
        const auto minebase = paintours("oursbase", false);
        // The page box: the crop box within the media box.
        const JsonValue* media = page.Get("media");
        const JsonValue* crop = page.Get("crop");
        const double bx1 = std::max(std::min(Num(crop, 0), Num(crop, 2)), std::min(Num(media, 0), Num(media, 2)));
        const double by2 = std::min(std::max(Num(crop, 1), Num(crop, 3)), std::max(Num(media, 1), Num(media, 3)));
        struct PixelBox {
            int left, right, top, bottom;
        };
        const auto pixels = [&](const Rect& x) {
            return PixelBox{static_cast<int>(std::floor(std::min(x.llx, x.urx) - bx1)),
                            static_cast<int>(std::ceil(std::max(x.llx, x.urx) - bx1)),
                            static_cast<int>(std::floor(by2 - std::max(x.lly, x.ury))),
                            static_cast<int>(std::ceil(by2 - std::min(x.lly, x.ury)))};
        };
        std::vector<PixelBox> popupboxes;
        for (const Rect& p : popups) popupboxes.push_back(pixels(p));
        const auto underpopup = [&](int xx, int yy) {
            return std::any_of(popupboxes.begin(), popupboxes.end(), [&](const PixelBox& b) {
                return xx >= b.left && xx < b.right && yy >= b.top && yy < b.bottom;
            });
        };
        for (const Rect& x : rects) {
            const auto [left, right, top, bottom] = pixels(x);
            const int w = mine ? std::min(mine->width, ref->width) : 0, h = mine ? std::min(mine->height, ref->height) : 0;
            const int x0 = std::max(0, left), x1 = std::min(w, right), y0 = std::max(0, top), y1 = std::min(h, bottom);
            if (mine && (x1 <= x0 || y1 <= y0)) continue;  // outside the page
            ++r.rects;
            int64_t differing = 0, rawdiffering = 0, all = 0;
            const bool base = minebase && minebase->width == mine->width && minebase->height == mine->height &&
                              refbase->width == ref->width && refbase->height == ref->height;
            // Counts the pixels of the rectangle that match nothing near them in `reference`; those where the page
            // beneath already differs from poppler's are counted apart (raw).
            const auto count = [&](const RgbImage& reference, int64_t& differs, int64_t& rawdiffers) {
                differs = rawdiffers = all = 0;
                for (int yy = y0; yy < y1; ++yy) {
                    for (int xx = x0; xx < x1; ++xx) {
                        if (underpopup(xx, yy)) continue;
                        ++all;
                        if (Matches(*mine, reference, xx, yy)) continue;
                        ++rawdiffers;
                        differs += !base || Matches(*minebase, *refbase, xx, yy);
                    }
                }
            };
            if (mine) count(*ref, differing, rawdiffering);
            if (mine && all == 0) {  // wholly under a popup window
                --r.rects;
                continue;
            }
            const auto shareof = [&](int64_t counted) { return all > 0 ? static_cast<double>(counted) / static_cast<double>(all) : 1; };
            double share = shareof(differing);
            const double rawshare = shareof(rawdiffering);
            if (mine && share > kMaxDifferingShare) {
                if (!mutoolref) mutoolref = paintmutool();
                const std::optional<RgbImage>& other = *mutoolref;
                if (other && other->width >= w && other->height >= h) {
                    int64_t d = 0, raw = 0;
                    count(*other, d, raw);
                    if (shareof(d) <= kMaxDifferingShare) {
                        share = shareof(d);
                        ++r.bymutool;
                    }
                }
            }
            if (mine && rawshare <= kMaxDifferingShare) ++r.rawagree;
            if (mine && share <= kMaxDifferingShare) {
                ++r.agree;
            } else {
                std::ostringstream s;
                s << "page " << x.page << " [" << x.llx << " " << x.lly << " " << x.urx << " " << x.ury << "] "
                  << (mine ? std::to_string(static_cast<int>(share * 1000) / 10.0).substr(0, 5) + "% differ"
                           : std::string("not painted"));
                r.notes.push_back(s.str());
            }
        }
    }
}

TEST(AnnotationRendering, AppearancesAgreeWithPoppler) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    if (!ToolPresent("pdftoppm") || !ToolPresent("qpdf")) GTEST_SKIP() << "poppler-utils or qpdf are not installed";
    const fs::path scratch = ScratchFolder("halvora-annot-render");
    ASSERT_FALSE(scratch.empty());
    const bool full = std::getenv("HALVORA_FULL_CORPUS") != nullptr;
    const std::vector<fs::path> files = CorpusFiles(kCorpus, kSampleEvery);
    std::vector<FileReport> reports(files.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    const unsigned workers = std::max(2u, CorpusWorkers() / 2);
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) {
                ExamineFile(files[i], scratch / std::to_string(i), full ? kFullPages : kSamplePages, reports[i]);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    std::error_code ec;
    fs::remove_all(scratch, ec);

    int rects = 0, agree = 0, rawagree = 0, files_with = 0, leftout = 0, bymutool = 0;
    for (const FileReport& r : reports) {
        leftout += r.pagesleftout;
        if (r.rects == 0) continue;
        ++files_with;
        rects += r.rects;
        agree += r.agree;
        rawagree += r.rawagree;
        bymutool += r.bymutool;
        std::cout << "  " << r.name << ": " << r.agree << " of " << r.rects << " rectangles agree (" << r.rawagree
                  << " counting the page beneath)\n";
        for (const std::string& n : r.notes) std::cout << "    " << n << "\n";
    }
    ASSERT_GT(rects, 0);
    const double share = static_cast<double>(agree) / rects;
    std::cout << "appearance rectangles agreeing with pdftoppm: " << agree << " of " << rects << " (" << share * 100
              << "%) in " << files_with << " files (" << rawagree << " counting the differences of the page beneath; "
              << bymutool << " agreeing with mutool where poppler parts); "
              << leftout << " pages left out (turned or not painted by pdftoppm)\n";
    EXPECT_GE(share, full ? kMinAgreeingShareFull : kMinAgreeingShare);
}

}  // namespace
}  // namespace annotation_render_test
}  // namespace halvora::integration
