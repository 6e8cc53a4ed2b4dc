#!/usr/bin/env python3
"""The Windows packages under wine: the zip holds the programs, the
examples, the read-me and the licence; the installer installs the same
files silently (/S) for the user alone, with a Start menu entry and an
entry among the installed programs; the installed console runs the worked
example as the native console does; the uninstaller removes it all again.

Usage: InstallerTest.py PACKAGE_FOLDER (build/package), with the wine
prefix's WINEPREFIX and JACOBI_NATIVE_CONSOLE set (scripts/test-windows).
"""
import glob
import os
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

Packages = sys.argv.pop(1) if len(sys.argv) > 1 else 'build/package'
Console = os.environ.get('JACOBI_NATIVE_CONSOLE', '')
UninstallKey = r'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Jacobi'
Examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'web', 'examples')


def Wine(*Arguments, Input=b''):
    # Into a file, not a pipe, which the wine server's services would hold.
    with tempfile.TemporaryFile() as Output:
        Result = subprocess.run(['wine', *Arguments], input=Input, stdout=Output,
                                stderr=subprocess.DEVNULL, env={**os.environ, 'DISPLAY': ''},
                                check=False)
        Output.seek(0)
        return Result.returncode, Output.read()


def UnixPath(WindowsPath):
    return subprocess.run(['winepath', '-u', WindowsPath], capture_output=True, check=True,
                          env={**os.environ, 'DISPLAY': ''}).stdout.decode().strip()


def Folder(Variable):
    return UnixPath(Wine('cmd', '/c', 'echo', f'%{Variable}%')[1].decode().strip())


def WaitUntil(Condition):
    for _ in range(600):
        if Condition():
            return True
        time.sleep(0.1)
    return False


class InstallerTest(unittest.TestCase):
    def test_zip_install_run_uninstall(self):
        [Zip] = glob.glob(os.path.join(Packages, 'jacobi-*-windows-x86_64.zip'))
        [Setup] = glob.glob(os.path.join(Packages, 'jacobi-*-setup.exe'))
        Version = os.path.basename(Setup)[len('jacobi-'):-len('-setup.exe')]
        Top = f'jacobi-{Version}/'
        Examples_ = sorted(os.listdir(Examples))
        with zipfile.ZipFile(Zip) as Archive:
            Files = {Name[len(Top):]: Archive.read(Name) for Name in Archive.namelist()}
        self.assertEqual(sorted(Files), sorted(['jacobi.exe', 'jacobi-console.exe', 'LEIA-ME.txt',
                                                'LICENSE.txt'] +
                                               ['exemplos/' + Name for Name in Examples_]))
        self.assertIn('Método Jacobi'.encode(), Files['LEIA-ME.txt'])
        self.assertIn(b'\r\n', Files['LEIA-ME.txt'])

        Programs = os.path.join(Folder('LOCALAPPDATA'), 'Programs', 'Jacobi')
        Shortcut = os.path.join(Folder('APPDATA'), 'Microsoft', 'Windows', 'Start Menu', 'Programs',
                                'Método Jacobi.lnk')
        self.assertEqual(Wine(Setup, '/S')[0], 0)
        self.assertTrue(WaitUntil(lambda: os.path.exists(os.path.join(Programs, 'desinstalar.exe'))))
        # The same files as the zip's, byte for byte; the entry in the Start
        # menu and among the programs, the user's own (HKCU).
        for Name, Content in Files.items():
            with open(os.path.join(Programs, Name), 'rb') as Installed:
                self.assertEqual(Installed.read(), Content, Name)
        self.assertTrue(os.path.exists(Shortcut))
        Status, Entry = Wine('reg', 'query', UninstallKey)
        self.assertEqual(Status, 0)
        self.assertIn(b'desinstalar.exe', Entry)
        self.assertIn(Version.encode(), Entry)

        # The installed console: the worked example as natively.
        with open(os.path.join(Examples, 'worked.txt'), 'rb') as Answers:
            Input = Answers.read()
        Native = subprocess.run([Console, '--decimal-separator', ','], input=Input,
                                capture_output=True, check=False)
        Status, Out = Wine(os.path.join(Programs, 'jacobi-console.exe'), '--decimal-separator', ',',
                           Input=Input)
        self.assertEqual((Status, Out), (Native.returncode, Native.stdout))

        self.assertEqual(Wine(os.path.join(Programs, 'jacobi.exe'), '--version'),
                         (0, f'jacobi {Version}\n'.encode()))

        # The uninstaller runs from a copy of itself, and so ends before its
        # work does: what it removes is waited for.
        self.assertEqual(Wine(os.path.join(Programs, 'desinstalar.exe'), '/S')[0], 0)
        self.assertTrue(WaitUntil(lambda: not os.path.exists(Programs)), os.listdir(Programs)
                        if os.path.exists(Programs) else '')
        self.assertFalse(os.path.exists(Shortcut))
        self.assertNotEqual(Wine('reg', 'query', UninstallKey)[0], 0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
