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
                self.assertIn("error while loading shared libraries", r.stderr)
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


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
