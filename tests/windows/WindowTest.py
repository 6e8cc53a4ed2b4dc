#!/usr/bin/env python3
"""The Windows window under wine, in Xvfb with a window manager (openbox),
driven by keys with xdotool: the worked example, a Cancel, an error box, a
second run, a long run stopped with "Parar", a change of the regional
settings, the show commands. The transcript is read back from the memo and
compared with the native console's; the input dialog's layout is read back
and compared with the formulas of its units. probe.exe reads the window's
state through Win32 (tests/windows/Probe.cpp).

Environment: JACOBI_WINDOWS_APP (jacobi.exe), JACOBI_PROBE (probe.exe),
JACOBI_NATIVE_CONSOLE (the console of the plain build), and the wine
prefix's WINEPREFIX (scripts/test-windows sets them all).
"""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

App = os.path.abspath(os.environ.get('JACOBI_WINDOWS_APP', ''))
Probe = os.path.abspath(os.environ.get('JACOBI_PROBE', ''))
Console = os.environ.get('JACOBI_NATIVE_CONSOLE', '')

WorkedAnswers = ['2', '4', '1', '1', '2', '3', '2', '25', '0', '0', '0,0001']
# Captions and prompts of the worked example's dialogs, in order.
WorkedDialogs = [('Ordem da Matriz = ', 'Ordem'), ('Matriz', 'a[1,1]'), ('Matriz', 'a[1,2]'),
                 ('Vetor b', 'b[1]'), ('Matriz', 'a[2,1]'), ('Matriz', 'a[2,2]'),
                 ('Vetor b', 'b[2]'), ('Número de iterações', ''), ('Solução inicial', 'x1'),
                 ('Solução inicial', 'x2'), ('Tolerância', '')]
# Sweeps that never meet a tolerance of 0 and go on for minutes.
LongAnswers = ['2', '2', '1', '1', '1', '2', '1', '2000000000', '0', '0', '0']


def Parse(Text):
    Values = {}
    for Line in Text.splitlines():
        Key, _, Value = Line.partition('=')
        Values.setdefault(Key, Value)
    return Values


def Bounds(Text):
    return [int(Part) for Part in Text.split(',')]


def MulDiv(A, B, C):
    """The rounded integer quotient A·B/C, as Windows' MulDiv gives it."""
    Quotient, Rest = divmod(A * B, C)
    return Quotient + (1 if 2 * Rest >= C else 0)


def NativeRun(Answers, Separator=','):
    """The native console's transcript (with the memo's CR LF) and its
    error line, for the same answers; the answers end as Cancel does."""
    Result = subprocess.run([Console, '--decimal-separator', Separator],
                            input=''.join(A + '\n' for A in Answers).encode(),
                            capture_output=True, env={**os.environ, 'LC_ALL': 'C'}, check=False)
    Memo = Result.stdout.decode().replace('\n', '\r\n')
    return Memo, Result.stderr.decode().rstrip('\n')


