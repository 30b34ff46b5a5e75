#!/usr/bin/env python3
"""tarvik-cli beside other runs and under the process's limits: many runs at
once in one directory, runs killed at any moment, closed descriptors, a file
size limit, an address space limit and a closed standard output.

Usage: process_test.py TARVIK_CLI [unittest options]
"""
import base64
import os
import signal
import subprocess
import sys
import time
import unittest

from temp_dir import InTempDir

CLI = None  # set from the command line


def encoded(name, data):
    """Tarvik's encoded file of `data` whose header names `name`."""
    body = base64.b64encode(data)
    lines = b"".join(body[i:i + 60] + b"\r\n" for i in range(0, len(body), 60))
    return (b"Content-Type: text/plain; charset=US-ASCII; name=" + name.encode() +
            b"\r\nContent-transfer-encoding: base64\r\n\r\n" + lines)


def unnamed(data):
    """A section without a name: decoded in place."""
    return encoded("x", data).split(b"\r\n", 1)[1]


def temporaries():
    """The temporaries left in the current directory."""
    return [n for n in os.listdir(".") if n.startswith(".tarvik-")]


class RunsSideBySide(InTempDir):
    def test_many_runs_in_one_directory(self):
        # Regression: in-place runs removed and renamed each other's scratch
        # file, and replaced an input by another's bytes.
        datas = {}
        for i in range(24):
            datas[f"in{i}.txt"] = os.urandom(self.rng.randrange(1, 300000))
            self.write(f"in{i}.txt", unnamed(datas[f"in{i}.txt"]))
        # Runs that all write one named output, and one that meets no data.
        candidates = [os.urandom(200000 + 1000 * i) for i in range(8)]
        for i, c in enumerate(candidates):
            self.write(f"named{i}.txt", encoded("same.bin", c))
        self.write("text.txt", b"no data here\r\n")
        names = sorted(datas) + [f"named{i}.txt" for i in range(8)] + ["text.txt"]
        self.rng.shuffle(names)
        runs = [subprocess.Popen([CLI, "decode", n], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE) for n in names]
        for n, r in zip(names, runs):
            out, err = r.communicate()
            if n == "text.txt":
                self.assertEqual((r.returncode, out, err),
                                 (1, b"", b"tarvik-cli: text.txt: No Base64 data found.\n"))
                continue
            self.assertEqual((r.returncode, err), (0, b""), n)
            expected = "same.bin" if n.startswith("named") else n
            self.assertEqual(out, f"Decoded file is {expected}.\n".encode(), n)
        for n, data in datas.items():
            self.assertEqual(self.read(n), data, n)
        self.assertIn(self.read("same.bin"), candidates)
        self.assertEqual(sorted(os.listdir(".")),
                         sorted(names + ["same.bin"]))

    def test_killed_runs_leave_whole_files_only(self):
        # Regression: a run killed in the middle left a truncated file under
        # the output's name, the old one gone.
        data = os.urandom(24 << 20)
        cases = [  # verb, input, its text, the output, what the output becomes
            ("encode", "big.bin", data, "big.b64", encoded("big.bin", data)),
            ("decode", "named.txt", encoded("out.bin", data), "out.bin", data),
            ("decode", "inplace.txt", unnamed(data), "inplace.txt", data),
        ]
        for verb, name, text, output, whole in cases:
            # How long a whole run takes: the signals come within that time.
            self.write(name, text)
            start = time.monotonic()
            subprocess.run([CLI, verb, name], check=True, capture_output=True)
            took = time.monotonic() - start
            self.assertEqual(self.read(output), whole)
            for round in range(8):
                self.write(name, text)
                if output != name:
                    self.write(output, b"the old one")
                before = self.read(output)
                r = subprocess.Popen([CLI, verb, name], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
                time.sleep(self.rng.uniform(0, took))
                sig = signal.SIGTERM if round % 2 else signal.SIGKILL
                r.send_signal(sig)
                r.wait()
                where = (verb, name, round)
                self.assertIn(self.read(output), (before, whole), where)
                self.assertIn(r.returncode, (-sig, 0), where)
                if sig == signal.SIGTERM:
                    self.assertEqual(temporaries(), [], where)
                for t in temporaries():
                    os.unlink(t)


class TheProcess(InTempDir):
    def test_closed_descriptors_take_no_output(self):
        # Regression: with stderr closed, the first output took descriptor 2
        # and the warning went into the decoded file.
        self.write("in.txt", encoded("out.bin", b"abcd")[:-4] + b"\r\n")  # short
        for closed in ("0<&- 2>&-", "0<&- 1>&- 2>&-"):
            r = subprocess.run(["sh", "-c", f'exec {closed}; exec "$0" decode in.txt',
                                CLI], stdout=subprocess.DEVNULL)
            self.assertEqual(r.returncode, 3, closed)
            self.assertEqual(self.read("out.bin"), b"abcd", closed)

    def test_file_size_limit_is_a_write_error(self):
        # Regression: SIGXFSZ ended the run without a message.
        self.write("big.bin", os.urandom(300000))
        self.write("big.b64", b"the old one")
        r = subprocess.run(["sh", "-c", 'ulimit -f 100; exec "$0" encode big.bin', CLI],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "tarvik-cli: big.bin: Couldn't write output file. "
                                   "(File too large)\n")
        self.assertEqual(self.read("big.b64"), b"the old one")
        self.assertEqual(temporaries(), [])

    def test_address_space_limit_never_aborts(self):
        # Regression: a small limit gave an uncaught std::bad_alloc (abort).
        self.write("in.bin", os.urandom(100000))
        seen = set()
        for kib in range(4096, 12288, 128):
            r = subprocess.run(["prlimit", f"--as={kib * 1024}", CLI, "encode", "in.bin"],
                               capture_output=True, text=True)
            if r.returncode == 127:  # too small for the program to load
                self.assertTrue("error while loading shared libraries" in r.stderr
                                or "cannot allocate TLS" in r.stderr, r.stderr)
            elif r.returncode == 1:
                # From the engine, or from the last resort before it runs.
                self.assertIn(r.stderr, ("tarvik-cli: in.bin: Not enough memory.\n",
                                         "tarvik-cli: Not enough memory.\n"), kib)
                self.assertFalse(os.path.exists("in.b64"))
            else:
                self.assertEqual(r.returncode, 0, (kib, r.stderr))
            seen.add(r.returncode)
            self.assertEqual(temporaries(), [])
        # Between a limit too small to load and one that is enough, some
        # let the program start but not convert.
        self.assertEqual(seen, {127, 1, 0})

    def test_closed_standard_output(self):
        # Regression: SIGPIPE ended the run, the remaining FILEs unconverted.
        for i in range(3):
            self.write(f"f{i}.bin", os.urandom(1000))
        read_end, write_end = os.pipe()
        os.close(read_end)
        r = subprocess.run([CLI, "encode", "f0.bin", "f1.bin", "f2.bin"],
                           stdout=write_end, stderr=subprocess.PIPE, text=True)
        os.close(write_end)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "tarvik-cli: f0.bin: Couldn't write standard output. "
                                   "(Broken pipe)\n")
        for i in range(3):
            self.assertTrue(os.path.exists(f"f{i}.b64"))


