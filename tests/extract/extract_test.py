#!/usr/bin/env python3
"""tarvik-cli extract on the corpus that make_corpus.py writes: for every
input, the files written (names, sizes, SHA-256), the exit status, and the
input unchanged; then --list, --overwrite, standard input and a second run
into the same directory.

Usage: extract_test.py TARVIK_CLI [unittest options]
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CLI = None  # set from the command line


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def only_an_encoding(text):
    """True when every line of `text` is blank, a MIME boundary, a header
    field or its folded line, or Base64 symbols: what the classic decode may
    replace by the bytes it carries."""
    symbols = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=")
    in_field = False
    for line in text.replace(b"\r", b"").split(b"\n"):
        field = re.match(rb"[!-9;-~]+:", line) is not None
        folded = line[:1] in (b" ", b"\t") and line.strip(b" \t") and in_field
        in_field = field or bool(folded)
        if not (in_field or not line.strip(b" \t") or re.match(rb"--[^ \t]", line)
                or set(line) <= symbols):
            return False
    return True


class Corpus(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="tarvik-extract-")
        cls.corpus = os.path.join(cls.dir, "corpus")
        subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), cls.corpus],
                       check=True, capture_output=True)
        with open(os.path.join(cls.corpus, "manifest.json")) as f:
            cls.manifest = json.load(f)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def extract(self, entry, *options):
        out = tempfile.mkdtemp(dir=self.dir)
        path = os.path.join(self.corpus, entry["input"])
        with open(path, "rb") as f:
            before = f.read()
        r = subprocess.run([CLI, "extract", "-C", out, *options, path],
                           capture_output=True)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), before, "the input changed")
        return r, out

    def test_every_input(self):
        for entry in self.manifest:
            with self.subTest(entry["input"], what=entry["what"]):
                r, out = self.extract(entry)
                self.assertEqual(r.returncode, entry["status"], r.stderr)
                expected = {f["name"]: (f["size"], f["sha256"]) for f in entry["files"]}
                got = {n: (os.path.getsize(os.path.join(out, n)), sha(os.path.join(out, n)))
                       for n in os.listdir(out)}
                self.assertEqual(got, expected)
                # One line per file written, naming it.
                lines = r.stdout.decode().splitlines()
                self.assertEqual(sorted(lines), sorted(os.path.join(out, n) for n in expected))

    def test_classic_decode_replaces_only_an_encoding(self):
        # Regression: the classic decode replaced mails and letters by a few
        # bytes decoded from a line of their text.
        for entry in self.manifest:
            with self.subTest(entry["input"]):
                work = tempfile.mkdtemp(dir=self.dir)
                copy = os.path.join(work, "input")
                shutil.copy(os.path.join(self.corpus, entry["input"]), copy)
                with open(copy, "rb") as f:
                    before = f.read()
                subprocess.run([CLI, "-q", "decode", "input"], cwd=work, capture_output=True)
                with open(copy, "rb") as f:
                    if f.read() != before:
                        self.assertTrue(only_an_encoding(before), "a text was replaced")

    def test_list_writes_nothing_and_names_every_file(self):
        for entry in self.manifest:
            with self.subTest(entry["input"]):
                r, out = self.extract(entry, "--list")
                self.assertEqual(os.listdir(out), [])
                names = [l.split("\t")[-1] for l in r.stdout.decode().splitlines()]
                for f in entry["files"]:
                    if " (" not in f["name"]:  # taken names are numbered on writing
                        self.assertIn(f["name"], names)

    def test_second_run_never_overwrites_unless_asked(self):
        entry = next(e for e in self.manifest if len(e["files"]) >= 2 and e["status"] == 0)
        r, out = self.extract(entry)
        first = sorted(os.listdir(out))
        path = os.path.join(self.corpus, entry["input"])
        r = subprocess.run([CLI, "extract", "-C", out, path], capture_output=True)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(len(os.listdir(out)), 2 * len(first))  # "name (1).ext" beside each
        r = subprocess.run([CLI, "extract", "--overwrite", "-C", out, path], capture_output=True)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(len(os.listdir(out)), 2 * len(first))

    def test_standard_input(self):
        entry = next(e for e in self.manifest if e["files"] and e["status"] == 0
                     and not e["input"].endswith(".b64"))
        out = tempfile.mkdtemp(dir=self.dir)
        with open(os.path.join(self.corpus, entry["input"]), "rb") as f:
            r = subprocess.run([CLI, "extract", "-C", out, "-"], stdin=f, capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(out)), sorted(f["name"] for f in entry["files"]))

    def test_standard_input_that_is_a_file(self):
        mail = (b"From: a@example.org\nMIME-Version: 1.0\n"
                b"Content-Type: multipart/mixed; boundary=b\n\n"
                b"--b\nContent-Disposition: attachment; filename=in.eml\n"
                b"Content-Transfer-Encoding: base64\n\nQUJD\n--b--\n")
        out = tempfile.mkdtemp(dir=self.dir)
        path, later = os.path.join(out, "in.eml"), os.path.join(self.dir, "later.eml")
        with open(path, "wb") as f:
            f.write(mail)
        with open(later, "wb") as f:
            f.write(b"junk\n" + mail)
        taken = os.path.join(out, "in (1).eml")
        # Read where it stands: from its start it is the input itself, which
        # no output replaces, --overwrite or not; from a later offset, what
        # follows is the mail.
        for name, skip, options in ((path, 0, ["--overwrite"]), (later, 5, [])):
            with self.subTest(name), open(name, "rb") as f:
                os.lseek(f.fileno(), skip, os.SEEK_SET)  # no buffered read ahead
                r = subprocess.run([CLI, "extract"] + options + ["-C", out, "-"], stdin=f,
                                   capture_output=True)
            self.assertEqual((r.returncode, r.stdout), (0, taken.encode() + b"\n"), r.stderr)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), mail)
            with open(taken, "rb") as f:
                self.assertEqual(f.read(), b"ABC")
            os.unlink(taken)

    def test_unreadable_input_and_missing_directory(self):
        r = subprocess.run([CLI, "extract", os.path.join(self.dir, "nosuch.eml")],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn("nosuch.eml: Cannot read the file. (No such file or directory)",
                      r.stderr)
        r = subprocess.run([CLI, "extract", "-C", os.path.join(self.dir, "nodir"),
                            os.path.join(self.corpus, self.manifest[0]["input"])],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        r = subprocess.run([CLI, "extract", "--bogus", "x"], capture_output=True, text=True)
        self.assertEqual(r.returncode, 2)



class Lines(unittest.TestCase):
    """The lines of tarvik-cli that name a file: its control characters and
    the bytes that are no UTF-8 shown as escapes; the note on a mail that
    holds no attachment."""

    PLAIN = b"Subject: hello\nFrom: a@example.org\n\nJust words.\n"
    ATTACHED = (b"Subject: x\nMIME-Version: 1.0\n"
                b"Content-Type: text/plain; name=att.txt\n"
                b"Content-Transfer-Encoding: base64\n\nQUJD\n")

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tarvik-lines-")
        self.addCleanup(shutil.rmtree, self.dir)
        for name, data in ((b"plain.eml", self.PLAIN), (b"att.eml", self.ATTACHED),
                           (b"a\x1bb.txt", b"x")):
            with open(os.path.join(os.fsencode(self.dir), name), "wb") as f:
                f.write(data)

    def cli(self, *args):
        r = subprocess.run([CLI, *args], cwd=self.dir, capture_output=True)
        return r.returncode, r.stdout, r.stderr

    def test_names_show_control_chars_as_escapes(self):
        # Before, the ESC in a name reached the terminal as it was.
        self.assertEqual(self.cli("encode", b"a\x1bb.txt"),
                         (0, b"Encoded file is a\\x1Bb.b64.\n", b""))
        self.assertEqual(self.cli("decode", b"no\x1bsuch\xff"),
                         (1, b"", b"tarvik-cli: no\\x1Bsuch\\xFF: File not found. "
                          b"(No such file or directory)\n"))
        os.mkdir(os.path.join(os.fsencode(self.dir), b"o\x1b"))
        self.assertEqual(self.cli("extract", "-C", b"o\x1b", "att.eml"),
                         (0, b"o\\x1B/att.txt\n", b""))
        self.assertEqual(self.cli("extract", b"no\x1b.eml"),
                         (1, b"", b"tarvik-cli: no\\x1B.eml: Cannot read the file. "
                          b"(No such file or directory)\n"))

    def test_mail_without_attachments_is_a_note(self):
        # Before, extract said nothing at all of such a mail.
        note = b"tarvik-cli: plain.eml: no attachments\n"
        self.assertEqual(self.cli("extract", "plain.eml", "att.eml"),
                         (0, b"att.txt\n", note))
        # -q leaves out the lines on standard output only.
        self.assertEqual(self.cli("-q", "extract", "plain.eml"), (0, b"", note))
        # A listing shows the parts; a FILE that could not be read has its
        # failure.
        self.assertEqual(self.cli("extract", "--list", "plain.eml"),
                         (0, b"1\t1\ttext/plain\t7bit\t12\t-\t-\t-\n", b""))
        self.assertEqual(self.cli("extract", "nosuch.eml"),
                         (1, b"", b"tarvik-cli: nosuch.eml: Cannot read the file. "
                          b"(No such file or directory)\n"))


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