def ExpectDialogLayout(Test, Dialog, Dpi):
    """The input dialog laid out by the formulas of its units X and Y, its
    lengths in pixels scaled from 96 dpi; centred, a fixed border, the edit
    box focused, empty and limited to 255 characters, OK the default; the
    window takes no input meanwhile."""
    X, Y = int(Dialog['X']), int(Dialog['Y'])
    Label, Edit = Bounds(Dialog['label.bounds']), Bounds(Dialog['edit.bounds'])
    Ok, Cancel = Bounds(Dialog['ok.bounds']), Bounds(Dialog['cancel.bounds'])
    Width, Height = Bounds(Dialog['client'])
    Test.assertEqual(Width, MulDiv(180, X, 4))
    Test.assertEqual(Label[:2], [MulDiv(8, X, 4), MulDiv(8, Y, 8)])
    Test.assertLessEqual(Label[2], MulDiv(164, X, 4))
    Test.assertEqual(Edit[:3], [Label[0], Label[1] + Label[3] + MulDiv(5, Dpi, 96),
                                MulDiv(164, X, 4)])
    for Button, Left in [(Ok, 38), (Cancel, 92)]:
        Test.assertEqual(Button, [MulDiv(Left, X, 4), Edit[1] + Edit[3] + MulDiv(15, Dpi, 96),
                                  MulDiv(50, X, 4), MulDiv(14, Y, 8)])
    Test.assertEqual(Height, Ok[1] + Ok[3] + MulDiv(13, Dpi, 96))
    Frame, Screen = Bounds(Dialog['frame']), Bounds(Dialog['screen'])
    Test.assertLessEqual(abs(2 * Frame[0] + Frame[2] - Screen[0]), 1)
    Test.assertLessEqual(abs(2 * Frame[1] + Frame[3] - Screen[1]), 1)
    Test.assertEqual((Dialog['sizeable'], Dialog['edit.focused'], Dialog['edit.text']),
                     ('0', '1', ''))
    Test.assertEqual((Dialog['edit.limit'], Dialog['ok.default'], Dialog['owner.enabled']),
                     ('255', '1', '0'))
    Test.assertEqual((Dialog['ok.text'], Dialog['cancel.text']), ('OK', 'Cancel'))


