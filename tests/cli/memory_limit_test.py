#!/usr/bin/env python3
"""tarvik-cli-mail's verbs, extract and encode --mail, under address space
limits from too small to load the program up to plenty: every run either
writes the right files (exit 0) or fails with its line (exit 1), never dies
of a signal, and never leaves a temporary behind.

The limits that matter lie in a band about a megabyte wide, where the
program loads but its buffers, GLib's or the shared MIME database's do not
all fit; where it lies depends on the machine's libraries. So a coarse pass
over 2 to 40 MB finds the lowest limit that succeeds, and a fine pass goes
page by page through the band below it.

Usage: memory_limit_test.py TARVIK_CLI [unittest options]
"""
import base64
import concurrent.futures
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interop"))
from temp_dir import InTempDir  # noqa: E402

CLI = None  # set from the command line

KIB = 1024
COARSE = range(2048, 40960, 256)  # KiB
BAND_BELOW, BAND_ABOVE, PAGE = 1536, 128, 4  # KiB

# The ends a run may have when memory runs out: the engine's and the last
# resort's line for an allocation that failed, a message whose reason is
# that, and the line after a library gave up (GLib aborts when its own
# allocations fail).
OUT_OF_MEMORY = ("Not enough memory.", "(Cannot allocate memory)",
                 "Stopped by a fatal error in a library.")


def attachment_mail(name, data):
    """A message with a text body and `data` attached as `name`."""
    body = base64.encodebytes(data).replace(b"\n", b"\r\n")
    return (b"From: a@example.org\r\nSubject: files\r\nMIME-Version: 1.0\r\n"
            b'Content-Type: multipart/mixed; boundary="BB"\r\n\r\n'
            b"--BB\r\nContent-Type: text/plain\r\n\r\nThe file.\r\n"
            b"--BB\r\nContent-Type: application/pdf; name=\"" + name.encode() + b"\"\r\n"
            b"Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
            body + b"--BB--\r\n")


def temporaries_here():
    """The temporaries left in the current directory."""
    return [n for n in os.listdir(".") if n.startswith(".tarvik-")]


class UnderAnAddressSpaceLimit(InTempDir):
    def setUp(self):
        super().setUp()
        self.data = os.urandom(2 << 20)
        self.write("big.bin", self.data)
        self.write("big.eml", attachment_mail("report.pdf", self.data))
        os.mkdir("free")
        subprocess.run([CLI, "encode", "--mail", "-C", "free", "big.bin"],
                       capture_output=True, check=True)
        self.mail = self.read("free/big.bin.eml")

    def run_at(self, kib, args):
        """The verb under a limit of `kib` KiB, into a directory of its own:
        (exit status, standard error, {name: bytes} of what it left there)."""
        out = f"out{kib}"
        os.mkdir(out)
        r = subprocess.run(["prlimit", f"--as={kib * KIB}", CLI, *args, "-C", out],
                           capture_output=True, text=True, errors="replace")
        files = {}
        for name in os.listdir(out):
            files[name] = self.read(os.path.join(out, name))
            os.unlink(os.path.join(out, name))
        os.rmdir(out)
        return r.returncode, r.stderr, files

    def check(self, args, expected):
        """Runs `args` under every limit of both passes and holds each run to
        the rules; returns the exit statuses seen."""
        seen = {}

        def judge(kib):
            status, err, files = self.run_at(kib, args)
            where = (kib, status, err[-300:])
            self.assertFalse([n for n in files if n.startswith(".tarvik-")], where)
            last = err.rstrip("\n").rsplit("\n", 1)[-1]
            if status == 0:
                self.assertEqual(files, expected, where)
            elif status == 1:
                self.assertTrue(last.endswith(OUT_OF_MEMORY), where)
                self.assertTrue(last.startswith("tarvik-cli: "), where)
                self.assertEqual(files, {}, where)
            else:
                # Too small for the dynamic loader (its messages vary): nothing
                # of the program ran.
                self.assertEqual(status, 127, where)
                self.assertEqual(files, {}, where)
            seen[kib] = status

        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
            list(pool.map(judge, COARSE))
            lowest = min(k for k in COARSE if seen[k] == 0)
            band = range(max(COARSE.start, lowest - BAND_BELOW), lowest + BAND_ABOVE, PAGE)
            list(pool.map(judge, band))
        self.assertEqual(temporaries_here(), [])
        return set(seen.values())

    def test_extract_of_a_large_attachment(self):
        # Regression: GLib's failed allocations aborted the run (SIGABRT).
        seen = self.check(["extract", "big.eml"], {"report.pdf": self.data})
        self.assertEqual(seen, {127, 1, 0})

    def test_encode_mail_of_a_large_file(self):
        # Regression: where the shared MIME database's cache could not be
        # mapped, GIO's reader wrote through a failed calloc (SIGSEGV) and
        # left the temporary; GSlice aborted (SIGABRT) and left it too.
        seen = self.check(["encode", "--mail", "big.bin"], {"big.bin.eml": self.mail})
        self.assertEqual(seen, {127, 1, 0})


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
