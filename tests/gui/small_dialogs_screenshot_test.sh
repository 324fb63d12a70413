#!/usr/bin/env bash
# The search and small dialogs on a virtual X display, shot from the screen into OUT (kept as the
# test's output). Skips (77) without xvfb-run.
#   small_dialogs_screenshot_test.sh TEST_GUI OUT
set -euo pipefail
test_gui=$1 out=$2
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run is not installed"; exit 77; }
mkdir -p "$out"
rm -f "$out/small_dialogs.png"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
HALVORA_TEST_PLATFORM=xcb HALVORA_SCREENSHOT_DIR=$out \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$test_gui" --gtest_filter='SmallDialogScreenshots.*'
[ -s "$out/small_dialogs.png" ] || { echo "FAIL: no small_dialogs.png"; exit 1; }
echo "screenshot in $out/small_dialogs.png"
