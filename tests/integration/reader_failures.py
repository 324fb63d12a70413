"""The outside readers known to fail on corpus files, for the Python corpus tests: the list is
reader_failures.tsv, which the C++ tests read too.

    import reader_failures
    r = reader_failures.run(["pdfimages", "-list", pdf], CORPUS, timeout=30)
    ...
    failures += reader_failures.stale()

run() is subprocess.run with captured output. A run the list names (the reader on the corpus file
itself, with the listed argument) is reported as listed and run once with a short limit: a listed
hang raises subprocess.TimeoutExpired after LISTED_LIMIT seconds instead of the caller's limit, a
listed crash is run as it is; once the failure was seen, later runs of the entry get it at once. A
listed reader that ends well on its file is stale instead: stale() names it, and the test fails
until its line goes.
"""
import os
import subprocess

LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reader_failures.tsv")
# Seconds a listed hang is given to show that it still does not end (the C++ check gives 15).
LISTED_LIMIT = 10


def _entries():
    entries = []
    with open(LIST, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 5 or fields[3] not in ("crashes", "hangs"):
                raise ValueError("not an entry of reader_failures.tsv: " + line)
            entries.append({"file": fields[0], "reader": fields[1], "option": None if fields[2] == "-" else fields[2],
                            "crashes": fields[3] == "crashes", "reason": fields[4]})
    return entries


ENTRIES = _entries()
_checked = {}  # (reader, file, option): the result of the one run that checked the entry
_stale = []


def listed(argv, corpus):
    """The entry for a run of argv when it starts a listed reader on its corpus file, else None."""
    if not argv:
        return None
    reader = os.path.basename(str(argv[0]))
    args = [str(a) for a in argv[1:]]
    for e in ENTRIES:
        if reader != e["reader"] or (e["option"] is not None and e["option"] not in args):
            continue
        # Only the corpus file itself: a copy the test wrote, or a file saved from it, is run.
        if os.path.join(corpus, e["file"]) in args:
            return e
    return None


def fails_on(reader, name):
    """Whether reader is listed as failing on the corpus file name ("folder/file.pdf") in every run."""
    return any(e["reader"] == reader and e["file"] == name and e["option"] is None for e in ENTRIES)


def run(argv, corpus, timeout, **kwargs):
    """subprocess.run(argv, capture_output=True, timeout=timeout, **kwargs), with listed runs as above."""
    e = listed(argv, corpus)
    if e is None:
        return subprocess.run(argv, capture_output=True, timeout=timeout, **kwargs)
    key = (e["reader"], e["file"], e["option"])
    if key not in _checked:
        print("listed: %s %s on %s: %s" % (e["reader"], "crashes" if e["crashes"] else "does not end", e["file"],
                                            e["reason"]))
        failed, result = _check(argv, e, min(timeout, LISTED_LIMIT) if timeout else LISTED_LIMIT, kwargs)
        _checked[key] = failed
        if isinstance(result, subprocess.TimeoutExpired):
            raise result
        return result
    if not _checked[key]:
        return subprocess.run(argv, capture_output=True, timeout=timeout, **kwargs)
    # The entry's failure was seen in this run: later runs get it at once, without output.
    if not e["crashes"]:
        raise subprocess.TimeoutExpired(argv, timeout)
    text = any(kwargs.get(k) for k in ("text", "universal_newlines", "encoding", "errors"))
    empty = "" if text else b""
    return subprocess.CompletedProcess(argv, -11, empty, empty)


def _check(argv, e, limit, kwargs):
    """The listed run, once: whether it failed as listed, and its result (or its TimeoutExpired). A
    run that did not fail as listed makes the entry stale."""
    try:
        r = subprocess.run(argv, capture_output=True, timeout=limit, **kwargs)
    except subprocess.TimeoutExpired as expired:
        if e["crashes"]:
            _stale_entry(e, "runs out of time instead of crashing")
        return not e["crashes"], expired
    if r.returncode >= 0:
        _stale_entry(e, "ends with exit status %d" % r.returncode)
        return False, r
    if not e["crashes"]:
        _stale_entry(e, "ends by signal %d" % -r.returncode)
    return e["crashes"], r


def _stale_entry(e, how):
    _stale.append("%s %s on %s, listed as %s: remove its line from reader_failures.tsv (%s)"
                  % (e["reader"], how, e["file"], "crashing" if e["crashes"] else "not ending", e["reason"]))


def stale():
    """The listed failures that did not happen in this run, each as a message."""
    return list(_stale)
