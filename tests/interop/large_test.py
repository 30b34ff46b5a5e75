#!/usr/bin/env python3
"""Large and long inputs through tarvik-cli: a sparse file past 4 GiB encodes
and decodes back, and a 100 MB line without any line end decodes, each with
the peak memory of a 1 MiB run.

Usage: large_test.py TARVIK_CLI [unittest options]
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = None  # set from the command line
GiB = 1 << 30


def run_measured(*args):
    """Runs tarvik-cli; returns (exit status, stdout, peak resident KiB)."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M", CLI, *args],
                       capture_output=True, text=True)
    peak = int(r.stderr.strip().splitlines()[-1])
    return r.returncode, r.stdout, peak


def file_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            h.update(chunk)
    return h.hexdigest()


class Large(unittest.TestCase):
    def setUp(self):
        self.old = os.getcwd()
        self.dir = tempfile.mkdtemp(prefix="tarvik-large-", dir=os.environ.get("TMPDIR"))
        os.chdir(self.dir)

    def tearDown(self):
        os.chdir(self.old)
        shutil.rmtree(self.dir)

    def small_run_peak(self):
        with open("SMALL.BIN", "wb") as f:
            f.write(os.urandom(1 << 20))
        status, _, peak = run_measured("encode", "SMALL.BIN")
        self.assertEqual(status, 0)
        os.remove("SMALL.BIN")
        status, _, peak_decode = run_measured("decode", "SMALL.b64")
        self.assertEqual(status, 0)
        os.remove("SMALL.BIN")
        os.remove("SMALL.b64")
        return max(peak, peak_decode)

    def test_sparse_file_past_four_gib(self):
        size = 5 * GiB + 12345
        needed = size + size * 62 // 45 + GiB  # the input's data, .b64, decoded
        if shutil.disk_usage(".").free < needed:
            self.skipTest("needs %d GiB free for the 5 GiB round trip" % (needed // GiB))
        small = self.small_run_peak()
        with open("HUGE.BIN", "wb") as f:
            f.write(b"start")
            f.seek(size - 3)
            f.write(b"end")
        want = file_hash("HUGE.BIN")
        status, out, peak = run_measured("encode", "HUGE.BIN")
        self.assertEqual((status, out), (0, "Encoded file is HUGE.b64.\n"))
        self.assertLessEqual(peak, small + 1024)
        self.assertEqual(os.path.getsize("HUGE.b64"),
                         88 + len("HUGE.BIN") + (size // 45) * 62 + 2 + 4 * -(-(size % 45) // 3))
        os.remove("HUGE.BIN")
        status, out, peak = run_measured("decode", "HUGE.b64")
        self.assertEqual((status, out), (0, "Decoded file is HUGE.BIN.\n"))
        self.assertLessEqual(peak, small + 1024)
        self.assertEqual(os.path.getsize("HUGE.BIN"), size)
        self.assertEqual(file_hash("HUGE.BIN"), want)

    def test_hundred_megabyte_line_without_line_end(self):
        small = self.small_run_peak()
        groups = 25 * 1000 * 1000  # 100 MB of symbols
        with open("LONG.TXT", "wb") as f:
            f.write(b"Content-Type: text/plain; name=long.bin\r\n\r\n")
            chunk = b"QUJD" * 250000
            for _ in range(groups // 250000):
                f.write(chunk)
        status, out, peak = run_measured("decode", "LONG.TXT")
        self.assertEqual((status, out), (0, "Decoded file is long.bin.\n"))
        self.assertLessEqual(peak, small + 1024)
        self.assertEqual(os.path.getsize("long.bin"), 3 * groups)
        self.assertEqual(file_hash("long.bin"),
                         hashlib.sha256(b"ABC" * groups).hexdigest())


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
