#!/usr/bin/env bash
# Typing and new text in a real window on a virtual X display, on a corpus paper whose fonts are
# embedded subsets: a double-click at the end of the heading "Abstract" and " QAX and more" typed; the
# "Add text" tool (Ctrl+T), a click in the top margin, "Hello Halvora 2026" and Alt+Return; File >
# Save. The saved page is then judged by outside readers only: pdftotext finds both texts, and
# tesseract reads them in pdftoppm's picture of the page. Skips (77) without the file, xvfb-run,
# xdotool, ImageMagick, poppler's tools or tesseract, except under CI=true, where the set-up
# installs them and a missing one is a failure. With HALVORA_KEEP_SHOTS=DIR the screenshots and
# the rendered page are kept there.
#   real_window_typing_test.sh HALVORA FILE.pdf
# Another file sets these (defaults: the paper's):
#   HALVORA_TYPE_AFTER   the word typed after (its run's font is a subset)      Abstract
#   HALVORA_TYPED        what is typed there                                    " QAX and more"
#   HALVORA_EXPECT       fallback: the subset's program cannot be grown, the notice about the
#                        complete font comes; grown: the installed font the subset names gives
#                        the glyphs, the file keeps its fonts as pdffonts lists them
#   HALVORA_NEWTEXT_AT   where Ctrl+T adds text, points from the top left         "72 30"
#   HALVORA_RIGHT_WORD   a word of the next column that must not move ("": none)  productivity
#   HALVORA_OCR_TYPED_ONLY  set: OCR reads the typed text alone, not the word before it
#   HALVORA_OCR_PAD      points of the typed line's band above and below the word   6
#                        (less where the lines nearly touch)
set -euo pipefail
halvora=$1 pdf=$2
word=${HALVORA_TYPE_AFTER:-Abstract}
typed=${HALVORA_TYPED:-" QAX and more"}
expect=${HALVORA_EXPECT:-fallback}
read -r newx newy <<<"${HALVORA_NEWTEXT_AT:-72 30}"
rightword=${HALVORA_RIGHT_WORD-productivity}
skip() {
  if [ "${CI:-}" = true ]; then echo "FAIL: $* (the CI set-up provides it)"; exit 1; fi
  echo "skipped: $*"
  exit 77
}
[ -f "$pdf" ] || skip "$pdf is absent"
for tool in xvfb-run xdotool import pdftotext pdftoppm pdfinfo pdffonts tesseract; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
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
cp "$pdf" "$work/paper.pdf"

fail() { echo "FAIL: $*"; exit 1; }
keep() { [ -n "${HALVORA_KEEP_SHOTS:-}" ] && mkdir -p "$HALVORA_KEEP_SHOTS" && cp "$@" "$HALVORA_KEEP_SHOTS/" || true; }

# The word's box before the edit, in points from the page's top-left corner.
# (awk reads to the end: pdftotext stopped by a closed pipe would fail the pipeline)
box() { pdftotext -bbox -f 1 -l 1 "$1" - | awk -F'"' -v w=">$2<" '!f && index($0, w) { print $2, $4, $6 - $2, $8 - $4; f = 1 }'; }
read -r ax ay aw ah < <(box "$work/paper.pdf" "$word")
[ -n "${ax:-}" ] || fail "no word $word on page 1"
# The next column's first line, on the heading's baseline.
right=
[ -n "$rightword" ] && right=$(box "$work/paper.pdf" "$rightword" | awk '{ print $1 }')
read -r pw < <(pdfinfo -f 1 -l 1 "$work/paper.pdf" | awk '/^Page +1 size:/ { print $4 }')

