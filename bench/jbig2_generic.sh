#!/bin/sh
# Benchmark (not a test): a 300 dpi A4 page (2480 x 3508) rendered from a corpus file, coded
# as one JBIG2 generic region, decoded by our decoder and by jbig2dec in a release build.
# Only the bi-level decoders are compiled, so the rest of the tree need not build.
# usage: bench/jbig2_generic.sh [PDF] [ROUNDS]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench-bilevel"
pdf=${1:-"$root/../shared/corpus/pdfjs/160F-2019.pdf"}
rounds=${2:-5}
mkdir -p "$build"
c++ -std=c++20 -O2 -DNDEBUG -DHALVORA_FIXTURES_DIR=\"$root/tests/fixtures\" -I"$root/src" -I"$root/tests/pdf/file/bilevel" \
    "$root/bench/jbig2_generic_bench.cpp" "$root"/src/pdf/file/bilevel/*.cpp \
    $(pkg-config --libs jbig2dec) -lgtest -lpthread -o "$build/jbig2_generic_bench"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pdftoppm -mono -f 1 -l 1 -scale-to-x 2480 -scale-to-y 3508 "$pdf" "$tmp/page"
"$build/jbig2_generic_bench" "$tmp"/page*.pbm "$rounds"
