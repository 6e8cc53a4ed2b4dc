#!/usr/bin/python3
"""The set-up scripts as a newcomer meets them: scripts/package in a checkout
whose files' times changed but not their content, and scripts/run --web on a
port that another program holds and on one that it is asked for.

Run by scripts/test, with what scripts/setup package and web install.
Usage: SetUpTest.py
"""
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import tarfile
import tempfile
import unittest
import urllib.request

Root = pathlib.Path(__file__).resolve().parents[2]


def Git(Folder, *Arguments):
    return subprocess.run(["git", "-C", str(Folder), "-c", "user.name=Test",
                           "-c", "user.email=test@example.org", *Arguments],
                          check=True, capture_output=True, text=True).stdout


class PackageTest(unittest.TestCase):
    def setUp(self):
        """A clone of this checkout, its tracked files as they are here,
        committed, in a folder of its own under build/."""
        (Root / "build").mkdir(exist_ok=True)
        self.Work = pathlib.Path(tempfile.mkdtemp(prefix="setup-test.", dir=Root / "build"))
        self.addCleanup(shutil.rmtree, self.Work)
        self.Copy = self.Work / "jacobi"
        Git(Root, "clone", "-q", "--no-hardlinks", str(Root), str(self.Copy))
        for Name in Git(Root, "ls-files", "-z").split("\0"):
            if Name and (Root / Name).is_file():
                shutil.copy2(Root / Name, self.Copy / Name)
        Git(self.Copy, "add", "--all")
        Git(self.Copy, "commit", "-q", "--allow-empty", "-m", "the checkout as it is")

    def Package(self):
        Result = subprocess.run([str(self.Copy / "scripts/package"), "--source"],
                                capture_output=True, text=True, timeout=600)
        self.assertEqual(Result.returncode, 0, Result.stderr)
        Sources = list((self.Copy / "build/package").glob("jacobi_*.tar.xz"))
        self.assertEqual(len(Sources), 1, Result.stdout)
        return tarfile.open(Sources[0])

    def FileIn(self, Source, Name):
        Member = next(M for M in Source.getmembers() if M.name.split("/", 1)[1:] == [Name])
        return Source.extractfile(Member).read()

    def testFilesWhoseTimesChangedButNotTheirContent(self):
        # Two hours back: a time that git's index cannot already hold.
        Touched = ["LICENSE", "scripts/run"]
        for Name in Touched:
            os.utime(self.Copy / Name, (os.path.getmtime(self.Copy / Name) - 7200,) * 2)
        with self.Package() as Source:
            for Name in Touched:
                self.assertEqual(self.FileIn(Source, Name), (self.Copy / Name).read_bytes())

    def testAnEditNotCommitted(self):
        with open(self.Copy / "README.md", "a") as Readme:
            Readme.write("An edit not committed.\n")
        with self.Package() as Source:
            self.assertTrue(self.FileIn(Source, "README.md").endswith(b"An edit not committed.\n"))


class RunWebTest(unittest.TestCase):
    """scripts/run --web in this checkout: it builds build/web, as it does for
    anyone who runs it."""

    def Start(self, Port):
        Server = subprocess.Popen([str(Root / "scripts/run"), "--web", "--port", str(Port)],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True, start_new_session=True)
        self.addCleanup(self.Stop, Server)
        return Server

    def Stop(self, Server):
        if Server.poll() is None:
            os.killpg(Server.pid, signal.SIGINT)
        Server.communicate(timeout=60)

    def testAPortAnotherProgramHolds(self):
        with socket.socket() as Holder:
            Holder.bind(("127.0.0.1", 0))
            Holder.listen()
            Port = Holder.getsockname()[1]
            Server = self.Start(Port)
            _, Errors = Server.communicate(timeout=1800)
        self.assertNotEqual(Server.returncode, 0, Errors)
        self.assertIn(f"port {Port} on 127.0.0.1 is taken by another program", Errors)
        self.assertRegex(Errors, r"serve the page on another port: scripts/run --web --port \d+\n")
        self.assertNotIn("the page is at", Errors)

    def testThePortAskedFor(self):
        with socket.socket() as Probe:
            Probe.bind(("127.0.0.1", 0))
            Port = Probe.getsockname()[1]
        Server = self.Start(Port)
        Line = None
        for Line in Server.stderr:
            if "the page is at" in Line or "failed" in Line:
                break
        self.assertEqual(Line, f"scripts/run: the page is at http://127.0.0.1:{Port}/\n")
        with urllib.request.urlopen(f"http://127.0.0.1:{Port}/", timeout=60) as Page:
            self.assertEqual(Page.read(), (Root / "build/web/index.html").read_bytes())


if __name__ == "__main__":
    unittest.main(verbosity=2)
