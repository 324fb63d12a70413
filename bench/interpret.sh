#!/bin/sh
# Benchmark (not a test): the interpreter on a page of 100,000 path operators in a release build;
# prints the best time (it should stay well under a second). usage: bench/interpret.sh [ROUNDS]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
rounds=${1:-5}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" -j3 --target halvora_core >/dev/null
c++ -std=c++20 -O2 -DNDEBUG -I"$root/src" "$root/bench/interpret_bench.cpp" "$build/libhalvora_core.a" \
    $(pkg-config --libs zlib freetype2 fontconfig lcms2 libjpeg libpng libtiff-4 libopenjp2 jbig2dec nettle) \
    -lgif -lpthread -o "$build/interpret_bench"
"$build/interpret_bench" "$rounds"
