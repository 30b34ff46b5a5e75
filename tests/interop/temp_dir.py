"""The Python tests' fixture: each test in a fresh temporary directory made
current, removed afterwards, with a random source seeded by the test's name
and small file helpers."""
import os
import random
import shutil
import tempfile
import unittest


class InTempDir(unittest.TestCase):
    def setUp(self):
        self.old = os.getcwd()
        self.dir = tempfile.mkdtemp(prefix="tarvik-test-")
        os.chdir(self.dir)
        self.rng = random.Random(self.id())

    def tearDown(self):
        os.chdir(self.old)
        shutil.rmtree(self.dir)

    def random_bytes(self, n):
        return bytes(self.rng.getrandbits(8) for _ in range(n))

    def write(self, name, data):
        with open(name, "wb") as f:
            f.write(data)

    def read(self, name):
        with open(name, "rb") as f:
            return f.read()
