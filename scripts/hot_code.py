#!/usr/bin/env python3
"""Writes cmake/hot_code.txt: the functions a Release build places side by side at the start of a
program's code.

  scripts/hot_code.py RENDER_TOOL [PDF...]

RENDER_TOOL is the render tool of a Release build (build/rel/tests/tools/render). It paints page 1
of every 30th corpus file and of each PDF given at 150 dpi under valgrind's callgrind (three at a
time; HOT_CODE_WORKERS changes that) and lists the mangled names of the tool's own functions that
ran, in the order hot_order gives: the code of the PDFs given (the pages whose memory is measured)
comes right after the code nearly every file runs. The last list was made with the ten drawings
of bench/render.sh given as PDFs. HALVORA_CORPUS_DIR names another corpus. Takes some minutes.

The kernel maps a program's code in runs of pages around each page it touches: the few hundred
kilobytes of code that painting a page runs, spread over the program, cost it megabytes."""
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def functions_run(program, pdf):
    """Instructions per function of program's own code when it paints page 1 of pdf."""
    cost = collections.Counter()
    real = os.path.realpath(program)
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                        "--callgrind-out-file=" + out, program, pdf, "--page", "1", "--dpi", "150",
                        "--out", os.path.join(work, "page.png")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=900,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if not os.path.exists(out):
            return cost
        ours, fn, call = False, None, False
        with open(out, errors="replace") as f:
            for line in f:
                if line.startswith("ob="):
                    ours = os.path.realpath(line[3:].strip()) == real
                elif line.startswith("fn="):
                    fn = line[3:].strip()
                elif line.startswith("calls="):
                    call = True
                elif line[:1].isdigit() or line[:1] in "+-*":
                    if call:
                        call = False  # the cost of the call on this line, not the function's own
                    elif ours and fn:
                        fields = line.split()
                        if len(fields) >= 2:
                            cost[fn] += int(fields[1])
    return cost


def main():
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    program, extra = sys.argv[1], sys.argv[2:]
    corpus = os.environ.get("HALVORA_CORPUS_DIR", os.path.join(ROOT, "..", "shared", "corpus"))
    every = sorted(os.path.join(d, f) for d, _, files in os.walk(corpus) for f in files if f.endswith(".pdf"))
    pdfs = every[6::30] + [p for p in extra if p not in every[6::30]]
    if not pdfs:
        sys.exit(f"hot_code.py: no PDF files under {corpus}")
    runs, instructions, files = collections.Counter(), collections.Counter(), collections.defaultdict(int)
    workers = int(os.environ.get("HOT_CODE_WORKERS", "3"))
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for i, (pdf, cost) in enumerate(zip(pdfs, pool.map(lambda p: functions_run(program, p), pdfs))):
            print(f"{len(cost):6d} functions  {pdf}", file=sys.stderr)
            for name, n in cost.items():
                runs[name] += 1
                instructions[name] += n
                files[name] |= 1 << i
    # Symbols only: callgrind names code that has none by its address.
    names = {n for n in runs if re.fullmatch(r"[A-Za-z_][\w.$]*", n)}
    given = [i for i, pdf in enumerate(pdfs) if pdf in extra]
    # The program's entry and the C runtime's start code run in every run, before callgrind names
    # anything.
    start = ["_start", "frame_dummy"]
    order = start + hot_order(names - set(start), runs, files, instructions, sizes(program), len(pdfs), given)
    with open(os.path.join(ROOT, "cmake", "hot_code.txt"), "w") as f:
        f.write("".join(n + "\n" for n in order))


def sizes(program):
    """Bytes of code per function symbol of program."""
    out = subprocess.run(["nm", "--defined-only", "-S", program], capture_output=True, text=True, check=True).stdout
    size = collections.Counter()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTwW":
            size[fields[3]] += int(fields[1], 16)
    return size


def hot_order(names, runs, files, instructions, size, count, given):
    """The functions that three quarters of the files ran, those that ran for the most files
    first; then file after file, first the files given (the indexes in given), then the others,
    each time the file that needs the least code not yet placed, its new functions in the same
    order. A page given, or one that runs little code beyond the common part, finds its code in a
    few runs of pages, and so does every file whose code an earlier one brought in."""
    key = lambda n: (-runs[n], files[n], -instructions[n], n)
    order = sorted((n for n in names if 4 * runs[n] >= 3 * count), key=key)
    placed = set(order)
    per_file = [{n for n in names if files[n] >> i & 1} for i in range(count)]
    for group in (set(given), set(range(count)) - set(given)):
        while group:
            new = {i: [n for n in per_file[i] if n not in placed] for i in group}
            nearest = min(group, key=lambda i: (sum(size[n] for n in new[i]), i))
            group.remove(nearest)
            order += sorted(new[nearest], key=key)
            placed.update(new[nearest])
    return order


if __name__ == "__main__":
    main()
