#!/usr/bin/env bash
# Dialogs on a virtual X display, each shot from the screen into OUT (kept as the test's output) by
# the test_gui cases that FILTER selects; every SHOT.png named must be written. Skips (77)
# without xvfb-run.
#   dialog_screenshots_test.sh TEST_GUI OUT FILTER SHOT...
set -euo pipefail
test_gui=$1 out=$2 filter=$3
shift 3
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run is not installed"; exit 77; }
mkdir -p "$out"
for shot in "$@"; do rm -f "$out/$shot.png"; done
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
HALVORA_TEST_PLATFORM=xcb HALVORA_SCREENSHOT_DIR=$out HALVORA_DIALOG_SHOTS=$out \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$test_gui" --gtest_filter="$filter"
for shot in "$@"; do
  [ -s "$out/$shot.png" ] || { echo "FAIL: no $shot.png"; exit 1; }
done
echo "screenshots in $out"
