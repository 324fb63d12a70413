#!/usr/bin/env bash
# The window families on a virtual X display: the tools, the security tab and the DXF panel, each
# shot from the screen into OUT (kept as the test's output). Skips (77) without xvfb-run.
#   screenshots_test.sh TEST_GUI OUT
set -euo pipefail
test_gui=$1 out=$2
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run is not installed"; exit 77; }
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
HALVORA_TEST_PLATFORM=xcb HALVORA_SCREENSHOT_DIR=$out \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$test_gui" --gtest_filter='Screenshots.*'
for shot in tools tabs dxf_panel; do
  [ -s "$out/$shot.png" ] || { echo "FAIL: no $shot.png"; exit 1; }
done
echo "screenshots in $out"
