# Shared by the benchmark scripts (sourced, not run): timing, medians of alternated runs, and the
# documents of the issue's table. Needs $work (a private folder) and $corpus set by the caller.

# Elapsed seconds, peak kilobytes and CPU seconds (user + system) of one run, cut off after
# ${BENCH_LIMIT:-300} seconds (a run cut off counts as the limit).
measure() {
  local limit=${BENCH_LIMIT:-300}
  rm -f "$work/.time"
  timeout -s KILL "$limit" /usr/bin/time -f '%e %M %U %S' -o "$work/.time" "$@" </dev/null >/dev/null 2>&1 || true
  if [ -s "$work/.time" ] && tail -1 "$work/.time" | grep -q '^[0-9.]* [0-9]* [0-9.]* [0-9.]*$'; then
    tail -1 "$work/.time" | awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }'
  else
    echo "$limit 0 $limit"
  fi
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# alternate RUNS CMD_A... -- CMD_B...: runs A and B one after the other RUNS times and prints the
# medians "a_seconds a_KB a_cpu b_seconds b_KB b_cpu".
alternate() {
  local n=$1 a=() b=() seen=0 i
  shift
  for arg in "$@"; do
    if [ "$arg" = "--" ]; then seen=1; elif [ "$seen" = 0 ]; then a+=("$arg"); else b+=("$arg"); fi
  done
  : >"$work/.a"
  : >"$work/.b"
  for ((i = 0; i < n; i++)); do
    measure "${a[@]}" >>"$work/.a"
    measure "${b[@]}" >>"$work/.b"
  done
  local f out=""
  for f in "$work/.a" "$work/.b"; do
    out+="$(cut -d' ' -f1 "$f" | median) $(cut -d' ' -f2 "$f" | median) $(cut -d' ' -f3 "$f" | median) "
  done
  echo "$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# The corpus's long manual: the multi-page file with the most text among the 60 largest, its
# pages repeated to ${MANUAL_PAGES:-1321} pages by bench/many_pages.py (each page with content
# streams of its own, the resources shared). Prints its path; built once per work folder.
manual_pdf() {
  local pages=${MANUAL_PAGES:-1321} out="$work/manual.pdf" best
  if [ ! -f "$out" ]; then
    best=$(most_text_pdf) || return 1
    /usr/bin/python3 "$root/bench/many_pages.py" "$best" "$pages" "$out"
    echo "$best" >"$work/manual.source"
  fi
  echo "$out"
}

# The multi-page file with the most text among the 60 largest corpus files; fails when none has
# more than one page.
most_text_pdf() {
  local best="" most=0 line file n chars
  while IFS= read -r line; do
    file=${line#* }
    n=$(qpdf --show-npages "$file" 2>/dev/null) || n=0
    [ "${n:-0}" -gt 1 ] || continue
    chars=$(pdftotext -q "$file" - 2>/dev/null | tr -d '[:space:]' | wc -c)
    if [ "$chars" -gt "$most" ]; then best=$file; most=$chars; fi
  done < <(find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn | head -n 60)
  [ -n "$best" ] && echo "$best"
}

# The N largest corpus files, one path a line.
largest_files() {
  find "$corpus/qpdf" "$corpus/pdfjs" -type f -name '*.pdf' -printf '%s %p\n' 2>/dev/null | sort -rn | head -n "$1" | cut -d' ' -f2-
}
