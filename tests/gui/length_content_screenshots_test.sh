#!/usr/bin/env bash
# The length and document-contents dialog families on a virtual X display, shot from the screen
# into OUT (kept as the test's output). Skips (77) without xvfb-run.
#   length_content_screenshots_test.sh TEST_GUI OUT
set -euo pipefail
test_gui=$1 out=$2
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run is not installed"; exit 77; }
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
HALVORA_TEST_PLATFORM=xcb HALVORA_DIALOG_SHOTS=$out \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$test_gui" --gtest_filter='DialogScreenshots.*'
for shot in page_size scripts; do
  [ -s "$out/$shot.png" ] || { echo "FAIL: no $shot.png"; exit 1; }
done
echo "screenshots in $out"
