#!/usr/bin/env python3
"""tarvik-cli extract's options that choose, list and send elsewhere what it
extracts: --list, --json, --part, --type, --name, -O (--stdout), --messages
and --text, on the corpus that make_corpus.py writes and on small mails built
here.  Each mail built here is a tree of parts from which the test renders
the mail's bytes and computes, on its own, what each option must give.

Usage: options_test.py TARVIK_CLI [unittest options]
"""
import base64
import fnmatch
import hashlib
import json
import os
import pty
import quopri
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_corpus import safe  # noqa: E402  the corpus's model of a safe name
CLI = None  # set from the command line
RNG = random.Random(0x0971)
USAGE_HINT = "Try 'tarvik-cli --help' for more information.\n"
# The extension the shared MIME database gives each type used here (its main
# one: for text/calendar the database lists *.vcs before *.ics).
EXT = {"application/pdf": ".pdf", "application/zip": ".zip", "image/png": ".png",
       "image/jpeg": ".jpg", "text/csv": ".csv", "text/calendar": ".vcs"}


def sha(data):
    return hashlib.sha256(data).hexdigest()


def b64(data):
    s = base64.b64encode(data).decode()
    return "\n".join(s[i:i + 76] for i in range(0, len(s), 76))


def free_name(name, taken):
    """`name`, or "stem (k).ext" with the first k free in `taken`."""
    if name in taken:
        dot = name.rfind(".")
        stem, ext = (name[:dot], name[dot:]) if dot > 0 else (name, "")
        k = 1
        while "%s (%d)%s" % (stem, k, ext) in taken:
            k += 1
        name = "%s (%d)%s" % (stem, k, ext)
    taken.add(name)
    return name


# ------------------------------------------------------------------ mails as trees


class Leaf:
    """One part that carries bytes: rendered in `cte`; `name` goes into
    filename= (RFC 2231 when `rfc2231`)."""

    def __init__(self, ctype, data, cte="base64", name=None, disp=None, cid=None,
                 rfc2231=False):
        self.ctype, self.data, self.cte, self.name = ctype, data, cte, name
        self.disp = disp or ("attachment" if name is not None else None)
        self.cid, self.rfc2231 = cid, rfc2231

    def render(self):
        h = ["Content-Type: " + self.ctype]
        if self.disp:
            d = self.disp
            if self.name is not None and self.rfc2231:
                d += "; filename*=utf-8''" + urllib.parse.quote(self.name.encode(), safe="")
            elif self.name is not None:
                d += '; filename="%s"' % self.name
            h.append("Content-Disposition: " + d)
        if self.cid:
            h.append("Content-ID: <%s>" % self.cid)
        h.append("Content-Transfer-Encoding: " + self.cte)
        if self.cte == "base64":
            body = b64(self.data) + "\n"
        elif self.cte == "quoted-printable":
            body = quopri.encodestring(self.data).decode("ascii")
        else:
            body = self.data.decode("latin-1")
        return "\n".join(h) + "\n\n" + body

    def mime_type(self):
        return self.ctype.split(";")[0].strip().lower()

    def is_text_body(self):
        return (self.mime_type() in ("text/plain", "text/html") and self.name is None
                and self.disp != "attachment")


class Multi:
    def __init__(self, subtype, *children):
        self.subtype, self.children = subtype, list(children)
        self.boundary = "=_b%08x" % RNG.getrandbits(32)

    def render(self):
        return ('Content-Type: multipart/%s; boundary="%s"\n\n' % (self.subtype, self.boundary) +
                "".join("--%s\n%s\n" % (self.boundary, c.render()) for c in self.children) +
                "--%s--\n" % self.boundary)


class Message:
    """A message: its header lines, then `body`.  As a part of another
    (message/rfc822) it may carry a filename."""

    def __init__(self, body, subject=None, name=None, disp="attachment"):
        self.body, self.subject, self.name, self.disp = body, subject, name, disp

    def text(self):
        """The message as it stands in the mail."""
        h = "From: Anna <anna@example.org>\nTo: tests@example.com\n"
        h += "Subject: %s\n" % self.subject if self.subject is not None else ""
        return h + "MIME-Version: 1.0\n" + self.body.render()

    def render(self):
        h = "Content-Type: message/rfc822"
        if self.disp or self.name:
            h += "\nContent-Disposition: " + (self.disp or "attachment")
            h += '; filename="%s"' % self.name if self.name else ""
        return h + "\n\n" + self.text()


