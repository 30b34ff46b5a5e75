#!/usr/bin/env python3
"""Tarvik with the programs around it: mail written by Python's email package
and by mpack decoded by tarvik-cli, Tarvik's encoded files read by base64,
Python's email package and munpack, and round trips of random files.

Usage: interop_test.py TARVIK_CLI [unittest options]
"""
import base64
import email
import email.policy
import os
import shutil
import subprocess
import sys
import unittest

from temp_dir import InTempDir
from email.message import EmailMessage

CLI = None  # set from the command line

HEADER = (b"Content-Type: text/plain; charset=US-ASCII; name=%s\r\n"
          b"Content-transfer-encoding: base64\r\n\r\n")


def tarvik(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True)


class MailIntoTarvik(InTempDir):
    # (name in the message, the file that the name rules make of it)
    NAMES = [
        ("plain.bin", "plain.bin"),
        ("my file.bin", "my"),
        ("under_score.dat", "under"),
        ("report.txt", "report.txt"),
        ("caf\u00e9.bin", "utf-8"),  # written as name*=utf-8''caf%C3%A9.bin
    ]

    def python_mail(self, attachments):
        msg = EmailMessage()
        msg["From"] = "someone@example.org"
        msg["Subject"] = "files"
        msg.set_content("Here they are.\n")
        for name, data in attachments:
            msg.add_attachment(data, maintype="application",
                               subtype="octet-stream", params={"name": name})
        return msg.as_bytes(policy=email.policy.SMTP)

    def test_python_email_messages(self):
        for count in (1, 2, 3):
            for first in range(len(self.NAMES)):
                with self.subTest(count=count, first=first):
                    names = [self.NAMES[(first + k) % len(self.NAMES)]
                             for k in range(count)]
                    if sum(out == "utf-8" for _, out in names) > 1:
                        continue
                    files = [(out, self.random_bytes(self.rng.randrange(1, 5000)))
                             for _, out in names]
                    mail = self.python_mail(
                        [(name, data) for (name, _), (_, data) in zip(names, files)])
                    self.write("mail.eml", mail)
                    r = tarvik("decode", "mail.eml")
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(r.stdout, "Decoded file is %s.\n" % files[0][0])
                    for out, data in files:
                        self.assertEqual(self.read(out), data, out)
                    self.assertEqual(self.read("mail.eml"), mail)
                    for out, _ in files:
                        os.remove(out)

    def test_attachment_without_a_name_is_reported(self):
        msg = EmailMessage()
        msg.set_content("text\n")
        msg.add_attachment(b"first", maintype="application", subtype="octet-stream",
                           params={"name": "first.bin"})
        msg.add_attachment(b"second", maintype="application", subtype="octet-stream",
                           filename="only-in-disposition.bin")
        self.write("mail.eml", msg.as_bytes())
        r = tarvik("decode", "mail.eml")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "tarvik-cli: mail.eml: Couldn't open file for output.\n")
        self.assertEqual(self.read("first.bin"), b"first")

    def test_mpack_messages(self):
        for name, out in [("data.bin", "data.bin"), ("data file.bin", "data"),
                          ("x_y.dat", "x")]:
            with self.subTest(name=name):
                data = self.random_bytes(self.rng.randrange(1, 20000))
                os.mkdir("src")
                self.write(os.path.join("src", name), data)
                subprocess.run(["mpack", "-s", "files", "-o", "mail.txt",
                                os.path.join("src", name)], check=True)
                shutil.rmtree("src")
                r = tarvik("decode", "mail.txt")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(self.read(out), data)
                os.remove(out)
                os.remove("mail.txt")


