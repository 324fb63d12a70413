#!/usr/bin/env bash
# The Edit and Page menus in a real window on a virtual X display, driven as a user drives them:
# a click selects an object of the drawing, Edit > Delete takes it off the page and Edit > Undo
# brings it back (both seen on the screen), Page > "Rotate pages +90°" turns the page, File > Save
# writes it, and qpdf checks the saved file and finds /Rotate 90 on its page. Skips (77) without
# xvfb-run, xdotool, ImageMagick, qpdf or Debian's Python with PIL.
#   real_window_edit_test.sh HALVORA FILE.pdf
set -euo pipefail
halvora=$1 pdf=$2
for tool in xvfb-run xdotool import compare qpdf; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "skipped: python3-pil is not installed"; exit 77; }
if [ -z "${IN_XVFB:-}" ]; then
  export IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cp "$pdf" "$work/plan.pdf"

fail() { echo "FAIL: $*"; exit 1; }

HALVORA_FIRST_PAGE_REPORT=$work/report "$halvora" "$work/plan.pdf" 2>"$work/stderr" &
pid=$!
for _ in $(seq 1 300); do
  [ -s "$work/report" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before showing the page: $(cat "$work/stderr")"
  sleep 0.1
done
[ -s "$work/report" ] || fail "no page shown within 30 s"
read -r _ x y w h _ _ < <(grep '^page ' "$work/report")
win=$(xdotool search --sync --onlyvisible --pid "$pid" --name Halvora | head -1)
keys() {
  xdotool windowfocus --sync "$win"
  xdotool key --clearmodifiers "$@"
  sleep 0.4
}
# The page's part of the screen.
shot() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
# Mean absolute error of two shots, 0 for equal pictures.
mae() { { compare -metric MAE "$1" "$2" null: 2>&1 || true; } | sed 's/.*(\(.*\)).*/\1/'; }
# The place of a menu item as the keyboard walks the menu; every item before it must be enabled,
# so that each Down key moves by one item.
item_index() {
  awk -F'\t' -v m="$1" -v c="$2" '$1=="item" && $2==m { if ($5==c) { print $3; found=1; exit } if ($4!=1) { bad=1 } }
    END { if (!found || bad) exit 1 }' "$work/report"
}
choose() {
  local index
  index=$(item_index "$1" "$2") || fail "no enabled way to \"$2\" in the menu $1"
  keys "alt+$3"
  for _ in $(seq 1 "$index"); do xdotool key Down; done
  keys Return
}

sleep 0.5
shot "$work/before.png"
# A dark pixel of the drawing, away from the page's edge: the object clicked.
read -r px py < <(/usr/bin/python3 - "$work/before.png" <<'EOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
W, H = im.size
best = None
for yy in range(H // 6, H * 5 // 6, 2):
    for xx in range(W // 6, W * 5 // 6, 2):
        if im.getpixel((xx, yy)) < 80:
            best = (xx, yy)
            break
    if best:
        break
print(*(best or (-1, -1)))
EOF
)
[ "$px" -ge 0 ] || fail "no drawn object found on the page"
xdotool mousemove --sync $((x + px)) $((y + py)) click 1
sleep 0.3
# Away from the page, so that no hover mark is in the pictures.
xdotool mousemove --sync 1270 1015
sleep 0.3

# Edit > Delete: the page changes on the screen.
keys alt+e d
shot "$work/deleted.png"
changed=$(mae "$work/before.png" "$work/deleted.png")
awk -v m="$changed" 'BEGIN{exit !(m > 0)}' || fail "Edit > Delete changed nothing on the screen"
echo "delete: MAE $changed"

# Edit > Undo: the page is as before.
keys alt+e u
shot "$work/undone.png"
back=$(mae "$work/before.png" "$work/undone.png")
awk -v m="$back" 'BEGIN{exit !(m <= 1/255)}' || fail "Edit > Undo did not restore the page: MAE $back"
echo "undo: MAE $back"

# Page > "Rotate pages +90°", then File > Save and Ctrl+Q.
choose Page "Rotate pages +90°" p
keys alt+f s
keys ctrl+q
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "still running 5 s after Ctrl+Q"; fi
wait "$pid" || fail "exit status $?"
pid=

qpdf --check "$work/plan.pdf" >"$work/check" 2>&1 || fail "qpdf --check: $(cat "$work/check")"
rotate=$(qpdf --json --json-key=pages "$work/plan.pdf" | /usr/bin/python3 -c '
import json, sys, subprocess
pages = json.load(sys.stdin)["pages"]
obj = pages[0]["object"].split()[0]
d = subprocess.run(["qpdf", "--show-object=" + obj, sys.argv[1]], capture_output=True, text=True).stdout
import re
m = re.search(r"/Rotate\s+(-?\d+)", d)
print(m.group(1) if m else 0)' "$work/plan.pdf")
[ "$rotate" = 90 ] || fail "page 1 of the saved file has /Rotate $rotate, not 90"
echo "saved: qpdf --check passed, /Rotate $rotate"
echo "all passed"
