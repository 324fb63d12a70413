#!/usr/bin/env bash
# Benchmark, not a test: a command-line run that fails at once (a missing file) of `halvora`
# (Release build) against `mutool draw` on the same missing file, alternated run by run; prints
# the median seconds and peak memory of each, their ratios (goal: at most 1.5) and the shared
# libraries each run loads. Then a command-line form with work to do: the page-1 DXF export of
# the repository's sample drawing. No run opens a window: the display variables are unset.
#   bench/startup.sh               RUNS runs of each (default 21)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORA_BENCH_BUILD:-$root/build/bench}
runs=${RUNS:-21}
command -v mutool >/dev/null || { echo "startup.sh: needs mutool" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "startup.sh: needs /usr/bin/time (package time)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_SANITIZE=OFF >/dev/null
cmake --build "$build" --target halvora -j3 >/dev/null
exe="$build/halvora"

# A private folder for the per-user files, so the run neither reads nor changes the user's own.
work=$(mktemp -d "${TMPDIR:-/tmp}/halvora-startup-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_DATA_HOME="$work/home" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
export HALVORA_DATA_DIR="$work/data"
mkdir -p "$HALVORA_DATA_DIR" "$HOME"
# The first run writes the program's data files; without a display it opens no window.
"$exe" -noconfig >/dev/null 2>&1 || true

# Seconds and peak kilobytes of one run.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" </dev/null >/dev/null 2>&1 || true
  tail -1 "$work/time"
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Shared objects the dynamic loader maps in one run (the program itself included).
libraries() { LD_DEBUG=files "$@" </dev/null 2>&1 >/dev/null | grep -c 'generating link map' || true; }

# Alternates the two commands (separated by --) RUNS times; prints their median seconds and KB.
alternate() {
  local a=() b=() seen=0
  for arg in "$@"; do
    if [ "$arg" = "--" ]; then seen=1; elif [ "$seen" = 0 ]; then a+=("$arg"); else b+=("$arg"); fi
  done
  : >"$work/a" ; : >"$work/b"
  for ((i = 0; i < runs; i++)); do
    measure "${a[@]}" >>"$work/a"
    measure "${b[@]}" >>"$work/b"
  done
  echo "$(cut -d' ' -f1 "$work/a" | median) $(cut -d' ' -f2 "$work/a" | median)" \
       "$(cut -d' ' -f1 "$work/b" | median) $(cut -d' ' -f2 "$work/b" | median)"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
read -r ht hm mt mm < <(alternate "$exe" "$work/none.pdf" "$work/none.dxf" -- mutool draw -q -o "$work/none.png" "$work/none.pdf" 1)
hl=$(libraries "$exe" "$work/none.pdf" "$work/none.dxf")
ml=$(libraries mutool draw -q -o "$work/none.png" "$work/none.pdf" 1)
printf '%-34s %9s %9s %9s %9s %8s %8s %6s %6s\n' "run" "halvora s" "mutool s" "ratio" "goal" "KB" "mu KB" "libs" "mu libs"
printf '%-34s %9s %9s %9.2f %9s %8s %8s %6s %6s\n' "missing file (median of $runs)" "$ht" "$mt" \
  "$(echo "$ht / ($mt + 0.0001)" | bc -l)" "<= 1.5" "$hm" "$mm" "$hl" "$ml"

# The window program beside halvora links every window library: the same failing run through it
# shows what a start with them costs.
if [ -x "$build/halvora_window" ]; then
  read -r wt wm _ _ < <(alternate "$build/halvora_window" "$work/none.pdf" "$work/none.dxf" -- true)
  wl=$(libraries "$build/halvora_window" "$work/none.pdf" "$work/none.dxf")
  printf '%-34s %9s %9s %9.2f %9s %8s %8s %6s\n' "the same through halvora_window" "$wt" "$mt" \
    "$(echo "$wt / ($mt + 0.0001)" | bc -l)" "-" "$wm" "$mm" "$wl"
fi

sample="$root/samples/drawing.pdf"
if [ -f "$sample" ]; then
  read -r ht hm mt mm < <(alternate "$exe" "$sample" "$work/drawing.dxf" -- mutool draw -q -o "$work/drawing.png" "$sample" 1)
  printf '%-34s %9s %9s %9.2f %9s %8s %8s\n' "sample drawing: DXF / mutool png" "$ht" "$mt" \
    "$(echo "$ht / ($mt + 0.0001)" | bc -l)" "-" "$hm" "$mm"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
