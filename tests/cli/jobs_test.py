#!/usr/bin/env python3
"""tarvik-cli -j N: the FILEs converted N at a time give the same files, the
same lines on standard output and standard error, and the same exit status
as one at a time, for every verb, on a mix of FILEs that convert, fail,
warn and share names.

Usage: jobs_test.py TARVIK_CLI [unittest options]
"""
import base64
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = None  # set from the command line


def mail(names, cut=False):
    """A message with one Base64 attachment per name (its bytes made from
    the name); cut: the last one ends early."""
    parts = []
    for n in names:
        data = base64.b64encode(hashlib.sha256(n.encode()).digest() * 40).decode()
        if cut and n == names[-1]:
            parts.append(f"--b\nContent-Disposition: attachment; filename=\"{n}\"\n"
                         f"Content-Transfer-Encoding: base64\n\n{data[:101]}\n")
            return ("From: a@example.org\nMIME-Version: 1.0\n"
                    "Content-Type: multipart/mixed; boundary=b\n\n" + "".join(parts))
        parts.append(f"--b\nContent-Disposition: attachment; filename=\"{n}\"\n"
                     f"Content-Transfer-Encoding: base64\n\n{data}\n")
    return ("From: a@example.org\nMIME-Version: 1.0\n"
            "Content-Type: multipart/mixed; boundary=b\n\n" + "".join(parts) + "--b--\n")


class Jobs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tarvik-jobs-")
        self.src = os.path.join(self.dir, "src")
        os.mkdir(self.src)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def put(self, name, text):
        with open(os.path.join(self.src, name), "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode())

    def run_jobs(self, jobs, args):
        """Runs tarvik-cli ARGS with -j JOBS into a fresh directory; returns
        the status, the lines (the directory's name taken out), and the
        files written with their digests."""
        out = os.path.join(self.dir, f"out{jobs}")
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        r = subprocess.run([CLI, "-j", str(jobs), "-C", out] + args, cwd=self.src,
                           capture_output=True)
        files = {}
        for n in sorted(os.listdir(out)):
            with open(os.path.join(out, n), "rb") as f:
                files[n] = hashlib.sha256(f.read()).hexdigest()
        clean = lambda b: b.replace(out.encode(), b"OUT")
        return r.returncode, clean(r.stdout), clean(r.stderr), files

    def check(self, args):
        one = self.run_jobs(1, args)
        self.assertTrue(one[3] or one[0] != 0, "the mix wrote nothing")
        for jobs in (2, 4, 0):
            with self.subTest(jobs=jobs):
                self.assertEqual(self.run_jobs(jobs, args), one)
        return one

    def test_extract(self):
        # Names shared across FILEs and within one; a cut part (a warning);
        # a FILE that is missing and one that is a directory (failures).
        files = []
        for k in range(12):
            names = [f"own{k}.bin", "shared.pdf", "shared.pdf"] if k % 3 else [f"only{k}.txt"]
            self.put(f"m{k:02d}.eml", mail(names, cut=(k == 7)))
            files.append(f"m{k:02d}.eml")
        os.mkdir(os.path.join(self.src, "adir"))
        status, out, err, written = self.check(
            ["extract"] + files[:5] + ["missing.eml", "adir"] + files[5:])
        self.assertEqual(status, 1)
        self.assertIn("shared (7).pdf", written)
        self.assertIn(b"warning", err)
        # --overwrite: the later FILE's file replaces the earlier's, in order.
        self.check(["extract", "--overwrite"] + files)

    def test_encode_and_decode(self):
        for k in range(10):
            self.put(f"f{k}.dat", os.urandom(3000 + k))
        files = [f"f{k}.dat" for k in range(10)]
        self.check(["encode"] + files + ["missing.dat"])
        # Two FILEs of one encoded name, the later one's kept (--force).
        os.mkdir(os.path.join(self.src, "sub"))
        self.put("sub/f3.dat", b"the other f3")
        self.check(["encode", "--force", "f3.dat", "sub/f3.dat"] + files[:3])
        # Decoding: Tarvik's files, two of which carry one name.
        enc = os.path.join(self.dir, "enc")
        os.mkdir(enc)
        subprocess.run([CLI, "-q", "-C", enc, "encode"] + files, cwd=self.src, check=True)
        for n in os.listdir(enc):
            shutil.copy(os.path.join(enc, n), os.path.join(self.src, n))
        shutil.copy(os.path.join(enc, "f1.b64"), os.path.join(self.src, "again.b64"))
        decoded = sorted(n for n in os.listdir(enc))
        self.check(["decode"] + decoded + ["again.b64", "missing.b64"])


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
