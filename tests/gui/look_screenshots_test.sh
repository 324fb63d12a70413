#!/usr/bin/env bash
# Screen pictures of the German window, the translation editor and a look, taken by the window
# tests on a virtual X display and kept in OUT. Skips (77) without xvfb-run or ImageMagick.
#   look_screenshots_test.sh TEST_GUI OUT
set -euo pipefail
tests=$1 out=$2
for tool in xvfb-run identify; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${IN_XVFB:-}" ]; then
  export IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
mkdir -p "$out"
rm -f "$out"/german_window.png "$out"/translation_editor.png "$out"/style_aqua_graphite.png
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
HALVORA_TEST_PLATFORM=xcb HALVORA_SCREENSHOT_DIR=$out \
  "$tests" --gtest_filter='LookScreenshots.*'
for shot in german_window translation_editor style_aqua_graphite; do
  file=$out/$shot.png
  [ -s "$file" ] || { echo "FAIL: no $shot picture"; exit 1; }
  colours=$(identify -format '%k' "$file")
  [ "$colours" -gt 8 ] || { echo "FAIL: $shot is nearly blank ($colours colours)"; exit 1; }
  echo "$shot: $(identify -format '%wx%h' "$file"), $colours colours"
done