class TarvikIntoOthers(InTempDir):
    def encode(self, name, data):
        self.write(name, data)
        r = tarvik("encode", name)
        self.assertEqual(r.returncode, 0, r.stderr)
        return os.path.splitext(name)[0][:8] + ".b64"

    def test_base64_and_python_read_the_encoded_file(self):
        for size in (0, 1, 2, 3, 44, 45, 46, 1000, 65536):
            with self.subTest(size=size):
                data = self.random_bytes(size)
                encoded = self.encode("F.BIN", data)
                text = self.read(encoded)
                self.assertTrue(text.startswith(HEADER % b"F.BIN"))
                body = text[len(HEADER % b"F.BIN"):]
                r = subprocess.run(["base64", "-d", "-i"], input=body,
                                   capture_output=True, check=True)
                self.assertEqual(r.stdout, data)
                msg = email.message_from_bytes(text)
                self.assertEqual(msg.get_param("name"), "F.BIN")
                self.assertEqual(msg.get_payload(decode=True), data)

    def test_munpack_gives_back_a_text_file(self):
        lines = "".join("line %d of the note\n" % i for i in range(500))
        encoded = self.encode("note.txt", lines.encode())
        os.remove("note.txt")
        os.mkdir("out")
        subprocess.run(["munpack", "-f", "-q", "-C", "out", os.path.abspath(encoded)],
                       check=True, capture_output=True)
        self.assertEqual(self.read(os.path.join("out", "note.txt")), lines.encode())


def as_user(args):
    """The command `args` run without root's rights, which ignore file modes."""
    if os.geteuid() != 0:
        return args
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *args]


class RawBase64(InTempDir):
    def test_raw_is_what_base64_writes(self):
        # Sizes around a line of the engine (45 bytes) and a read block.
        sizes = [0, 1, 2, 3, 44, 45, 46, 57, 65535, 65536, 65537, 200003]
        for width in (76, 0, 1, 4, 60, 64, 77, 1000):
            for size in sizes:
                for crlf in (False, True):
                    with self.subTest(width=width, size=size, crlf=crlf):
                        data = self.random_bytes(size)
                        self.write("in.bin", data)
                        want = subprocess.run(["base64", "-w", str(width), "in.bin"],
                                              capture_output=True, check=True).stdout
                        if crlf:
                            want = want.replace(b"\n", b"\r\n")
                        args = ["encode", "--raw", "-w", str(width)]
                        args += ["--crlf"] if crlf else []
                        r = subprocess.run([CLI, *args, "-o", "-", "in.bin"],
                                           capture_output=True)
                        self.assertEqual((r.returncode, r.stderr), (0, b""))
                        self.assertEqual(r.stdout, want)

    def test_raw_into_a_file_and_back(self):
        data = self.random_bytes(10000)
        self.write("data.bin", data)
        r = tarvik("encode", "--raw", "data.bin")
        self.assertEqual((r.returncode, r.stdout), (0, "Encoded file is data.bin.b64.\n"))
        self.assertEqual(self.read("data.bin.b64"), base64.encodebytes(data))
        os.unlink("data.bin")
        r = tarvik("extract", "data.bin.b64")  # bare Base64, named after the file
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.read("data.bin"), data)


