#!/usr/bin/python3
"""The README's and docs/' commands as a reader types them: every path in
the project that they name (in a command or in running text) exists, and
every console command of theirs that needs no build of its own (the examples
piped into jacobi-console, its --help) runs and ends with status 0.

Run by scripts/test with JACOBI_CONSOLE naming the console just built;
without it only the paths are checked.
Usage: [JACOBI_CONSOLE=build/test/console/jacobi-console] DocCommandsTest.py
"""
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

Root = pathlib.Path(__file__).resolve().parents[2]
Documents = [Root / "README.md"] + sorted((Root / "docs").glob("*.md"))

# The folders of the project whose paths a document may name.
Folders = ("app", "bench", "cmake", "console", "debian", "docs", "fuzz", "scripts",
           "solver", "tests", "web", "windows")
PathPattern = re.compile(r"(?<![\w./-])((?:%s)/[\w./*<>-]*)" % "|".join(Folders))
# A command's first word: what makes an indented or fenced block a command.
CommandStart = re.compile(r"^(printf|scripts/|jacobi-console|build/|sudo |dpkg-source|cd |cmake|"
                          r"JACOBI_\w+=|node |autopkgtest|python3 )")
# The console called as a command, as a document names it (alone or in a
# build folder): the built one stands in.
ConsoleCall = re.compile(r"(^|\|\s*)(?:build/[\w.-]+/console/)?jacobi-console(?=\s|$)")


def Commands(Path):
    """The shell commands of Path's indented and ```sh blocks, a command's
    continued lines (a final "\\" or "|") joined."""
    Lines = Path.read_text(encoding="utf-8").split("\n")
    Blocks, Fenced, Block = [], None, []
    for Number, Line in enumerate(Lines):
        if Fenced is not None:
            if Line.startswith("```"):
                if Fenced in ("sh", "shell", "bash"):
                    Blocks.append(Block)
                Fenced, Block = None, []
            else:
                Block.append(Line)
        elif Line.startswith("```"):
            Fenced = Line[3:].strip()
        elif Line.startswith("    ") and (Block or Number == 0 or not Lines[Number - 1].strip()):
            Block.append(Line[4:])
        elif Block:
            Blocks.append(Block)
            Block = []
    Found = []
    for Block in Blocks:
        Command = ""
        for Line in Block:
            Command += Line.strip() if not Command else " " + Line.strip()
            if Command.endswith("\\"):
                Command = Command[:-1].rstrip()
            elif not Command.endswith("|"):
                if CommandStart.match(Command):
                    Found.append(Command)
                Command = ""
    return Found


def NamedPaths(Text):
    """The project paths that Text names, without a sentence's last stop."""
    for Match in PathPattern.finditer(Text):
        Named = Match.group(1).rstrip(".")
        # A placeholder (<version>) or a file the build makes is no path to check.
        if "<" not in Named and not Named.startswith("build/"):
            yield Named


class DocumentsTest(unittest.TestCase):
    def testEveryNamedPathExists(self):
        for Document in Documents:
            Text = Document.read_text(encoding="utf-8")
            for Named in set(NamedPaths(Text)):
                with self.subTest(document=Document.name, path=Named):
                    self.assertTrue(list(Root.glob(Named)) or (Root / Named).exists(),
                                    f"{Document.name} names {Named}, which does not exist")

    def testTheDocumentsHaveCommands(self):
        self.assertTrue(any(ConsoleCall.search(Command)
                            for Command in Commands(Root / "README.md")))

    @unittest.skipUnless(os.environ.get("JACOBI_CONSOLE"), "JACOBI_CONSOLE names no console")
    def testConsoleCommandsRun(self):
        Console = str(pathlib.Path(os.environ["JACOBI_CONSOLE"]).resolve())
        # The commands run in a folder of their own, where the project's
        # folders are at hand and the files they write go nowhere else.
        Work = pathlib.Path(tempfile.mkdtemp(prefix="doc-commands."))
        self.addCleanup(shutil.rmtree, Work)
        for Folder in Folders:
            (Work / Folder).symlink_to(Root / Folder)
        Ran = 0
        for Document in Documents:
            for Command in Commands(Document):
                # Only the console's own commands: a script builds first.
                if not ConsoleCall.search(Command) or "scripts/" in Command:
                    continue
                Ran += 1
                with self.subTest(document=Document.name, command=Command):
                    Result = subprocess.run(["bash", "-c", ConsoleCall.sub(lambda Call: Call.group(1) + Console, Command)],
                                            cwd=Work, capture_output=True, text=True,
                                            stdin=subprocess.DEVNULL, timeout=120)
                    self.assertEqual(Result.returncode, 0, Result.stderr)
        self.assertGreater(Ran, 0)


if __name__ == "__main__":
    unittest.main()
