#!/bin/sh
# Benchmark (not a test): 200 characters typed with reflow into a run of the heaviest text page
# among the first pages of the corpus's largest files (or the FILEs given), in a release build.
# Goals: median under 30 ms and none over 100 ms per keystroke; there is no other program to
# compare with. usage: bench/typing.sh [FILE...]
#   HALVORA_BENCH_CANDIDATES=N   how many of the largest corpus files are looked at (20)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
corpus=${HALVORA_CORPUS_DIR:-$(cd "$root/.." && pwd)/shared/corpus}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target halvora_core >/dev/null
c++ -std=c++20 -O2 -DNDEBUG -I"$root/src" "$root/bench/typing_bench.cpp" "$build/libhalvora_core.a" \
    $(pkg-config --libs zlib freetype2 fontconfig lcms2 libjpeg libpng libtiff-4 libopenjp2 jbig2dec nettle) \
    -lgif -lpthread -o "$build/typing_bench"
if [ $# -eq 0 ]; then
  set -- $(ls -S "$corpus"/*/*.pdf 2>/dev/null | head -n "${HALVORA_BENCH_CANDIDATES:-20}")
fi
[ $# -gt 0 ] || { echo "typing.sh: no files" >&2; exit 1; }
"$build/typing_bench" "$@"