class MailMessages(InTempDir):
    """encode --mail read back by Python's email package, munpack, ripmime
    and extract."""
    PNG = b"\x89PNG\r\n\x1a\n" + bytes(24)

    def encode_mail(self, name, data):
        self.write(name, data)
        r = tarvik("encode", "--mail", name)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(r.stdout, "Encoded file is %s.eml.\n" % name)
        return name + ".eml"

    def parse(self, path):
        with open(path, "rb") as f:
            return email.message_from_binary_file(f, policy=email.policy.default)

    def test_python_reads_the_bytes_the_name_and_the_type(self):
        cases = [  # name, data, content type
            ("report 2023.pdf", b"%PDF-1.4\n" + self.random_bytes(3000), "application/pdf"),
            ("picture", self.PNG, "image/png"),
            ("notes.txt", b"one\ntwo\nthree", "text/plain"),
            # A reader may change a text's CR LF: it goes as bytes.
            ("dos.txt", b"one\r\ntwo\r\n", "application/octet-stream"),
            ("saved.eml", b"From: a\nTo: b\n\nbody\n", "application/octet-stream"),
            ("data.bin", self.random_bytes(100000), "application/octet-stream"),
            ("empty.bin", b"", "application/octet-stream"),
            ("R\u00e9sum\u00e9 \u2014 \u00fcber.bin", self.random_bytes(77), "application/octet-stream"),
            ("a \"quoted\" back\\slash; semi=colon.bin", b"x", "text/plain"),
            ("x" * 200 + ".bin", bytes(range(256)), "application/octet-stream"),
        ]
        for name, data, ctype in cases:
            with self.subTest(name=name):
                text = self.read(self.encode_mail(name, data))
                head, _, body = text.partition(b"\r\n\r\n")
                self.assertTrue(head.startswith(b"MIME-Version: 1.0\r\n"))
                self.assertNotIn(b"\n", head.replace(b"\r\n", b""))
                lines = body.split(b"\r\n")
                self.assertEqual(lines[-1], b"")  # every line ends with CR LF
                self.assertTrue(all(len(l) == 76 for l in lines[:-2]))
                msg = self.parse(name + ".eml")
                self.assertEqual(msg.get_content_type(), ctype)
                self.assertEqual(msg.get_content_disposition(), "attachment")
                self.assertEqual(msg.get_filename(), name)
                self.assertEqual(msg.get_param("name"), name)
                self.assertEqual(msg.get_payload(decode=True), data)
                self.assertEqual(msg.defects, [])

    def test_munpack_ripmime_and_extract_give_the_file_back(self):
        # munpack makes an X of a space, a rule of its own.
        cases = [("photo.png", "mre"), ("archive.tar.gz", "mre"),
                 ("my report.pdf", "re"),
                 ("\u00c5ngstr\u00f6m \u65e5\u672c.dat", "re")]  # RFC 2231
        for name, readers in cases:
            data = self.random_bytes(200000)
            with self.subTest(name=name):
                mail = os.path.abspath(self.encode_mail(name, data))
                tools = {"m": ["munpack", "-f", "-q", "-C", "m", mail],
                         "r": ["ripmime", "-i", mail, "-d", "r"],
                         "e": [CLI, "extract", "-C", "e", mail]}
                for reader in readers:
                    os.mkdir(reader)
                    subprocess.run(tools[reader], check=True, capture_output=True)
                    self.assertEqual(os.listdir(reader), [name])
                    self.assertEqual(self.read(os.path.join(reader, name)), data)
                    shutil.rmtree(reader)

    def test_names_that_would_break_a_header_line(self):
        # A line break in a name would end the parameter's header line.
        name = "two\nlines\r\tand a tab.txt"
        self.write(name, b"text")
        r = subprocess.run([CLI, "encode", "--mail", name], capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        msg = self.parse(name + ".eml")
        self.assertEqual(msg.get_filename(), "two_lines__and a tab.txt")
        self.assertEqual(msg.get_payload(decode=True), b"text")
        self.assertEqual(msg.defects, [])

    def test_standard_input_and_output(self):
        r = subprocess.run([CLI, "encode", "--mail", "--name", "from pipe.png", "-o", "-", "-"],
                           input=self.PNG, capture_output=True)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        msg = email.message_from_bytes(r.stdout, policy=email.policy.default)
        self.assertEqual((msg.get_filename(), msg.get_content_type()),
                         ("from pipe.png", "image/png"))
        self.assertEqual(msg.get_payload(decode=True), self.PNG)
        r = subprocess.run([CLI, "encode", "--mail", "-"], input=b"plain words\n",
                           capture_output=True, text=False)
        self.assertEqual(r.stdout, b"Encoded file is stdin.eml.\n")
        self.assertEqual(self.parse("stdin.eml").get_filename(), "stdin")

    def test_failures_name_the_file(self):
        os.mkdir("a-dir")
        r = tarvik("encode", "--mail", "nosuch.pdf", "a-dir")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr,
                         "tarvik-cli: nosuch.pdf: File not found. (No such file or directory)\n"
                         # Regression: "File not found. (Is a directory)" said
                         # two things at once; a directory gives the classic text.
                         "tarvik-cli: a-dir: File not found.\n")
        self.assertEqual(sorted(os.listdir(".")), ["a-dir"])
        # Whole names: report_2023 and report_2024 are two, but a/x and b/x one.
        for d in ("a", "b"):
            os.mkdir(d)
            self.write(d + "/x.pdf", b"%PDF")
        self.write("report_2023.pdf", b"1")
        self.write("report_2024.pdf", b"2")
        r = tarvik("encode", "--mail", "report_2023.pdf", "report_2024.pdf")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        r = tarvik("encode", "--mail", "a/x.pdf", "b/x.pdf")
        self.assertEqual((r.returncode, r.stdout), (1, ""))
        self.assertEqual(r.stderr, "tarvik-cli: b/x.pdf: its encoding x.pdf.eml would replace "
                         "that of a/x.pdf (--force lets it); nothing was written.\n")