def mail_bytes(*messages):
    """One message, or an mbox of several."""
    if len(messages) == 1:
        return messages[0].text().encode("latin-1")
    return b"".join(b"From anna@example.org Mon Jan 15 09:3%d:00 2024\n" % i +
                    m.text().encode("latin-1") + b"\n" for i, m in enumerate(messages))


# ------------------------------------------------------------------ the model


class Row:
    """What --list shows of one part, its bytes, and whether extraction
    writes it (`kind`: "file", "text" for a text body, "message")."""

    def __init__(self, message, place, node, kind):
        self.message, self.place, self.node, self.kind = message, place, node, kind
        self.name = None
        if kind == "message":
            # Up to the line end before the boundary that ends it, which is
            # the one Multi.render() puts after the part.
            self.type, self.encoding = "message/rfc822", "7bit"
            self.data = (node.text() + "\n").encode("latin-1")
            self.disp, self.cid = node.disp, None
        else:
            self.type, self.encoding, self.data = node.mime_type(), node.cte, node.data
            self.disp, self.cid = node.disp, node.cid

    def line(self, name):
        return "\t".join([str(self.message), self.place, self.type, self.encoding,
                          str(len(self.data)), self.disp or "-", self.cid or "-", name or "-"])

    def json(self, mail, name):
        return {"mail": mail, "message": self.message, "part": self.place, "type": self.type,
                "encoding": self.encoding, "size": len(self.data), "disposition": self.disp,
                "content_id": self.cid, "name": name}


def walk(node, place, message, rows):
    if isinstance(node, Multi):
        for i, c in enumerate(node.children, 1):
            walk(c, "%s.%d" % (place, i) if place else str(i), message, rows)
    elif isinstance(node, Message):
        rows.append(Row(message, place, node, "message"))
        walk_body(node.body, place, message, rows)
    else:
        rows.append(Row(message, place or "1", node, "text" if node.is_text_body() else "file"))


def walk_body(body, place, message, rows):
    """A message's body: a multipart's parts are numbered below `place`, a
    single part is `place`.1 (or "1" for the top message)."""
    if isinstance(body, Multi):
        walk(body, place, message, rows)
    else:
        walk(body, place + ".1" if place else "1", message, rows)


def model(messages, text=False, messages_too=False):
    """Every row of the mail, in mail order, with `name` set to the name a
    full extraction with these options gives (before " (k)" is added)."""
    rows = []
    for m, msg in enumerate(messages, 1):
        walk_body(msg.body, "", m, rows)
    files = forwarded = 0
    for r in rows:
        if r.kind == "message":
            forwarded += 1
            if not messages_too:
                continue
            # Not counted in part-N, which stays what it is without --messages.
            if r.node.name:
                r.name = safe(r.node.name)
            elif r.node.subject:
                r.name = r.node.subject.replace("/", "_") + ".eml"
            else:
                r.name = "message-%d.eml" % forwarded
        elif r.kind == "text":
            if text:
                files += 1
                r.name = "part-%d%s" % (files, ".html" if r.type == "text/html" else ".txt")
        else:
            files += 1
            r.name = safe(r.node.name) or "part-%d%s" % (files, EXT.get(r.type, ".bin"))
    return [r for r in rows if r.kind != "message" or messages_too]


def matches(row, choice):
    """True when `row` matches one value of each option of `choice`."""
    def part_ok(v):
        m, _, p = v.rpartition(":")
        return (not m or int(m) == row.message) and (row.place == p or
                                                       row.place.startswith(p + "."))
    for opt, values in choice.items():
        if opt == "--part":
            ok = any(part_ok(v) for vs in values for v in vs.split(","))
        elif opt == "--type":
            ok = any(fnmatch.fnmatchcase(row.type, v.lower()) for v in values)
        else:
            ok = row.name is not None and any(
                fnmatch.fnmatchcase(row.name.lower(), v.lower()) for v in values)
        if not ok:
            return False
    return True


def expect(messages, choice, text=False, messages_too=False):
    """[(row, name written or None)] of the chosen rows, in mail order: the
    listing; those with a name are the files written into an empty
    directory, a name taken before getting " (k)"."""
    taken, out = set(), []
    for r in model(messages, text, messages_too):
        if matches(r, choice):
            out.append((r, free_name(r.name, taken) if r.name else None))
    return out