class TSession:
    """Xvfb, openbox and one start of the window, ended with the session."""

    def __init__(self, StartCommand=None, Separator=',', Dpi=96):
        self.Separator = Separator
        self.Dpi = Dpi
        Read, Write = os.pipe()
        self.Xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(Write), '-screen', '0', '1920x1440x24',
                                      '-nolisten', 'tcp'], pass_fds=[Write],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(Write)
        with os.fdopen(Read) as Display:
            Number = Display.readline().strip()
        if not Number:
            raise RuntimeError('Xvfb gave no display')
        self.Env = {**os.environ, 'DISPLAY': ':' + Number, 'LANG': 'pt_BR.UTF-8',
                    'LC_ALL': 'pt_BR.UTF-8'}
        self.Manager = subprocess.Popen(['openbox'], env=self.Env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.Program = None
        try:
            self.Start(StartCommand)
        except BaseException:
            self.End()
            raise

    def Start(self, StartCommand):
        # The prefix's programs start again on this display: wine's desktop
        # process takes the display of the program that starts it.
        subprocess.run(['wineserver', '-k'], env=self.Env, stderr=subprocess.DEVNULL, check=False)
        subprocess.run(['wineserver', '-w'], env=self.Env, check=False)
        # The screen's scale (wine's one for every monitor), and the user's
        # decimal symbol, as the settings give them.
        self.Wine('reg', 'add', r'HKCU\Control Panel\Desktop', '/v', 'LogPixels', '/t',
                  'REG_DWORD', '/d', str(self.Dpi), '/f')
        self.Wine('reg', 'add', r'HKCU\Control Panel\International', '/v', 'sDecimal', '/d',
                  self.Separator, '/f')
        self.Program = subprocess.Popen(StartCommand or ['wine', App], env=self.Env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.Window = Parse(self.Probe('window'))
        self.LastDialog = '0'

    def Wine(self, *Arguments):
        # Into a file, not a pipe: the wine server and the services it
        # starts keep a pipe open long after the program has ended. probe.exe
        # writes UTF-8, wine's own programs their code page.
        with tempfile.TemporaryFile() as Output:
            subprocess.run(['wine', *Arguments], env=self.Env, stdout=Output,
                           stderr=subprocess.DEVNULL, check=False)
            Output.seek(0)
            return Output.read().decode(errors='replace')

    def Probe(self, *Arguments):
        return self.Wine(Probe, *Arguments)

    def Keys(self, *Keys):
        subprocess.run(['xdotool', 'key', '--delay', '30', *Keys], env=self.Env, check=True)

    def Type(self, Text):
        if Text:
            subprocess.run(['xdotool', 'type', '--delay', '30', Text], env=self.Env, check=True)

    def Dialog(self):
        """The next input dialog, once it shows."""
        Values = Parse(self.Probe('dialog', self.LastDialog))
        if Values.get('dialog', 'none') != 'none':
            self.LastDialog = Values['dialog']
        return Values

    def Activate(self):
        """Gives the main window the X input focus (a program of the
        prefix that ran meanwhile may have taken it)."""
        subprocess.run(['xdotool', 'search', '--name', '^M.+todo Jacobi$', 'windowactivate',
                        '--sync'], env=self.Env, capture_output=True, check=False)

    def Focus(self, Name):
        """Tab until Name has the focus."""
        self.Activate()
        for _ in range(4):
            if Parse(self.Probe('focus')).get('focus') == Name:
                return
            self.Keys('Tab')
        raise AssertionError(f'Tab does not reach {Name}')

    def Press(self, Name):
        """Clicks a button with keys: the focus to it, then Space."""
        self.Focus(Name)
        self.Keys('space')

    def Execute(self):
        self.Press('Button2')

    def Answer(self, Answers, Expected=None):
        """Types each answer into its dialog and confirms it with Return."""
        Seen = []
        for Answer in Answers:
            Dialog = self.Dialog()
            if Dialog.get('dialog', 'none') == 'none':
                raise AssertionError(f'no dialog for the answer {Answer!r}')
            Seen.append((Dialog['caption'], Dialog['label.text']))
            self.Type(Answer)
            self.Keys('Return')
        return Seen

    def Memo(self):
        self.Probe('gone', 'dialog')
        return self.Probe('memo')

    def ErrorBox(self):
        return Parse(self.Probe('errorbox'))

    def CloseErrorBox(self):
        self.Keys('Return')
        self.Probe('gone', 'errorbox')

    def End(self):
        if self.Program is not None and self.Program.poll() is None:
            self.Probe('close')
            try:
                self.Program.wait(30)
            except subprocess.TimeoutExpired:
                self.Program.kill()
                self.Program.wait()
        # Every program of the prefix ends with the session, the services
        # that hold on to its display too.
        subprocess.run(['wineserver', '-k'], env=self.Env, check=False)
        subprocess.run(['wineserver', '-w'], env=self.Env, check=False)
        for Process in (self.Manager, self.Xvfb):
            Process.terminate()
            Process.wait()


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.Session = TSession()

    @classmethod
    def tearDownClass(cls):
        cls.Session.End()

    def setUp(self):
        # Each test starts from an empty memo, with the focus where the
        # window gives it at start (Memo1), and the user's separator ",".
        S = self.Session
        S.Press('Button1')
        self.assertEqual(S.Memo(), '')

    def test_1_window_as_specified(self):
        W = self.Session.Window
        self.assertEqual(W['caption'], 'Método Jacobi')
        self.assertEqual(W['client'], '814,616')
        self.assertEqual((W['sizeable'], W['boxes'], W['taskbar']), ('1', '1', '1'))
        for Name, Class, Text, Box in [('Memo1', 'Edit', '', '0,0,686,608'),
                                       ('Button1', 'Button', 'Limpar', '690,8,116,89'),
                                       ('Button2', 'Button', 'Executar', '690,112,116,89')]:
            self.assertEqual(W[Name + '.class'].lower(), Class.lower())
            self.assertEqual(W[Name + '.bounds'], Box, Name)
            self.assertEqual(W[Name + '.tabstop'], '1', Name)
            if Text:
                self.assertEqual(W[Name + '.text'], Text)
        self.assertEqual((W['Memo1.scrollbars'], W['Memo1.wordwrap']), ('0', '1'))
        self.assertGreaterEqual(int(W['Memo1.limit']), 2 ** 31 - 2)

    def test_2_worked_example_and_its_dialogs(self):
        S = self.Session
        S.Execute()
        # The first dialog, its layout from the units X and Y of its font.
        ExpectDialogLayout(self, S.Dialog(), 96)
        S.LastDialog = '0'
        Seen = S.Answer(WorkedAnswers)
        self.assertEqual(Seen, WorkedDialogs)
        Memo = S.Memo()
        self.assertEqual(Memo, NativeRun(WorkedAnswers)[0])
        self.assertIn('x1=0,100019290123457\r\n', Memo)
        # Set in Times New Roman at 16 pixels: "A ordem da matriz é " as
        # wide, a line as high.
        Font = Parse(S.Probe('memofont', '20'))
        self.assertEqual((Font['advance'], Font['lineheight']),
                         (Font['expected.advance'], Font['expected.lineheight']))

    def test_3_cancel_ends_the_run_with_the_error_box(self):
        S = self.Session
        S.Execute()
        S.Answer(['3', '1'])
        S.Dialog()
        S.Keys('Escape')
        Box = S.ErrorBox()
        Memo, Error = NativeRun(['3', '1'])
        self.assertEqual(Box['text'], Error)
        self.assertEqual((Box['caption'], Box['button'], Box['buttons'], Box['icons']),
                         ('jacobi', 'OK', '1', '1'))
        S.CloseErrorBox()
        self.assertEqual(S.Memo(), Memo)
        # The window stays usable: a run that fails in its own way, the
        # lines already appended staying, then a second run below it.
        S.Execute()
        S.Answer(['1', '0', '1', '3', '0', '0,1'])
        Box = S.ErrorBox()
        Second, Error = NativeRun(['1', '0', '1', '3', '0', '0,1'])
        self.assertEqual(Box['text'], Error)
        S.CloseErrorBox()
        S.Execute()
        S.Answer(WorkedAnswers)
        self.assertEqual(S.Memo(), Memo + Second + NativeRun(WorkedAnswers)[0])
        # The close box declines as Escape does.
        S.Execute()
        S.Dialog()
        S.Keys('alt+F4')
        self.assertEqual(S.ErrorBox()['text'], NativeRun([])[1])
        S.CloseErrorBox()

    def test_4_long_run_stopped_with_parar(self):
        S = self.Session
        S.Execute()
        S.Answer(LongAnswers)
        Progress = Parse(S.Probe('progress'))
        self.assertEqual(Progress['caption'], 'Iterações')
        self.assertRegex(Progress['text'], r'^Iteração \d+ de 2000000000$')
        self.assertEqual(Progress['owner.enabled'], '0')
        # A click on "Limpar" meanwhile must not act, then or afterwards.
        Left, Top = 690 + 58, 8 + 44
        Geometry = subprocess.run(['xdotool', 'search', '--name', '^M.+todo Jacobi$',
                                   'getwindowgeometry', '--shell'], env=S.Env, capture_output=True,
                                  check=True).stdout.decode()
        Place = Parse(Geometry)
        subprocess.run(['xdotool', 'mousemove', str(int(Place['X']) + Left),
                        str(int(Place['Y']) + Top), 'click', '1'], env=S.Env, check=True)
        S.Keys('Return')
        Box = S.ErrorBox()
        self.assertRegex(Box['text'], r'^The iteration was stopped after \d+ sweeps\.$')
        S.CloseErrorBox()
        Memo = S.Memo()
        self.assertTrue(Memo.endswith('Tolerância = 0\r\n'), Memo[-80:])
        self.assertEqual(Memo, NativeRun(LongAnswers[:-1])[0] + 'Tolerância = 0\r\n')

    def test_5_answer_files_opened_and_saved_from_the_memos_menu(self):
        S = self.Session
        Examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'web',
                                'examples')
        Worked = os.path.realpath(os.path.join(Examples, 'worked.txt'))
        with open(Worked, encoding='utf-8') as File:
            Answers = File.read().splitlines()
        # "Abrir respostas…": the run takes its answers from the file, no
        # dialog shows.
        S.Focus('Memo1')
        S.Keys('shift+F10', 'a')
        S.Type('Z:' + Worked.replace('/', '\\'))
        S.Keys('Return')
        S.Probe('gone', 'filedialog')
        self.assertEqual(S.Memo(), NativeRun(Answers)[0])
        # "Salvar respostas…": the same answers back into a file.
        with tempfile.TemporaryDirectory() as Folder:
            Saved = os.path.join(Folder, 'respostas.txt')
            S.Focus('Memo1')
            S.Keys('shift+F10', 's')
            S.Keys('ctrl+a')
            S.Type('Z:' + Saved.replace('/', '\\'))
            S.Keys('Return')
            S.Probe('gone', 'filedialog')
            with open(Saved, encoding='utf-8') as File:
                self.assertEqual(File.read(), ''.join(A + '\n' for A in Answers))

    def test_6_typed_text_stays_and_the_run_appends_below_it(self):
        S = self.Session
        S.Focus('Memo1')
        S.Type('abc')
        S.Execute()
        S.Answer(WorkedAnswers)
        # The typed line had no break: the run's lines begin with one until
        # its first empty line, which only ends the line before it.
        Memo = 'abc'
        for Line in NativeRun(WorkedAnswers)[0].split('\r\n')[:-1]:
            Memo = Memo + Line + '\r\n' if Memo.endswith('\r\n') else Memo + '\r\n' + Line
        self.assertEqual(S.Memo(), Memo)
        self.assertIn('25\r\n\r\nSolução inicial', Memo)
        self.assertNotIn('\r\n\r\nNúmero', Memo)
        S.Press('Button1')
        self.assertEqual(S.Memo(), '')


class TitleTest(unittest.TestCase):
    def test_the_error_boxs_title_comes_from_the_executables_name(self):
        with tempfile.TemporaryDirectory() as Folder:
            Copy = os.path.join(Folder, 'JACOBI.Teste.EXE')
            shutil.copyfile(App, Copy)
            Session = TSession(['wine', Copy])
            try:
                Session.Execute()
                Session.Dialog()
                Session.Keys('Escape')
                self.assertEqual(Session.ErrorBox()['caption'], 'Jacobi')
                Session.CloseErrorBox()
            finally:
                Session.End()


class ScaleTest(unittest.TestCase):
    def test_the_layout_at_150_percent(self):
        # At 144 dpi every length of the window is half as long again, and
        # the dialog's units come from its font at that scale.
        Session = TSession(Dpi=144)
        try:
            W = Session.Window
            self.assertEqual(W['client'], '1221,924')
            for Name, Box in [('Memo1', '0,0,1029,912'), ('Button1', '1035,12,174,134'),
                              ('Button2', '1035,168,174,134')]:
                self.assertEqual(W[Name + '.bounds'], Box, Name)
            Session.Execute()
            Dialog = Session.Dialog()
            self.assertGreater(int(Dialog['Y']), 16)
            ExpectDialogLayout(self, Dialog, 144)
            Session.Keys('Escape')
            Session.ErrorBox()
            Session.CloseErrorBox()
        finally:
            Session.End()


class SeparatorTest(unittest.TestCase):
    def test_the_users_decimal_symbol(self):
        Session = TSession(Separator='.')
        try:
            Answers = WorkedAnswers[:-1] + ['0.0001']
            Session.Execute()
            Session.Answer(Answers)
            self.assertEqual(Session.Memo(), NativeRun(Answers, '.')[0])
        finally:
            Session.End()


class ShowCommandTest(unittest.TestCase):
    def test_started_maximised_minimised_and_normal(self):
        # SW_SHOWMAXIMIZED, SW_SHOWMINNOACTIVE and SW_SHOWNORMAL.
        for Show, Maximised, Minimised in [(3, '1', '0'), (7, '0', '1'), (1, '0', '0')]:
            Session = TSession(['wine', Probe, 'start', str(Show), App])
            try:
                self.assertEqual((Session.Window['maximized'], Session.Window['minimized']),
                                 (Maximised, Minimised), Show)
                if Show == 1:
                    self.assertEqual(Parse(Session.Probe('focus'))['focus'], 'Memo1')
            finally:
                Session.End()


if __name__ == '__main__':
    unittest.main(verbosity=2)
