"""The corpus samples of the Python corpus tests, drawn from HALVORA_CORPUS_SEED (0 when unset) as
the C++ corpus tests draw theirs: the same seed replays a run's files, other seeds reach the rest.

    import corpus_sample
    files = corpus_sample.pick(small, 4, suitable)          # one suitable file from each quarter
    for pdf in corpus_sample.rotated(files): ...            # tried from where the seed points
    corpus_sample.announce("watermarked", files, CORPUS)   # the seed and the files, in the log
"""
import math
import os
import random
import sys

try:
    SEED = int(os.environ.get("HALVORA_CORPUS_SEED") or 0)
except ValueError:
    print("HALVORA_CORPUS_SEED is not a whole number")
    sys.exit(2)

# Seeds that follow each other start this many files apart, so that they seldom meet the same file.
STRIDE = 101


def start(count, seed=None):
    """Where the seed points among count files. The step is made prime to count, so that the
    seeds 0 .. count-1 point at every file (a step of 101 over 202 files would reach two)."""
    step = STRIDE
    while math.gcd(step, count) != 1:
        step += 1
    return (SEED if seed is None else seed) * step % count


def rotated(files, seed=None):
    """files from the one the seed points at, going round: the order a sampling test tries them in."""
    if not files:
        return []
    k = start(len(files), seed)
    return files[k:] + files[:k]


def pick(files, parts, suitable, seed=None):
    """From each of `parts` equal parts of files (in their order), the first file `suitable` accepts
    in the part's rotated order; a part without one gives none."""
    chosen = []
    size = -(-len(files) // parts)
    for k in range(parts):
        for f in rotated(files[k * size:(k + 1) * size], seed):
            if suitable(f):
                chosen.append(f)
                break
    return chosen


def shuffled(files):
    """files in an order the seed picks."""
    files = list(files)
    random.Random(SEED).shuffle(files)
    return files


def announce(what, files, corpus):
    """One log line naming the seed and the corpus files a test took."""
    names = ", ".join(os.path.relpath(f, corpus) for f in files) or "none"
    print("corpus sample: %s: %s (HALVORA_CORPUS_SEED=%d replays it)" % (what, names, SEED), flush=True)