def options(choice):
    return [a for opt, vs in choice.items() for v in vs for a in (opt, v)]


# ------------------------------------------------------------------ the mails built here


def rand(n):
    return RNG.randbytes(n)


def text(s):
    return (s + "\n").encode("utf-8")


MAILS = {
    # Three forwarded messages (with a filename; with a Subject holding "/";
    # with neither, its body one nameless part), and attachments beside.
    "forward.eml": [Message(Multi(
        "mixed",
        Leaf("text/plain; charset=utf-8", text("See the three mails below. Grüße"),
             "quoted-printable"),
        Message(Multi("mixed", Leaf("text/plain", text("The offer."), "7bit"),
                      Leaf("application/pdf", rand(3000), name="offer.pdf"),
                      Leaf("application/zip", rand(500), disp="attachment")),
                subject="Offer", name="Original offer.eml"),
        Message(Multi("mixed", Leaf("text/plain", text("Figures."), "7bit"),
                      Leaf("application/pdf", rand(2000), name="REPORT.PDF")),
                subject="Q1/Q2 figures", disp=None),
        Message(Leaf("image/png", rand(700))),
        Leaf("text/plain", text("a note"), "7bit", name="notes.txt")),
        subject="Fwd: three")],
    # An mbox of two messages, each with a nameless PDF.
    "two.mbox": [
        Message(Multi("mixed", Leaf("text/plain", text("First."), "7bit"),
                      Leaf("application/pdf", rand(1200), disp="attachment"),
                      Leaf("application/octet-stream", rand(300), name="data.bin")),
                subject="one"),
        Message(Multi("mixed", Leaf("text/plain", text("Second."), "7bit"),
                      Leaf("application/pdf", rand(900), disp="attachment"),
                      Leaf("image/png", rand(400), name="photo.png")),
                subject="two")],
    # Text and HTML, an inline image with a Content-ID, a nameless one, and
    # nameless text/csv, text/calendar and unknown attachments.
    "related.eml": [Message(Multi(
        "mixed",
        Multi("related",
              Multi("alternative",
                    Leaf("text/plain; charset=utf-8", text("Hello = Grüße " + "x" * 90),
                         "quoted-printable"),
                    Leaf("text/html; charset=utf-8", text('<p>Hi <img src="cid:logo.1@ex">'))),
              Leaf("image/png", rand(600), name="logo.png", disp="inline", cid="logo.1@ex"),
              Leaf("image/jpeg", rand(250), cid="pic.2@ex")),
        Leaf("text/csv", b"a,b\n1,2\n", "7bit", disp="attachment"),
        Leaf("text/calendar; method=REQUEST", b"BEGIN:VCALENDAR\nEND:VCALENDAR\n", "7bit",
             disp="attachment"),
        Leaf("application/x-tarvik-unknown", rand(100), disp="attachment")),
        subject="related")],
    # Names that JSON must escape; control characters are dropped from names.
    "odd.eml": [Message(Multi(
        "mixed", Leaf("text/plain", text("odd names"), "7bit"),
        Leaf("application/octet-stream", rand(10), name='say "hi".txt', rfc2231=True),
        Leaf("application/octet-stream", rand(11), name="Grüße €.txt", rfc2231=True),
        Leaf("application/octet-stream", rand(12), name="tab\tand\x01ctl\x7f.bin",
             rfc2231=True)),
        subject="odd")],
}