HALVORA_FIRST_PAGE_REPORT=$work/report "$halvora" "$work/paper.pdf" 2>"$work/stderr" &
pid=$!
for _ in $(seq 1 300); do
  [ -s "$work/report" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before showing the page: $(cat "$work/stderr")"
  sleep 0.1
done
[ -s "$work/report" ] || fail "no page shown within 30 s"
# Where the page's visible part is on the screen and where that part starts in the page; the
# pixels per point follow from the resolution and the zoom.
read -r _ x y _ _ ox oy < <(grep '^page ' "$work/report")
dpi=$(awk '$1 == "dpi" { print $2 }' "$work/report")
zoom=$(awk '$1 == "zoom" { print $2 }' "$work/report")
win=$(xdotool search --sync --onlyvisible --pid "$pid" --name Halvora | head -1)
keys() {
  xdotool windowfocus --sync "$win"
  xdotool key --clearmodifiers "$@"
  sleep 0.4
}
# A point of the page (points from its top-left corner) on the screen.
sx() { awk -v v="$1" -v x="$x" -v o="$ox" -v d="$dpi" -v z="$zoom" 'BEGIN { printf "%d", x - o + v * d / 72 * z / 100 }'; }
sy() { awk -v v="$1" -v y="$y" -v o="$oy" -v d="$dpi" -v z="$zoom" 'BEGIN { printf "%d", y - o + v * d / 72 * z / 100 }'; }
shot() { import -window root "$work/$1"; keep "$work/$1"; }

sleep 0.5
# Typing into the heading's subset font.
# A click selects the heading's run, a double click on the selected run types into it.
xdotool mousemove --sync "$(sx "$(awk -v a="$ax" -v b="$aw" 'BEGIN{print a + b - 1}')")" \
  "$(sy "$(awk -v a="$ay" -v b="$ah" 'BEGIN{print a + b / 2}')")" click 1
sleep 0.8
shot selected.png
xdotool click --repeat 2 --delay 60 1
sleep 0.8
# The double click at the right edge of the last letter puts the caret after it.
shot caret.png
# The first character the subset cannot draw brings the one notice about the fallback font. A
# slow repaint (the sanitizer build) may then ask once whether to draw only text while typing.
# Escape closes each box (OK on the notice, Cancel on the question).
others() { xdotool search --onlyvisible --pid "$pid" --name "." 2>/dev/null | grep -vx "$win" || true; }
closed=0
close_boxes() {
  local box
  for _ in $(seq 1 10); do
    box=$(others | head -1)
    if [ -z "$box" ]; then
      sleep 1
      box=$(others | head -1)
      [ -z "$box" ] && return 0
    fi
    [ "$closed" -eq 0 ] && shot notice.png
    xdotool windowfocus --sync "$box"
    xdotool key Escape
    closed=$((closed + 1))
    sleep 0.8
  done
  fail "windows keep opening"
}
xdotool type --delay 120 "${typed:0:1}"
sleep 1.5
close_boxes
if [ "$expect" = fallback ]; then [ "$closed" -ge 1 ] || fail "no notice about the fallback font"; fi
shot closed.png
# One key at a time: a box that a slow repaint opens in the middle of the word would take the keys after it.
text=${typed:1}
for ((i = 0; i < ${#text}; i++)); do
  xdotool windowfocus --sync "$win"
  xdotool type --delay 120 "${text:i:1}"
  sleep 0.3
  close_boxes
done
xdotool windowfocus --sync "$win"
keys Escape
shot typed.png

# New text with Ctrl+T in the top margin.
keys ctrl+t
xdotool mousemove --sync "$(sx "$newx")" "$(sy "$newy")" click 1
sleep 1
dialog=$(xdotool search --sync --onlyvisible --pid "$pid" --name "Add text" | head -1)
[ -n "$dialog" ] || fail "Ctrl+T and a click opened no dialog"
shot dialog.png
# A click into the text box of the dialog gives it the keys.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --sync $((X + 60)) $((Y + 60)) click 1
sleep 0.3
xdotool type --delay 80 "Hello Halvora 2026"
xdotool key --clearmodifiers alt+Return
sleep 1
shot added.png

keys alt+f s
sleep 1
keys ctrl+q
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "still running 5 s after Ctrl+Q"; fi
wait "$pid" || fail "exit status $?"
pid=

keep "$work/paper.pdf"
# The saved page as text.
pdftotext -f 1 -l 1 "$work/paper.pdf" "$work/page.txt"
tr -s ' \n' '  ' < "$work/page.txt" > "$work/page.flat"
grep -qF "$word$typed" "$work/page.flat" || fail "pdftotext does not find \"$word$typed\": $(grep -o "$word.\{0,30\}" "$work/page.flat" | head -1)"
grep -q "Hello Halvora 2026" "$work/page.flat" || fail "pdftotext does not find \"Hello Halvora 2026\""
echo "pdftotext: both texts found"

# The typed line stays on its line and moves nothing of the column beside it.
read -r bx by _ < <(box "$work/paper.pdf" "$word${typed%% *}")
# (to within a hundredth of a point: a run written anew rounds its position)
awk -v a="$ax" -v b="$ay" -v c="$bx" -v d="$by" 'BEGIN { exit !((a - c) ^ 2 < 1e-4 && (b - d) ^ 2 < 1e-4) }' ||
  fail "the heading moved from $ax $ay to $bx $by"
if [ -n "$rightword" ]; then
  now=$(box "$work/paper.pdf" "$rightword" | awk '{ print $1 }')
  [ "$now" = "$right" ] || fail "the next column's first line moved from $right to $now"
fi
# Glyphs added to the subset: mupdf finds the typed letters drawn in the subset's own font, and
# that font still embedded.
if [ "$expect" = grown ]; then
  command -v mutool >/dev/null || skip "mutool is not installed"
  chars() { mutool draw -F stext -o - "$1" 1 2>/dev/null | awk -F'"' '/<font /{ f = $2 } /<char / { for (i = 1; i < NF; i++) if ($i ~ / c=$/) print f "\t" $(i + 1) }'; }
  chars "$work/paper.pdf" >"$work/chars"
  subset=$(awk -F'\t' -v c="${word:0:1}" '$2 == c { print $1; exit }' "$work/chars")
  [ -n "$subset" ] || fail "mupdf finds no $word"
  for ((i = 0; i < ${#typed}; i++)); do
    ch=${typed:i:1}
    [ "$ch" = " " ] && continue
    grep -qxF "$subset	$ch" "$work/chars" || fail "\"$ch\" is not drawn in $subset: $(grep -F "	$ch" "$work/chars" | head -1)"
  done
  pdffonts "$work/paper.pdf" | grep -q "+$subset .* yes \+yes" || fail "$subset is no longer an embedded subset: $(pdffonts "$work/paper.pdf")"
  echo "mutool: the typed letters are drawn in $subset"
fi

# The saved page as drawn, read back by OCR in two bands: the heading's line in the left
# column and the top margin. One thread each: tesseract's threads crawl on a loaded machine.
pdftoppm -f 1 -l 1 -r 200 -gray -png "$work/paper.pdf" "$work/drawn"
drawn=$(ls "$work"/drawn*.png | head -1)
keep "$drawn"
band() {  # x y w h in points, the band's file
  awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" 'BEGIN { s = 200 / 72; printf "%dx%d+%d+%d", w * s, h * s, x * s, y * s }'
}
# The typed line's band ends at the column's edge (the page's middle), or at the page's edge
# on a page of one column.
edge=$(awk -v w="$pw" -v r="$rightword" 'BEGIN { print r == "" ? w - 6 : w / 2 }')
# With HALVORA_OCR_TYPED_ONLY set the band starts after the word (a line of digits and capitals
# that OCR reads as letters), and only the typed text is read.
start=$ax seen="$word$typed"
if [ -n "${HALVORA_OCR_TYPED_ONLY:-}" ]; then start=$(awk -v a="$ax" -v w="$aw" 'BEGIN{print a + w}'); seen=${typed# }; fi
pad=${HALVORA_OCR_PAD:-6}
convert "$drawn" -crop "$(band "$(awk -v a="$start" 'BEGIN{print a - 6}')" "$(awk -v a="$ay" -v p="$pad" 'BEGIN{print a - p}')" \
  "$(awk -v a="$start" -v e="$edge" 'BEGIN{print e - a + 6}')" "$(awk -v h="$ah" -v p="$pad" 'BEGIN{print h + 2 * p}')")" +repage "$work/line.png"
convert "$drawn" -crop "$(band "$((newx - 12))" "$((newy - 16))" "$(awk -v w="$pw" -v x="$newx" 'BEGIN{print w / 2 - x + 12}')" 26)" \
  +repage "$work/margin.png"
keep "$work/line.png" "$work/margin.png"
ocr() { OMP_THREAD_LIMIT=1 tesseract "$1" - --psm 7 2>/dev/null | tr -s ' \n' '  '; }
line=$(ocr "$work/line.png") || fail "tesseract failed"
margin=$(ocr "$work/margin.png") || fail "tesseract failed"
[[ $line == *"$seen"* ]] || fail "the drawing of the typed line reads \"$line\""
[[ $margin == *"Hello Halvora 2026"* ]] || fail "the drawing of the top margin reads \"$margin\""
echo "OCR: both texts drawn"
echo "all passed"
