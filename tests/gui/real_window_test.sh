#!/usr/bin/env bash
# The program in a real window on a virtual X display: page 1 of the file is shown as the render
# tool paints it, Ctrl+Q and File > Quit end the run with status 0 within 5 s, and the VIEWER form
# hides the menus it should. Skips (77) without xvfb-run, xdotool or ImageMagick.
#   real_window_test.sh HALVORA RENDER FILE.pdf
set -euo pipefail
halvora=$1 render=$2 pdf=$3
for tool in xvfb-run xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${IN_XVFB:-}" ]; then
  export IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

fail() { echo "FAIL: $*"; exit 1; }

# Starts the program, waits for its report of the first page on the screen; sets pid.
start() {
  rm -f "$work/report"
  HALVORA_FIRST_PAGE_REPORT=$work/report "$halvora" "$@" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 1 300); do
    [ -s "$work/report" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing the page: $(cat "$work/stderr")"
    sleep 0.1
  done
  fail "no page shown within 30 s"
}

# Waits at most 5 s for the program to end; its status must be 0.
ends_with_zero() {
  for _ in $(seq 1 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && return 0
      fail "$1: exit status $?"
    fi
    sleep 0.1
  done
  kill "$pid"
  fail "$1: still running after 5 s"
}

# Gives the program's window the keyboard (there is no window manager to activate it), then keys.
keys() {
  local win
  win=$(xdotool search --sync --onlyvisible --pid "$pid" --name Halvora | head -1)
  xdotool windowfocus --sync "$win"
  xdotool key --clearmodifiers "$@"
}

# 1. The page on the screen against the render tool's picture.
start "$pdf"
read -r _ x y w h dx dy < <(grep '^page ' "$work/report")
dpi=$(awk '/^dpi /{print $2}' "$work/report")
zoom=$(awk '/^zoom /{print $2}' "$work/report")
sleep 0.5
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/shown.png"
"$render" "$pdf" --page 1 --dpi "$(awk -v d="$dpi" -v z="$zoom" 'BEGIN{print d*z/100}')" --out "$work/page.png"
convert "$work/page.png" -crop "${w}x${h}+${dx}+${dy}" +repage "$work/expected.png"
mae=$(compare -metric MAE "$work/shown.png" "$work/expected.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')
awk -v m="$mae" 'BEGIN{exit !(m <= 1/255)}' || fail "page differs from the render tool's picture: MAE $mae"
echo "page: MAE $mae"

# 2. Ctrl+Q ends the run.
keys ctrl+q
ends_with_zero "Ctrl+Q"

# 3. File > Quit ends the run.
start "$pdf"
keys alt+f
sleep 0.3
xdotool key q
ends_with_zero "File > Quit"

# 4. VIEWER hides Edit, View, Page, Options, Language and Help; File stays.
start VIEWER "$pdf"
menus=$(grep '^menus' "$work/report")
for hidden in Edit View Page Options Language Help; do
  case " $menus " in *" $hidden "*) fail "VIEWER shows the menu $hidden: $menus";; esac
done
case " $menus " in *" File "*) ;; *) fail "VIEWER hides the File menu: $menus";; esac
keys ctrl+q
ends_with_zero "VIEWER Ctrl+Q"
echo "all passed"
