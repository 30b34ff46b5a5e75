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

    def test_a_file_that_can_be_read_once(self):
        # Regression: with -j, a FILE that was a pipe was read by a listing
        # first, and its attachments were lost.
        self.put("m.eml", mail(["one.bin", "two.bin"]))
        self.put("n.eml", mail(["two.bin"]))
        runs = {}
        for jobs in (1, 4):
            out = os.path.join(self.dir, f"fd{jobs}")
            os.mkdir(out)
            r = subprocess.run(["bash", "-c", f'"$0" -j {jobs} -C "$1" extract n.eml '
                                '<(cat m.eml) n.eml', CLI, out], cwd=self.src,
                               capture_output=True)
            runs[jobs] = (r.returncode, r.stdout.replace(out.encode(), b"OUT"),
                          r.stderr, sorted(os.listdir(out)))
        self.assertEqual(runs[4], runs[1])
        self.assertEqual(runs[1][3], ["one.bin", "two (1).bin", "two (2).bin", "two.bin"])

    def test_a_file_written_before_it_is_read(self):
        # Regression: with -j, a FILE that an earlier one writes was read
        # as it was before.
        results = {}
        data = os.urandom(3 << 20)
        for jobs in (1, 2):
            work = os.path.join(self.dir, f"w{jobs}")
            os.mkdir(work)
            with open(os.path.join(work, "x"), "wb") as f:
                f.write(data)
            with open(os.path.join(work, "x.b64"), "wb") as f:
                f.write(b"old")
            r = subprocess.run([CLI, "-j", str(jobs), "encode", "--raw", "x", "x.b64"],
                               cwd=work, capture_output=True)
            with open(os.path.join(work, "x.b64.b64"), "rb") as f:
                results[jobs] = (r.returncode, r.stdout, r.stderr,
                                 hashlib.sha256(f.read()).hexdigest())
        self.assertEqual(results[2], results[1])

    def test_ctrl_c_stops_the_run_and_lands_nothing_after(self):
        self.put("a.dat", b"first")
        self.put("b.dat", b"after the stop")
        fifo = os.path.join(self.src, "slow.fifo")
        os.mkfifo(fifo)
        writer = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)  # never without a writer
        os.write(writer, b"x" * 4096)
        p = subprocess.Popen([CLI, "-j", "3", "encode", "a.dat", "slow.fifo", "b.dat"],
                             cwd=self.src, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # a.dat is done at once; slow.fifo waits for more.
        deadline = 200
        while not os.path.exists(os.path.join(self.src, "a.b64")) and deadline:
            subprocess.run(["sleep", "0.05"])
            deadline -= 1
        p.send_signal(2)
        out, err = p.communicate(timeout=30)
        os.close(writer)
        self.assertEqual((p.returncode, out), (130, b"Encoded file is a.b64.\n"), err)
        names = os.listdir(self.src)
        self.assertNotIn("slow.b64", names)
        self.assertEqual([n for n in names if n.startswith(".tarvik-")], [])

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
