#!/usr/bin/python3
"""corpus_sample.py's promise: successive seeds reach every file of the corpus, whatever the
corpus's size (also a multiple of the step between seeds), and every suitable file of a part.
Exit 1 with the counts that miss files."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus_sample  # noqa: E402

failures = []
for count in (1, 2, 7, 101, 202, 215, 303, 857):
    reached = {corpus_sample.start(count, seed) for seed in range(count)}
    if reached != set(range(count)):
        failures.append("%d files: seeds 0..%d point at %d of them" % (count, count - 1, len(reached)))

# 808 files in 4 parts of 202 (a multiple of the step), one in 37 suitable: every one is picked by some seed.
files = list(range(808))
suitable = [f for f in files if f % 37 == 5]
picked = set()
for seed in range(202):
    picked.update(corpus_sample.pick(files, 4, lambda f: f % 37 == 5, seed))
if picked != set(suitable):
    failures.append("pick reached %d of %d suitable files" % (len(picked), len(suitable)))

print("\n".join(failures) or "corpus_sample: every file reached")
sys.exit(1 if failures else 0)