# (mail, choice, --text, --messages): each case is listed, listed as JSON,
# extracted, extracted as JSON, and sent to standard output.
CASES = [
    ("forward.eml", {}, False, False),
    ("forward.eml", {}, False, True),
    ("forward.eml", {}, True, True),
    ("forward.eml", {"--part": ["2"]}, False, True),
    ("forward.eml", {"--part": ["2.3"]}, False, False),
    ("forward.eml", {"--part": ["4"]}, False, False),
    ("forward.eml", {"--part": ["3,4.1"]}, False, True),
    ("forward.eml", {"--part": ["2.2", "5"]}, False, False),
    ("forward.eml", {"--name": ["*.pdf"]}, False, False),
    ("forward.eml", {"--name": ["*.EML"]}, False, True),
    ("forward.eml", {"--type": ["message/*"]}, False, True),
    ("forward.eml", {"--type": ["application/*"], "--part": ["3"]}, False, False),
    ("forward.eml", {"--type": ["image/png", "text/*"]}, True, False),
    ("forward.eml", {"--type": ["application/pdf"], "--name": ["report*"]}, False, False),
    ("forward.eml", {"--name": ["nothing*"]}, False, False),
    ("two.mbox", {}, False, False),
    ("two.mbox", {}, True, False),
    ("two.mbox", {"--part": ["2"]}, False, False),
    ("two.mbox", {"--part": ["2:2"]}, False, False),
    ("two.mbox", {"--part": ["1:3,2:1"]}, True, False),
    ("two.mbox", {"--type": ["APPLICATION/PDF"]}, False, False),
    ("two.mbox", {"--part": ["3:1"]}, False, False),
    ("related.eml", {}, False, False),
    ("related.eml", {}, True, False),
    ("related.eml", {"--type": ["image/*"]}, False, False),
    ("related.eml", {"--part": ["1.1"]}, True, False),
    ("related.eml", {"--part": ["1"], "--type": ["image/jpeg"]}, False, False),
    ("related.eml", {"--name": ["*.vcs", "*.CSV"]}, False, False),
    ("related.eml", {"--part": ["4"]}, False, False),
    ("odd.eml", {}, False, False),
    ("odd.eml", {"--name": ['*"*']}, False, False),
]


def run(args, **kw):
    return subprocess.run([CLI, *args], capture_output=True, **kw)