class FaultInjection(InTempDir):
    """Faults of the real file system calls, injected with strace, and
    permissions that refuse what the conversion needs."""

    UNNAMED = b"Content-transfer-encoding: base64\r\n\r\n"

    def setUp(self):
        super().setUp()
        if not shutil.which("strace"):
            self.skipTest("strace is not installed")
        # Large enough that the streams read and write it in several blocks.
        self.data = self.random_bytes(3 << 20)
        body = base64.encodebytes(self.data).replace(b"\n", b"\r\n")
        self.unnamed = self.UNNAMED + body
        self.named = b"Content-Type: text/plain; name=out.bin\r\n" + self.unnamed

    def strace(self, inject, path, *args):
        """Runs tarvik-cli with `inject` on the calls that concern `path`, or on
        all of them when `path` is None."""
        only = ["-P", os.path.abspath(path)] if path else []
        return subprocess.run(
            ["strace", "-f", "-o", "/dev/null", "-e", "trace=" + inject.split(":")[0],
             "-e", "inject=" + inject, *only, CLI, *args],
            capture_output=True, text=True)

    def test_read_error_in_the_middle(self):
        for direction in ("encode", "decode"):
            with self.subTest(direction=direction):
                self.write("in.txt", self.unnamed)
                r = self.strace("read:error=EIO:when=4", "in.txt", direction, "in.txt")
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, "tarvik-cli: in.txt: Couldn't read input file. "
                                           "(Input/output error)\n")
                self.assertEqual(self.read("in.txt"), self.unnamed)

    def test_full_disk(self):
        # The output's bytes are the process's first write: it fails. Nothing
        # is left of the output, and the file that had its name stays.
        cases = [("encode", self.unnamed, "in.b64"),
                 ("decode", self.named, "out.bin"),
                 ("decode", self.unnamed, None)]
        for direction, text, output in cases:
            with self.subTest(direction=direction, output=output):
                self.write("in.txt", text)
                if output:
                    self.write(output, b"before")
                r = self.strace("write:error=ENOSPC:when=1", None, direction, "in.txt")
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, "tarvik-cli: in.txt: Couldn't write output file. "
                                           "(No space left on device)\n")
                self.assertEqual(self.read("in.txt"), text)
                self.assertEqual(sorted(os.listdir(".")),
                                 sorted(["in.txt"] + ([output] if output else [])))
                if output:
                    self.assertEqual(self.read(output), b"before")
                    os.unlink(output)

    def test_read_only_output_file(self):
        os.chmod(self.dir, 0o777)
        self.write("in.txt", self.named)
        self.write("out.bin", b"keep")
        os.chmod("out.bin", 0o444)
        r = subprocess.run(as_user([CLI, "decode", "in.txt"]), capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "tarvik-cli: in.txt: Couldn't open file for output. "
                                   "(Permission denied)\n")
        self.assertEqual(self.read("out.bin"), b"keep")

    def test_read_only_directory_of_the_input(self):
        os.chmod(self.dir, 0o777)
        os.mkdir("ro")
        self.write("ro/in.txt", self.unnamed)
        os.chmod("ro", 0o555)
        try:
            r = subprocess.run(as_user([CLI, "decode", "ro/in.txt"]),
                               capture_output=True, text=True)
        finally:
            os.chmod("ro", 0o755)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "tarvik-cli: ro/in.txt: Couldn't replace the input file: "
                                   "its decoded content is in $$$$$$$$.$$$. "
                                   "(Permission denied)\n")
        self.assertEqual(self.read("ro/in.txt"), self.unnamed)
        self.assertEqual(self.read("$$$$$$$$.$$$"), self.data)


class RoundTrips(InTempDir):
    def test_random_files(self):
        sizes = [0, 44, 45, 46, 89, 90, 91, 134, 135, 136]
        sizes += [self.rng.randrange(0, 200000) for _ in range(12)]
        for size in sizes:
            with self.subTest(size=size):
                data = self.random_bytes(size)
                self.write("R.DAT", data)
                self.assertEqual(tarvik("encode", "R.DAT").returncode, 0)
                os.remove("R.DAT")
                r = tarvik("decode", "R.b64")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, "Decoded file is R.DAT.\n")
                # Regression: the empty file's section gave no file.
                self.assertEqual(self.read("R.DAT"), data)
                self.assertEqual(sorted(os.listdir(".")), ["R.DAT", "R.b64"])
                os.remove("R.DAT")


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
