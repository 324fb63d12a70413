// Benchmark (not a test): decodes one page-sized JBIG2 generic region with our decoder and with
// jbig2dec, checks that both give the picture back, and prints the times and their ratio.
// usage: jbig2_generic_bench PICTURE.pbm [ROUNDS]
#include "pdf/file/bilevel/jbig2_decoder.h"
#include "pdf/file/bilevel/jbig2dec_decoder.h"
#include "bilevel_test_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace halvora;
using namespace halvora::bilevel_test;

namespace {

template <typename F>
double BestSeconds(int rounds, F&& f) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE.pbm [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const BilevelBitmap picture = ReadPbm(argv[1]);
    if (picture.width == 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Bytes stream;
    PutSegment(stream, 0, 48, PageInformation(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height)));
    PutSegment(stream, 1, 38, GenericRegionData(picture, 0, 0, 0));
    PutSegment(stream, 2, 49, {});

    std::optional<BilevelBitmap> ours, theirs;
    int32_t composed = 0;
    const double t_ours = BestSeconds(rounds, [&] { ours = DecodeJbig2File(stream, {}, 1, composed); });
    const double t_theirs = BestSeconds(rounds, [&] { theirs = DecodeJbig2WithJbig2dec(stream, {}); });
    const bool ours_ok = ours && PixelDifference(*ours, picture) == 0;
    const bool theirs_ok = theirs && PixelDifference(*theirs, picture) == 0;
    std::printf("generic region %dx%d, %zu bytes coded, best of %d\n", picture.width, picture.height, stream.size(),
                rounds);
    std::printf("ours:     %8.1f ms  %s\n", t_ours * 1000, ours_ok ? "exact" : "WRONG");
    std::printf("jbig2dec: %8.1f ms  %s\n", t_theirs * 1000, theirs_ok ? "exact" : "WRONG");
    std::printf("ratio ours/jbig2dec: %.2f\n", t_ours / t_theirs);
    return ours_ok && theirs_ok ? 0 : 1;
}
