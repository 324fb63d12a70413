#!/usr/bin/python3
"""The Python side of the list of failing outside readers (reader_failures.py) on a made-up corpus
of one file and made-up readers: which runs are listed, that a listed failure comes back within the
short limit and at once after that, and that a listed reader that ends well is named as stale.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reader_failures as rf  # noqa: E402

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


# The real list reads, and names a file the C++ tests name too.
check(rf.fails_on("pdfimages", "qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf"), "the shared list is read")

corpus = tempfile.mkdtemp(prefix="reader-failures-")
os.makedirs(os.path.join(corpus, "f"))
doc = os.path.join(corpus, "f", "a.pdf")
copy = os.path.join(corpus, "copy.pdf")
for path in (doc, copy):
    open(path, "w").close()
rf.LISTED_LIMIT = 1


def entry(reader, option, crashes):
    return {"file": "f/a.pdf", "reader": reader, "option": option, "crashes": crashes, "reason": "made up"}


# Readers are shells told what to do; the file is their last argument, as a reader's would be.
def shell(name, script, *extra):
    return [name, "-c", script, name, *extra, doc]


rf.ENTRIES[:] = [entry("sh", None, False), entry("bash", "--check", True), entry("dash", None, False)]
for argv, listed in [
    (shell("sh", "true"), True),
    (shell("sh", "true")[:-1] + [copy], False),  # a copy of the file is run
    (shell("bash", "true", "--check"), True),
    (shell("bash", "true", "--json"), False),  # only runs with the listed argument
    (["python3", "-c", "0", doc], False),
]:
    check((rf.listed(argv, corpus) is not None) == listed, "listed(%r) should be %s" % (argv, listed))

# A listed hang: the short limit instead of the caller's, then at once.
for round in range(2):
    start = time.time()
    try:
        rf.run(shell("sh", "sleep 30"), corpus, timeout=600)
        check(False, "a listed hang ended")
    except subprocess.TimeoutExpired:
        pass
    check(time.time() - start < (5 if round == 0 else 0.5), "a listed hang took %.1f s" % (time.time() - start))
# A listed crash still crashes, and is given as one later without a run.
r = rf.run(shell("bash", "kill -SEGV $$", "--check"), corpus, timeout=60)
check(r.returncode == -11, "a listed crash: %d" % r.returncode)
r = rf.run(shell("bash", "echo ran", "--check"), corpus, timeout=60, text=True)
check(r.returncode == -11 and r.stdout == "", "a listed crash later: %d %r" % (r.returncode, r.stdout))
check(rf.stale() == [], "nothing stale yet: %r" % rf.stale())
# A listed reader that ends well is stale; its runs are then made.
r = rf.run(shell("dash", "echo fine"), corpus, timeout=60, text=True)
check(r.returncode == 0 and r.stdout == "fine\n", "a stale entry's run: %r" % r)
check(len(rf.stale()) == 1 and "dash ends with exit status 0 on f/a.pdf" in rf.stale()[0], "stale: %r" % rf.stale())
r = rf.run(shell("dash", "echo again"), corpus, timeout=60, text=True)
check(r.stdout == "again\n", "a stale entry's later run is made: %r" % r)

for path in (doc, copy):
    os.remove(path)
os.rmdir(os.path.join(corpus, "f"))
os.rmdir(corpus)
print("reader failures: %d checks failed" % len(failures))
sys.exit(1 if failures else 0)
