#!/usr/bin/env python3
"""tarvik-cli.exe under Wine against the Linux tarvik-cli on the same inputs.

Usage: cli_against_linux.py LINUX_CLI WINDOWS_CLI WINE_SH WINE_PREFIX

Each case runs both programs with the same arguments in two directories that
hold the same random files (seeded, so that a failure can be run again), and
asks for the same exit status, the same lines on standard output and
standard error, and the same files afterwards, byte for byte. The verbs
that the build for Windows does not have are asked to say so, and Ctrl-C to
stop a conversion as on Linux. Exits 77
(skipped, with a line saying why) where Wine is missing, as wine.sh does.
"""

import base64
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LINUX_CLI, WINDOWS_CLI, WINE_SH, PREFIX = sys.argv[1:5]

RANDOM = random.Random(23)


def random_bytes(n):
    return bytes(RANDOM.getrandbits(8) for _ in range(n))


def base64_lines(data, width=76, end=b"\r\n"):
    text = base64.b64encode(data)
    return b"".join(text[i:i + width] + end for i in range(0, len(text), width))


# The files of every case's directory: random bytes of sizes around the
# edges of a Base64 group and of a stream's block, names beyond ASCII and
# with blanks, a bare encoding (decoded in place), a letter around one (its
# bytes kept aside), a file of two sections, and one with nothing to decode.
FILES = {
    "empty.bin": b"",
    "one.bin": random_bytes(1),
    "two.bin": random_bytes(2),
    "three.bin": random_bytes(3),
    "line.bin": random_bytes(45),
    "block.bin": random_bytes(65536 + 7),
    "big.dat": random_bytes(300001),
    "données ü.bin": random_bytes(1000),
    "日本語.txt": b"text\r\nwith lines\n\x1a after Ctrl-Z",
    "bare.txt": base64_lines(random_bytes(500)),
    "letter.txt": b"Dear reader,\r\n\r\n" + base64_lines(random_bytes(90)) +
                  b"\r\nYours.\r\n",
    "two.txt": (b"Content-Type: application/octet-stream; name=A.BIN\r\n"
                b"Content-transfer-encoding: base64\r\n\r\n" +
                base64_lines(random_bytes(200), 60) + b"\r\n"
                b"Content-Type: text/plain; name=b.txt\r\n"
                b"Content-transfer-encoding: base64\r\n\r\n" +
                base64_lines(b"line one\r\nline two\r\n", 60)),
    "nothing.txt": b"no data here\r\n",
}

# Each case: the arguments after the program's name; or a list of them, run
# one after the other in the same directory.
CASES = [
    ["encode", "one.bin", "two.bin", "three.bin", "empty.bin"],
    ["encode", "block.bin", "big.dat"],
    ["encode", "données ü.bin", "日本語.txt"],
    ["encode", "--raw", "line.bin", "big.dat"],
    ["encode", "--raw", "-w", "0", "block.bin"],
    ["encode", "--raw", "--crlf", "-w", "64", "three.bin"],
    ["encode", "--name=renamed.bin", "-o", "out.b64", "line.bin"],
    ["encode", "-C", "sub", "-q", "one.bin", "big.dat"],
    ["encode", "-j", "3", "one.bin", "two.bin", "three.bin", "line.bin"],
    ["encode", "missing.bin"],
    ["encode", "sub"],
    ["encode", "--frobnicate", "one.bin"],
    ["decode", "bare.txt"],
    ["decode", "letter.txt"],
    ["decode", "two.txt", "nothing.txt"],
    ["decode", "-C", "sub", "two.txt"],
    ["decode", "missing.txt"],
    ["encode", "--raw", "-o", "-", "line.bin"],
    # Regression: "-" was the file /dev/stdin, which Windows has not (Wine
    # read nothing from it), and a file as standard input told Wine nothing.
    ["encode", "-"],
    ["encode", "--name=given.bin", "-", "<", "line.bin"],
    ["encode", "--raw", "-o", "-", "-"],
    ["decode", "-"],
    # What encode wrote, decoded again over the files it came from.
    [["encode", "block.bin", "big.dat", "données ü.bin", "日本語.txt"],
     ["decode", "block.b64", "big.b64", "données.b64", "日本語.b64"]],
]


def prepare(directory):
    for name, data in FILES.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
    os.mkdir(os.path.join(directory, "sub"))


def tree(directory):
    files = {}
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, directory)] = f.read()
    return files