class Base(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="tarvik-options-")
        for name, msgs in MAILS.items():
            with open(os.path.join(cls.dir, name), "wb") as f:
                f.write(mail_bytes(*msgs))
        with open(os.path.join(cls.dir, "plain.eml"), "wb") as f:
            f.write(b"Subject: hello\nFrom: a@example.org\n\nJust words.\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def run_in(self, args, **kw):
        return run(args, cwd=self.dir, **kw)

    def out_dir(self):
        return tempfile.mkdtemp(dir=self.dir, prefix="out-")

    def files_in(self, d):
        result = {}
        for n in os.listdir(d):
            with open(os.path.join(d, n), "rb") as f:
                result[n] = f.read()
        return result


class Choosing(Base):
    """The table of mails and options against the model."""

    def flags(self, choice, text, messages):
        return options(choice) + ["--text"] * text + ["--messages"] * messages

    def test_list(self):
        for mail, choice, text, messages in CASES:
            with self.subTest(mail=mail, choice=choice, text=text, messages=messages):
                rows = expect(MAILS[mail], choice, text, messages)
                before = sorted(os.listdir(self.dir))
                r = self.run_in(["extract", "--list", *self.flags(choice, text, messages), mail])
                lines = "".join(row.line(name) + "\n" for row, name in rows)
                note = "" if rows else "tarvik-cli: %s: no part matches\n" % mail
                self.assertEqual((r.returncode, r.stdout.decode(), r.stderr.decode()),
                                 (0, lines, note))
                self.assertEqual(sorted(os.listdir(self.dir)), before)

    def test_list_json(self):
        for mail, choice, text, messages in CASES:
            with self.subTest(mail=mail, choice=choice, text=text, messages=messages):
                rows = expect(MAILS[mail], choice, text, messages)
                r = self.run_in(["extract", "--list", "--json",
                                 *self.flags(choice, text, messages), mail])
                self.assertEqual(r.returncode, 0, r.stderr)
                got = [json.loads(l) for l in r.stdout.decode().splitlines()]
                self.assertEqual(got, [row.json(mail, name) for row, name in rows])

    def test_extract(self):
        for mail, choice, text, messages in CASES:
            for as_json in (False, True):
                with self.subTest(mail=mail, choice=choice, text=text, messages=messages,
                                  json=as_json):
                    rows = [(row, n) for row, n in expect(MAILS[mail], choice, text, messages)
                            if n]
                    out = self.out_dir()
                    r = self.run_in(["extract", "-C", out] + ["--json"] * as_json +
                                    self.flags(choice, text, messages) + [mail])
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(self.files_in(out), {n: row.data for row, n in rows})
                    paths = [os.path.join(out, n) for _, n in rows]
                    if as_json:
                        want = [dict(row.json(mail, n), path=p)
                                for (row, n), p in zip(rows, paths)]
                        got = [json.loads(l) for l in r.stdout.decode().splitlines()]
                        self.assertEqual(got, want)
                    else:
                        self.assertEqual(r.stdout.decode().splitlines(), paths)
                    if not rows:
                        self.assertEqual(r.stderr.decode(),
                                         "tarvik-cli: %s: no part matches\n" % mail)

    def test_stdout(self):
        for mail, choice, text, messages in CASES:
            rows = [(row, n) for row, n in expect(MAILS[mail], choice, text, messages) if n]
            if not choice and len(rows) != 1:
                continue  # the usage error has its own test
            with self.subTest(mail=mail, choice=choice, text=text, messages=messages):
                before = sorted(os.listdir(self.dir))
                r = self.run_in(["extract", "-O", *self.flags(choice, text, messages), mail])
                # Nothing for the pipeline is a failure there.
                note = "" if rows else "tarvik-cli: %s: no part matches\n" % mail
                self.assertEqual((r.returncode, r.stderr.decode()), (0 if rows else 1, note))
                self.assertEqual(r.stdout, b"".join(row.data for row, _ in rows))
                self.assertEqual(sorted(os.listdir(self.dir)), before)

    def test_messages_give_back_their_attachments(self):
        # Each .eml that --messages writes is the forwarded message as it
        # stands, so extracting it again writes the same files.
        out = self.out_dir()
        r = self.run_in(["extract", "--messages", "--part", "2", "-C", out, "forward.eml"])
        self.assertEqual(r.returncode, 0, r.stderr)
        again = self.out_dir()
        r = run(["extract", "-C", again, os.path.join(out, "Original offer.eml")])
        self.assertEqual(r.returncode, 0, r.stderr)
        inner = MAILS["forward.eml"][0].body.children[1].body.children
        self.assertEqual(self.files_in(again), {"offer.pdf": inner[1].data,
                                                "part-2.zip": inner[2].data})

    def test_numbered_names_do_not_follow_the_choice(self):
        # Part 2 of the second message is the mbox's third file: part-3.pdf.
        r = self.run_in(["extract", "--list", "--part", "2:2", "two.mbox"])
        self.assertEqual(r.stdout.decode().split("\t")[-1], "part-3.pdf\n")

    def test_json_escapes_names_and_paths(self):
        # A FILE and a directory whose names JSON must escape.
        weird = 'm"a\\i\x01l ü.eml'
        shutil.copy(os.path.join(self.dir, "odd.eml"), os.path.join(self.dir, weird))
        out = os.path.join(self.out_dir(), 'd"i\\r')
        os.mkdir(out)
        for args in (["--list"], ["-C", out]):
            with self.subTest(args=args):
                r = self.run_in(["extract", "--json", *args, weird])
                self.assertEqual(r.returncode, 0, r.stderr)
                lines = r.stdout.decode("utf-8").splitlines()
                objs = [json.loads(l) for l in lines]
                self.assertTrue(all(o["mail"] == weird for o in objs))
                names = [o["name"] for o in objs if o["name"]]
                self.assertEqual(names, ['say "hi".txt', "Grüße €.txt", "tabandctl.bin"])
                if "-C" in args:
                    self.assertEqual([o["path"] for o in objs],
                                     [os.path.join(out, n) for n in names])


class Corpus(Base):
    """The choices on the corpus, against its manifest."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.corpus = os.path.join(cls.dir, "corpus")
        subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), cls.corpus],
                       check=True, capture_output=True)
        with open(os.path.join(cls.corpus, "manifest.json")) as f:
            cls.manifest = {e["input"]: {x["name"]: x for x in e["files"]}
                            for e in json.load(f)}

    def corpus_run(self, *args, **kw):
        return subprocess.run([CLI, *args], cwd=self.corpus, capture_output=True, **kw)

    def test_choice_writes_the_files_a_full_extraction_does(self):
        # (input, options, [(the manifest's name, the name written)]): " (1)"
        # comes only from a name taken by a file of the same run.
        cases = [
            ("truncated.eml", ["--part", "2"], [("complete.bin", "complete.bin")]),
            ("truncated.eml", ["--part", "3"], [("partial.bin", "partial.bin")]),
            ("three.mbox", ["--part", "3:3"], [("part-4.png", "part-4.png")]),
            ("three.mbox", ["--type", "image/*"], [("part-4.png", "part-4.png")]),
            ("three.mbox", ["--name", "INVOICE*"],
             [("invoice.pdf", "invoice.pdf"), ("invoice (1).pdf", "invoice (1).pdf")]),
            ("three.mbox", ["--part", "2"], [("invoice.pdf", "invoice.pdf"),
                                             ("minutes.txt", "minutes.txt"),
                                             ("invoice (1).pdf", "invoice (1).pdf")]),
            ("three.mbox", ["--part", "3:2"], [("invoice (1).pdf", "invoice.pdf")]),
            ("forward-nested.eml", ["--part", "3.3"],
             [("image001 (1).png", "image001.png"), ("budget.xlsx", "budget.xlsx")]),
            ("forward-nested.eml", ["--part", "3", "--name", "*.docx"],
             [("minutes.docx", "minutes.docx")]),
            ("gmail-inline.eml", ["--part", "4"], [("part-3.jpg", "part-3.jpg")]),
            ("python-related-crlf.eml", ["--part", "1.2", "--type", "image/gif"],
             [("part-2.gif", "part-2.gif")]),
            ("outlook.eml", ["--name", "*.PPTX"],
             [("Q3 figures (final).pptx", "Q3 figures (final).pptx")]),
        ]
        for mail, opts, names in cases:
            with self.subTest(mail=mail, options=opts):
                files = self.manifest[mail]
                # A part cut short warns, and the run ends with 3.
                cut = names == [("partial.bin", "partial.bin")]
                out = self.out_dir()
                warned = lambda r: self.assertTrue(r.stderr.startswith(
                    b"tarvik-cli: %s: warning: " % mail.encode()) if cut else r.stderr == b"",
                    r.stderr)
                r = self.corpus_run("extract", "-C", out, *opts, mail)
                self.assertEqual(r.returncode, 3 if cut else 0, r.stderr)
                warned(r)
                written = self.files_in(out)
                self.assertEqual({n: sha(d) for n, d in written.items()},
                                 {w: files[m]["sha256"] for m, w in names})
                self.assertEqual(r.stdout.decode().splitlines(),
                                 [os.path.join(out, w) for _, w in names])
                r2 = self.corpus_run("extract", "-O", *opts, mail)
                self.assertEqual(r2.returncode, 3 if cut else 0, r2.stderr)
                warned(r2)
                self.assertEqual(r2.stdout, b"".join(written[w] for _, w in names))

    def test_list_encodings_and_sizes(self):
        # (input, the file, its ENCODING in --list)
        cases = [("uuencode-part.eml", "legacy.zip", "x-uuencode"),
                 ("uuencode-body.eml", "old_scan.gif", "x-uuencode"),
                 ("mutt.eml", "dmesg-2024-01-15.txt", "quoted-printable"),
                 ("encodings.eml", "seven.txt", "7bit"), ("encodings.eml", "eight.txt", "8bit"),
                 ("encodings.eml", "raw.bin", "binary"), ("encodings.eml", "upper.pdf", "base64"),
                 ("encodings.eml", "install.sh", "7bit")]
        for mail, name, enc in cases:
            with self.subTest(mail=mail, name=name):
                r = self.corpus_run("extract", "--list", mail)
                row = [l.split("\t") for l in r.stdout.decode().splitlines()
                       if l.endswith("\t" + name)]
                self.assertEqual(len(row), 1, r.stdout)
                self.assertEqual(row[0][3], enc)
                self.assertEqual(int(row[0][4]), self.manifest[mail][name]["size"])

    def test_stdout_of_the_one_attachment(self):
        for mail in ("single-part-nameless.eml", "uuencode-part.eml", "REPORT.b64", "blob.b64"):
            with self.subTest(mail=mail):
                (f,) = self.manifest[mail].values()
                p = subprocess.Popen([CLI, "extract", "--stdout", mail], cwd=self.corpus,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                out, err = p.communicate()
                self.assertEqual((p.returncode, err), (0, b""))
                self.assertEqual(sha(out), f["sha256"])


class Stdout(Base):
    """-O's usage errors and the pipe that closes or fills."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.big = rand(3 << 20)
        with open(os.path.join(cls.dir, "big.eml"), "wb") as f:
            f.write(mail_bytes(Message(Multi(
                "mixed", Leaf("text/plain", text("big"), "7bit"),
                Leaf("application/octet-stream", cls.big, name="big.bin")), subject="big")))

    def test_without_a_choice_the_mail_must_hold_one_file(self):
        for mail, held in (("two.mbox", "holds 4 attachments"),
                           ("related.eml", "holds 5 attachments"),
                           ("plain.eml", None)):
            with self.subTest(mail=mail):
                r = self.run_in(["extract", "-O", mail])
                text = ("The mail %s; standard output takes one: choose it with --part, "
                        "--type or --name." % held if held else "The mail holds no attachment.")
                self.assertEqual((r.returncode, r.stdout, r.stderr.decode()),
                                 (2, b"", "tarvik-cli: %s: %s\n" % (mail, text)))

    def test_excluded_options(self):
        for o in ("-O", "--stdout"):
            for other, args in (("--list", ["--list"]), ("--json", ["--json"]),
                                ("-C", ["-C", self.dir]), ("--overwrite", ["--overwrite"])):
                with self.subTest(option=o, other=other):
                    r = self.run_in(["extract", o, *args, "big.eml"])
                    self.assertEqual((r.returncode, r.stdout), (2, b""))
                    self.assertEqual(r.stderr.decode().splitlines()[0],
                                     "tarvik-cli: extract: options '%s' and '%s' exclude each "
                                     "other" % (o, other))

    def test_a_reader_that_closes_early(self):
        p = subprocess.Popen([CLI, "extract", "-O", "big.eml"], cwd=self.dir,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(p.stdout.read(10), self.big[:10])
        p.stdout.close()
        _, err = p.communicate()
        self.assertEqual((p.returncode, err), (1, b"tarvik-cli: Broken pipe\n"))

    def test_a_full_device(self):
        with open("/dev/full", "wb") as full:
            r = subprocess.run([CLI, "extract", "-O", "big.eml"], cwd=self.dir, stdout=full,
                               stderr=subprocess.PIPE)
        self.assertEqual((r.returncode, r.stderr), (1, b"tarvik-cli: No space left on device\n"))

    def test_whole_bytes_through_a_pipe(self):
        r = subprocess.run("'%s' extract -O big.eml | cat" % CLI, shell=True, cwd=self.dir,
                           capture_output=True)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(sha(r.stdout), sha(self.big))


class Usage(Base):
    def test_a_mail_without_attachments_is_a_note(self):
        r = self.run_in(["extract", "plain.eml"])
        self.assertEqual((r.returncode, r.stdout, r.stderr),
                         (0, b"", b"tarvik-cli: plain.eml: no attachments\n"))

    def test_bad_part_values(self):
        for value in ("x", "0", "1..2", "2:", ":2", "1,,2", "-1", "2.0"):
            with self.subTest(value=value):
                r = self.run_in(["extract", "--list", "--part", value, "forward.eml"])
                self.assertEqual(
                    (r.returncode, r.stdout, r.stderr.decode()),
                    (2, b"", "tarvik-cli: extract: option '--part' needs part numbers as --list "
                     "shows them (2, 2.1, 3:2.1), not '%s'\n" % value + USAGE_HINT))
        # An empty value is refused as every option's is.
        r = self.run_in(["extract", "--list", "--part", "", "forward.eml"])
        self.assertEqual((r.returncode, r.stdout, r.stderr.decode()),
                         (2, b"", "tarvik-cli: option '--part' needs part numbers\n" + USAGE_HINT))

    def test_header_line_on_a_terminal(self):
        # Through a pipe (every other test) there is none.
        master, slave = pty.openpty()
        p = subprocess.Popen([CLI, "extract", "--list", "two.mbox"], cwd=self.dir,
                             stdout=slave, stderr=subprocess.PIPE)
        os.close(slave)
        out = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO once the program has closed its side
                break
            if not chunk:
                break
            out += chunk
        os.close(master)
        _, err = p.communicate()
        self.assertEqual((p.returncode, err), (0, b""))
        rows = expect(MAILS["two.mbox"], {})
        want = "MESSAGE\tPART\tTYPE\tENCODING\tSIZE\tDISPOSITION\tCONTENT-ID\tNAME\n" + "".join(
            row.line(name) + "\n" for row, name in rows)
        self.assertEqual(out.decode().replace("\r\n", "\n"), want)


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
