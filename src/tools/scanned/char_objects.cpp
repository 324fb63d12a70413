/*
 * Splits the text pixels of a mask into 4-connected blobs and cuts one object for each from the
 * colour picture. A state byte per pixel is shared by the scan and the fill: the scan finds an
 * unvisited pixel, the fill marks its whole blob done and returns it as runs with a box, and
 * MakeObject copies those runs. A pixel therefore lands in one object only. The objects are
 * gathered locally and handed over at the end, so a failure leaves the caller's list unchanged.
 */
#include "tools/scanned/char_objects.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace halvora {

namespace {

// Background pixels start as kDone, so the fill needs a single test for both background and pixels
// already taken.
enum : uint8_t { kUnvisited = 0, kDone = 2 };

struct Run {
    int32_t y, x0, x1;  // row from the top, first and last column
};

// The scan-line fill from (x, y): every unvisited pixel 4-connected to it becomes part of the
// blob, kept as runs; the box grows to hold them.
class BlobFill {
public:
    BlobFill(std::vector<uint8_t>& state, int32_t w, int32_t h) : state_(state), w_(w), h_(h) {}

    // The box is only widened here, so the caller must start it inverted. The seed must lie inside
    // the picture.
    void Fill(int32_t x, int32_t y, std::vector<Run>& runs, int32_t& minx, int32_t& miny, int32_t& maxx,
              int32_t& maxy) {
        runs.clear();
        stack_.clear();
        stack_.push_back({x, y});
        while (!stack_.empty()) {
            const auto [sx, sy] = stack_.back();
            stack_.pop_back();
            uint8_t* row = &state_[static_cast<size_t>(sy) * static_cast<size_t>(w_)];
            // An earlier run may have covered this seed after it was pushed.
            if (row[sx] != kUnvisited) continue;
            int32_t left = sx, right = sx;
            while (left > 0 && row[left - 1] == kUnvisited) --left;
            while (right < w_ - 1 && row[right + 1] == kUnvisited) ++right;
            // The run reaches as far as it can both ways, so only the rows above and below remain
            // to be searched. Marking it first keeps those rows from seeding it again.
            std::memset(row + left, kDone, static_cast<size_t>(right - left + 1));
            runs.push_back({sy, left, right});
            minx = std::min(minx, left);
            maxx = std::max(maxx, right);
            miny = std::min(miny, sy);
            maxy = std::max(maxy, sy);
            if (sy + 1 < h_) Seeds(left, right, sy + 1);
            if (sy > 0) Seeds(left, right, sy - 1);
        }
    }

private:
    // One seed for each stretch of unvisited pixels of row y under left..right.
    void Seeds(int32_t left, int32_t right, int32_t y) {
        // For columns 3 to 9 with 3, 4 and 7 open, seeds go to 3 and 7. Columns beyond the run are
        // not looked at, so pixels touching only at a corner stay separate.
        const uint8_t* row = &state_[static_cast<size_t>(y) * static_cast<size_t>(w_)];
        bool inside = false;
        for (int32_t c = left; c <= right; ++c) {
            const bool open = row[c] == kUnvisited;
            if (open && !inside) stack_.push_back({c, y});
            inside = open;
        }
    }

    struct Seed {
        int32_t x, y;
    };
    std::vector<uint8_t>& state_;
    int32_t w_, h_;
    std::vector<Seed> stack_;
};

bool MakeObject(const std::vector<Run>& runs, int32_t minx, int32_t miny, int32_t maxx, int32_t maxy,
                const dib& colours, TCharObj& obj) {
    // The box corners are inclusive, so a single pixel gives 1 by 1.
    const int32_t w = maxx - minx + 1, h = maxy - miny + 1;
    try {
        auto pixels = std::make_shared<dib>();
        auto mask = std::make_shared<dib>();
        if (!pixels->Allocate(w, h, 24) || !mask->Allocate(w, h, 24)) return false;
        for (int32_t r = 0; r < h; ++r) std::memset(mask->TopRow(r), 0xFF, static_cast<size_t>(w) * 3);
        for (const Run& run : runs) {
            // Byte offsets at three bytes a pixel: with minx 10, a run from 12 to 14 copies 9
            // bytes from offset 36 to offset 6. Its mask bytes become 0 while the rest of the box
            // stays 255, so parts of other blobs inside the box are left out.
            const size_t from = static_cast<size_t>(run.x0) * 3, to = static_cast<size_t>(run.x0 - minx) * 3;
            const size_t bytes = static_cast<size_t>(run.x1 - run.x0 + 1) * 3;
            std::memcpy(pixels->TopRow(run.y - miny) + to, colours.TopRow(run.y) + from, bytes);
            std::memset(mask->TopRow(run.y - miny) + to, 0, bytes);
        }
        obj = TCharObj{minx, miny, std::move(pixels), std::move(mask)};
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

// Both pictures must hold pixels at 24 bits and have equal size, since one set of coordinates
// addresses both.
bool CutTextIntoObjects(const dib& mask, const dib& colours, CharObjs& out) {
    const int32_t w = DibWidth(mask), h = DibHeight(mask);
    if (mask.poi == nullptr || colours.poi == nullptr || DibBitCount(mask) != 24 || DibBitCount(colours) != 24 ||
        DibWidth(colours) != w || DibHeight(colours) != h)
        return false;
    CharObjs objects;
    try {
        std::vector<uint8_t> state(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = mask.TopRow(y);
            uint8_t* s = &state[static_cast<size_t>(y) * static_cast<size_t>(w)];
            // The first byte of a mask pixel decides: 0 is text, anything else background.
            for (int32_t x = 0; x < w; ++x) s[x] = row[static_cast<size_t>(x) * 3] == 0 ? kUnvisited : kDone;
        }
        BlobFill fill(state, w, h);
        std::vector<Run> runs;
        // Objects are listed by their lowest row, bottom row first, and from left to right within
        // it.
        for (int32_t y = h - 1; y >= 0; --y) {
            const uint8_t* s = &state[static_cast<size_t>(y) * static_cast<size_t>(w)];
            for (int32_t x = 0; x < w; ++x) {
                if (s[x] != kUnvisited) continue;
                // An inverted box, which the first run replaces whole.
                int32_t minx = w, miny = h, maxx = -1, maxy = -1;
                fill.Fill(x, y, runs, minx, miny, maxx, maxy);
                TCharObj obj;
                if (!MakeObject(runs, minx, miny, maxx, maxy, colours, obj)) return false;
                objects.push_back(std::move(obj));
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    out = std::move(objects);
    return true;
}

}  // namespace halvora
