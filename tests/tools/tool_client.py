# The Python end of a test tool's serving loop (tool_server.h): one process runs request after
# request, so a script pays one sanitized program start instead of one per run. After a run that
# ends the process (a crash, a sanitizer report) the next request starts it again.
import os
import subprocess
import tempfile


class ToolServer:
    def __init__(self, program, env=None):
        self.program, self.env = program, env
        self.process = None
        self.folder = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.folder.name, "out")
        self.err = os.path.join(self.folder.name, "err")

    def _read(self, path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def run(self, args):
        """The run's CompletedProcess: its exit status (the process's, when it ended), output and errors."""
        if self.process is None:
            self.process = subprocess.Popen([self.program, "--serve", self.out, self.err], stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=self.env)
        args = [str(a) for a in args]
        self.process.stdin.write("%d\n" % len(args) + "".join(a + "\0" for a in args))
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if answer.strip().lstrip("-").isdigit():
            status, extra = int(answer), ""
        else:
            status = self.process.wait()
            extra = self.process.stderr.read()
            self.process = None
        return subprocess.CompletedProcess([self.program] + args, status, self._read(self.out),
                                           self._read(self.err) + extra)

    def stop(self):
        """The serving process's exit status once its input ends (0 when none was running)."""
        if self.process is None:
            return 0
        self.process.stdin.close()
        status = self.process.wait()
        self.process = None
        return status