def run(command, directory):
    # Standard input is a pipe that holds a file's bytes ("-" reads it), or
    # after "<" and a name the file of that name.
    if command[-2] == "<":
        with open(os.path.join(directory, command[-1]), "rb") as f:
            done = subprocess.run(command[:-2], cwd=directory, stdin=f,
                                  capture_output=True, timeout=120)
    else:
        done = subprocess.run(command, cwd=directory, capture_output=True,
                              input=FILES["block.bin"], timeout=120)
    return done.returncode, done.stdout, done.stderr


def linux(args, directory):
    return run([LINUX_CLI] + args, directory)


def windows(args, directory):
    status, out, err = run(["sh", WINE_SH, "run", PREFIX, WINDOWS_CLI] + args,
                           directory)
    if status == 77:
        sys.stdout.write(out.decode(errors="replace"))
        sys.exit(77)
    return status, out, err


def short(value):
    """`value` for a line of the report: the first 200 bytes of an output."""
    if isinstance(value, bytes) and len(value) > 200:
        return "%r... (%d bytes)" % (value[:200], len(value))
    return repr(value)


def compare(case, root):
    steps = case if isinstance(case[0], list) else [case]
    a = tempfile.mkdtemp(dir=root)
    b = tempfile.mkdtemp(dir=root)
    prepare(a)
    prepare(b)
    failures = []
    for args in steps:
        got_linux = linux(args, a)
        got_windows = windows(args, b)
        for what, x, y in zip(("exit status", "standard output",
                               "standard error"), got_linux, got_windows):
            if x != y:
                failures.append("%s of %s: Linux %s, Windows %s" %
                                (what, " ".join(args), short(x), short(y)))
    files_linux, files_windows = tree(a), tree(b)
    if files_linux.keys() != files_windows.keys():
        failures.append("files: Linux %s, Windows %s" %
                        (sorted(files_linux), sorted(files_windows)))
    else:
        for name in sorted(files_linux):
            if files_linux[name] != files_windows[name]:
                failures.append("%s: not the same bytes" % name)
    shutil.rmtree(a)
    shutil.rmtree(b)
    print("%s same: %s" % ("FAIL" if failures else "ok",
                           "; ".join(" ".join(args) for args in steps)))
    for f in failures:
        print("    " + f)
    return not failures


def interrupted(root):
    """Ctrl-C (SIGINT, which Wine gives the console program as Ctrl-C) while
    encode reads a pipe that is still being written stops the conversion as
    on Linux: exit 130, and nothing left, neither the output nor its
    temporary."""
    d = tempfile.mkdtemp(dir=root)
    run = subprocess.Popen(["sh", WINE_SH, "run", PREFIX, WINDOWS_CLI,
                            "encode", "-o", "slow.b64", "-"],
                           cwd=d, stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    run.stdin.write(random_bytes(1 << 16))
    run.stdin.flush()
    # The conversion is under way once its temporary is there.
    for _ in range(600):
        if any(n.startswith(".tarvik-") for n in os.listdir(d)):
            break
        time.sleep(0.1)
    started = sorted(os.listdir(d))
    run.send_signal(signal.SIGINT)
    # Windows runs the Ctrl-C handler on a thread of its own, which may come
    # after the next block: the pipe is fed until the run ends (for at most
    # 256 MiB), never closed before.
    block = random_bytes(1 << 16)
    for _ in range(4096):
        try:
            run.stdin.write(block)
            run.stdin.flush()
        except BrokenPipeError:
            break
    try:
        run.stdin.close()
    except BrokenPipeError:
        pass
    err = run.stderr.read()
    run.wait(timeout=120)
    left = sorted(os.listdir(d))
    good = (len(started) == 1 and run.returncode == 130 and left == [])
    print("%s Ctrl-C: exit %d, while running %s, left %s %r" %
          ("ok" if good else "FAIL", run.returncode, started, left, err))
    return good


def main():
    root = tempfile.mkdtemp(prefix="tarvik-windows-cli-")
    ok = True
    try:
        for case in CASES:
            ok &= compare(case, root)
        # The verbs that the build for Windows does not have say so.
        for args in (["extract", "mail.eml"], ["encode", "--mail", "one.bin"]):
            d = tempfile.mkdtemp(dir=root)
            status, out, err = windows(args, d)
            verb = "extract" if args[0] == "extract" else "encode --mail"
            expected = ("tarvik-cli: %s is not in this build of tarvik-cli"
                        % verb).encode()
            good = status == 2 and out == b"" and err.startswith(expected)
            print("%s not in this build: %s (%d, %r)" %
                  ("ok" if good else "FAIL", " ".join(args), status, err))
            ok &= good
        ok &= interrupted(root)
    finally:
        shutil.rmtree(root)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
