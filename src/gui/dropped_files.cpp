// Placement and sorting of dropped files.
#include "gui/dropped_files.h"

#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cctype>

namespace halvora {

namespace {

constexpr float kPictureSide = 216;  // 3 inches in points

// The length test keeps substr from throwing on names under four characters.
bool EndsWithPdf(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".PDF";
}

}  // namespace

DroppedPicturePlace PlaceDroppedPicture(int32_t n, const DropView& view, int32_t width, int32_t height,
                                        bool keepaspect) {
    DroppedPicturePlace p;
    // Points per view pixel: 100 / 100 * 72 / 96 = 0.75 at the defaults, 0.375 at zoom 200. Zoom
    // and dpi must not be zero.
    const double toPoints = 100 / view.zoom * 72 / view.dpi;
    const double x = 10 + 30.0 * n, y = x;
    p.picleft = static_cast<float>(x * toPoints);
    // View y runs down and page y runs up, hence the flip. For n = 1, height 1056 and factor 0.75
    // this is 1015 * 0.75 - 216 = 545.25, still the lower edge until the swap below.
    p.pictop = static_cast<float>((view.pageheight - 1 - y) * toPoints - kPictureSide);
    p.picright = p.picleft + kPictureSide;
    p.picbottom = p.pictop + kPictureSide;
    int32_t angle = view.rotate;
    // One turn is enough for angles up to a full circle: 270 becomes -90, 180 stays.
    if (angle < -180) angle += 360;
    if (angle > 180) angle -= 360;
    p.angle = angle;
    if (p.picleft > p.picright) std::swap(p.picleft, p.picright);
    if (p.picbottom > p.pictop) std::swap(p.picbottom, p.pictop);
    if (keepaspect && width != 0 && height != 0) {
        // The height that goes with the full width: 400 x 200 gives 108 and lowers the top; 200 x
        // 400 gives 432, too tall, so the width becomes 108 instead.
        const float u = (p.picright - p.picleft) * static_cast<float>(height) / static_cast<float>(width);
        if (p.pictop - p.picbottom >= u) {
            p.pictop = p.picbottom + u;
        } else {
            p.picright = p.picleft + (p.pictop - p.picbottom) * static_cast<float>(width) / static_cast<float>(height);
        }
    }
    p.picleft += view.pagebox.x1;
    p.picright += view.pagebox.x1;
    p.pictop += view.pagebox.y1;
    p.picbottom += view.pagebox.y1;
    return p;
}

DroppedFiles SortDroppedFiles(const std::vector<std::string>& files) {
    DroppedFiles sorted;
    int32_t n = 0;
    for (const std::string& file : files) {
        // Counted before the file is tested, so PDFs and skipped files use up a step too.
        ++n;
        dib picture;
        OpenDib(picture, file, kOpenByContent);
        // Content goes before name: a picture called "x.pdf" is sorted as a picture.
        if (picture.poi) {
            sorted.pictures.push_back({file, DibWidth(picture), DibHeight(picture), n});
            deldib(picture);
        } else if (EndsWithPdf(file)) {
            sorted.pdfs.push_back(file);
        }
    }
    return sorted;
}

}  // namespace halvora
