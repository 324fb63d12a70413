#!/usr/bin/env bash
# Benchmark, not a test: the scanned-page editor's split of 300 dpi A4 scans against ImageMagick's
# `convert mask.png -connected-components 4` on the same text mask. The scans come from
# tests/fixtures/scans/make_scans.py; the scanned tool writes the mask it cut the objects from.
# Prints seconds and peak memory of both and their ratio. Goal: at most ImageMagick's time.
#   bench/scanned.sh [NSCANS]     (default 3, seeds 1..N)
#   HALVORA_BENCH_BUILD=dir       another build folder (default build/rel, Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/rel}
count=${1:-3}
# ImageMagick itself, not a wrapper that may stand before it on the PATH.
convert=/usr/bin/convert
[ -x "$convert" ] || { echo "scanned.sh: ImageMagick is not installed" >&2; exit 1; }

if [ -z "${HALVORA_BENCH_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target scanned -j2 >/dev/null
fi
tool="$build/tests/tools/scanned"
work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-scanned-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

for i in $(seq 1 "$count"); do
  /usr/bin/python3 "$root/tests/fixtures/scans/make_scans.py" "$work/s$i" --dpi 300 --inches 8.27 11.69 --seed "$i"
done

# Seconds and peak kilobytes of a command, from GNU time.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
  cat "$work/time"
}

ours=0; theirs=0; ourmem=0; theirmem=0
for i in $(seq 1 "$count"); do
  scan="$work/s$i/scan-300.png"
  read -r t m < <(measure "$tool" "$scan" --mask "$work/mask$i.png")
  ours=$(echo "$ours + $t" | bc); [ "$m" -gt "$ourmem" ] && ourmem=$m
  read -r t m < <(measure "$convert" "$work/mask$i.png" -define connected-components:verbose=true \
                    -connected-components 4 null:)
  theirs=$(echo "$theirs + $t" | bc); [ "$m" -gt "$theirmem" ] && theirmem=$m
  objects=$("$tool" "$scan" | /usr/bin/python3 -c 'import json,sys; print(len(json.load(sys.stdin)["objects"]))')
  echo "scan $i: $objects objects"
done
echo "split (read, split, write mask): ${ours}s, peak ${ourmem} KB"
echo "ImageMagick components on the mask: ${theirs}s, peak ${theirmem} KB"
echo "ratio: $(echo "scale=2; $ours / $theirs" | bc)"
