#!/usr/bin/env bash
# Benchmark, not a test: the raster image engine (tests/tools/picop, Release build) on a 3000 x 4000
# 24-bit BMP against ImageMagick at one thread and at its default. Each line gives our time for
# the operation alone and for the whole run (BMP in and out), ImageMagick's whole run at one
# thread and at its default, and the goal: our whole run at most twice ImageMagick's one-thread run.
#   bench/raster.sh [WIDTH HEIGHT]     (default 3000 4000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
width=${1:-3000}
height=${2:-4000}
convert=/usr/bin/convert
[ -x "$convert" ] || { echo "raster.sh: ImageMagick is not installed" >&2; exit 1; }

# HALVORA_BENCH_PICOP names a picop built elsewhere (optimised, without sanitizers) instead.
picop=${HALVORA_BENCH_PICOP:-}
if [ -z "$picop" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target picop -j3 >/dev/null
  picop="$build/tests/tools/picop"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-raster-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
in="$work/in.bmp"
# Debian's ImageMagick policy caps its pixel memory at 256 MiB, which sends a 6000 x 8000 picture
# to its disk cache and times the disk instead of the resampling: raise the cap for these runs.
cat > "$work/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
</policymap>
EOF
export MAGICK_CONFIGURE_PATH="$work"
# A picture with smooth areas, edges and noise, so that every operation has work to do.
"$convert" -size "${width}x${height}" -seed 39 plasma:fractal -attenuate 0.3 +noise Gaussian -type TrueColor "BMP3:$in"

now_ns() { date +%s%N; }
seconds() { echo "scale=3; $1 / 1000000000" | bc -l; }

run() {  # name, our operation..., --, ImageMagick's options...
  local name=$1
  shift
  local ours=() magick=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  magick=("$@")
  local a b c d op
  a=$(now_ns)
  op=$("$picop" "$in" "$work/ours.bmp" "${ours[@]}" | sed -n 's/.*"ms": \([0-9.]*\).*/\1/p')
  b=$(now_ns)
  "$convert" -limit thread 1 "$in" "${magick[@]}" "BMP3:$work/im1.bmp"
  c=$(now_ns)
  "$convert" "$in" "${magick[@]}" "BMP3:$work/im.bmp"
  d=$(now_ns)
  local ratio
  ratio=$(echo "scale=2; ($b - $a) / ($c - $b)" | bc -l)
  printf '%-22s ours %7.3f s (operation %7.3f s)   ImageMagick 1 thread %7.3f s, default %7.3f s   %5.2f x (goal <= 2) %s\n' \
    "$name" "$(seconds $((b - a)))" "$(echo "scale=3; $op / 1000" | bc -l)" "$(seconds $((c - b)))" "$(seconds $((d - c)))" \
    "$ratio" "$( [ "$(echo "$ratio <= 2" | bc -l)" = 1 ] && echo met || echo MISSED)"
  rm -f "$work"/ours.bmp "$work"/im1.bmp "$work"/im.bmp
}

echo "raster.sh: ${width} x ${height}, 24 bits, BMP in and out"
run "Soften more" DibFilter "Soften more" -- -define 'convolve:scale=!' -morphology Convolve Square:2
run "DibRotxxx 30" DibRotxxx 30 0 -- -rotate 30
run "Resize to 200 %" Resize $((2 * width)) $((2 * height)) 1 -- -filter Triangle -resize 200%
run "DepthDownTo 8 opt FS" DepthDownTo 8 1 opt 0 -- -dither FloydSteinberg -colors 256
