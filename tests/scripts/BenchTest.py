#!/usr/bin/python3
"""scripts/bench --against as a developer mistypes it: a revision that the
repository does not have, a processor it may not use, too few rounds, an
option without --against. Each ends with status 2 and a line that says
why, before anything is installed or built.

Run by scripts/test.
Usage: BenchTest.py
"""
import pathlib
import subprocess
import unittest

Root = pathlib.Path(__file__).resolve().parents[2]


class AgainstRefusalsTest(unittest.TestCase):
    Cases = [
        (["--against", "no-such-revision"],
         "scripts/bench: no-such-revision is no revision of this repository (a commit, a branch or a tag)\n"),
        (["--against=0000000000000000000000000000000000000000"],
         "scripts/bench: 0000000000000000000000000000000000000000 is no revision of this repository"
         " (a commit, a branch or a tag)\n"),
        (["--against", "HEAD", "--rounds", "6"],
         "scripts/bench: --rounds 6: a whole number, at least 7\n"),
        (["--against", "HEAD", "--cpu", "100000"],
         "scripts/bench: --cpu 100000: not one of the processors this shell may use"),
        (["--cpu", "0"], "scripts/bench: --cpu goes with --against REV\n"),
        (["--against"], "scripts/bench: --against needs a value\nUsage: scripts/bench\n"),
    ]

    def testRefusals(self):
        for Arguments, Message in self.Cases:
            with self.subTest(arguments=Arguments):
                Result = subprocess.run([str(Root / "scripts/bench"), *Arguments],
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(Result.returncode, 2, Result.stderr)
                self.assertTrue(Result.stderr.startswith(Message), Result.stderr)
                self.assertEqual(Result.stdout, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