class ExtractsStandardInput(InTempDir):
    def test_a_directory_is_a_failure_that_names_it(self):
        # Regression: with no pass made before the copy failed, extract
        # crashed (SIGSEGV) instead of saying why.
        os.mkdir("x")
        fd = os.open(".", os.O_RDONLY)
        try:
            r = subprocess.run([CLI, "extract", "-C", "x", "-"], stdin=fd,
                               capture_output=True)
        finally:
            os.close(fd)
        self.assertEqual((r.returncode, r.stdout, r.stderr),
                         (1, b"", b"tarvik-cli: -: Cannot read standard input. (Is a directory)\n"))

    def test_ctrl_c_stops_a_pipe_that_never_pauses(self):
        # Regression: the stop was asked only when a read had waited, so a
        # pipe that always had more (yes |) was copied until TMPDIR was
        # nearly full.
        os.mkdir("x")
        yes = subprocess.Popen(["yes"], stdout=subprocess.PIPE)
        run = subprocess.Popen([CLI, "extract", "-C", "x", "-"], stdin=yes.stdout,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        yes.stdout.close()
        try:
            time.sleep(0.5)
            run.send_signal(signal.SIGINT)
            out, err = run.communicate(timeout=60)
        finally:
            run.kill()
            yes.kill()
            yes.wait()
        self.assertEqual((run.returncode, out, err), (130, b"", b""))
        self.assertEqual(os.listdir("x"), [])


class Progress(InTempDir):
    """The progress line: on a terminal only, after a second, erased at the
    end. A run is kept going for longer than a second by a pipe that the
    test fills or empties late, never by a large input."""
    LINE = rb"\rtarvik-cli: %s: [0-9.]+ %sMB[^\r]*, [0-9.]+ MB/s\x1b\[K"

    def run_slowly(self, args, tty=True, stdin=b"", late_stdin=None, drain_late=False):
        """Runs tarvik-cli with stderr on a pseudo-terminal (or a pipe), its
        standard input fed with `stdin` and, 1.5 s later, `late_stdin`, or its
        standard output read only after 1.5 s. Returns (status, stdout, stderr)."""
        import pty
        import threading
        if tty:
            err_r, err_w = pty.openpty()
        else:
            err_r, err_w = os.pipe()
        out_r, out_w = os.pipe()
        proc = subprocess.Popen([CLI, *args], stdin=subprocess.PIPE, stdout=out_w,
                                stderr=err_w)
        os.close(out_w)
        os.close(err_w)
        err = []

        def read_err():
            while True:
                try:
                    chunk = os.read(err_r, 4096)
                except OSError:  # the terminal's other side has closed
                    return
                if not chunk:
                    return
                err.append(chunk)
        reader = threading.Thread(target=read_err)
        reader.start()
        proc.stdin.write(stdin)
        if late_stdin is not None:
            proc.stdin.flush()
            time.sleep(1.5)
            proc.stdin.write(late_stdin)
        proc.stdin.close()
        if drain_late:
            time.sleep(1.5)
        out = b""
        while True:
            chunk = os.read(out_r, 65536)
            if not chunk:
                break
            out += chunk
        os.close(out_r)
        status = proc.wait()
        reader.join()
        os.close(err_r)
        return status, out, b"".join(err)

    def test_a_long_run_shows_a_line_and_erases_it(self):
        data = os.urandom(4000000)
        self.write("big.bin", data)
        status, out, err = self.run_slowly(["encode", "-o", "-", "big.bin"], drain_late=True)
        self.assertEqual(status, 0)
        self.assertEqual(out, self.classic("big.bin"))
        self.assertRegex(err, rb"^(%s)+\r\x1b\[K$" % (self.LINE % (rb"big\.bin", rb"of 4\.0 ")))

    def test_a_pipe_gives_no_total(self):
        status, out, err = self.run_slowly(["encode", "-o", "-", "-"], stdin=b"early ",
                                           late_stdin=b"late")
        self.assertEqual(status, 0)
        self.assertEqual(base64.b64decode(b"".join(out.split(b"\r\n")[3:])), b"early late")
        self.assertRegex(err, rb"^(%s)+\r\x1b\[K$" % (self.LINE % (rb"-", rb"")))

    def test_extract_shows_it_too(self):
        mail = (b"MIME-Version: 1.0\nContent-Type: application/octet-stream; name=a.bin\n"
                b"Content-Transfer-Encoding: base64\n\n")
        os.mkdir("x")
        status, out, err = self.run_slowly(["extract", "-C", "x", "-"], stdin=mail,
                                           late_stdin=b"YWJj\n")
        self.assertEqual((status, out), (0, b"x/a.bin\n"))
        self.assertEqual(self.read("x/a.bin"), b"abc")
        # Standard input is extracted as it comes: its size is not known.
        self.assertRegex(err, rb"^(%s)+\r\x1b\[K$" % (self.LINE % (rb"-", rb"")))

    def test_never_off_a_terminal_or_with_quiet(self):
        self.write("big.bin", os.urandom(4000000))
        for tty, quiet in ((False, []), (True, ["-q"])):
            with self.subTest(tty=tty):
                status, out, err = self.run_slowly(["encode", *quiet, "-o", "-", "big.bin"],
                                                   tty=tty, drain_late=True)
                self.assertEqual((status, err), (0, b""))
                self.assertEqual(out, self.classic("big.bin"))

    def test_the_completion_line_comes_after_the_erased_line(self):
        status, out, err = self.run_slowly(["encode", "--name", "n.txt", "-"],
                                           stdin=b"early ", late_stdin=b"late")
        self.assertEqual((status, out), (0, b"Encoded file is n.b64.\n"))
        self.assertTrue(err.endswith(b"\r\x1b[K"), err)

    def classic(self, name):
        r = subprocess.run([CLI, "encode", "-o", "-", name], capture_output=True, check=True)
        return r.stdout


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
