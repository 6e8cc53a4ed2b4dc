#!/usr/bin/python3
"""The window as a screen reader meets it, through the AT-SPI bus.

Run by scripts/check-accessibility, which starts the program under Xvfb with
Qt's AT-SPI bridge on. Walks the accessible tree, answers the first dialogs
with synthesized keys, ends the run with an answer that is not a number and
copies parts of the error box's text with clicks and Ctrl+C; then runs a
system and opens "Convergência" from the keyboard, and its pages of the
criteria and of the methods, and a sweep's row step by step.
Usage: AccessibilityTest.py APPLICATION-NAME
"""
import subprocess
import sys
import time

import pyatspi

Failures = []

# The order 1 system 2·x = 1, then a sweep limit that is one long word.
LongAnswer = "1" + "x" * 150
ExpectedMessage = "''" + LongAnswer + "'' is not a valid integer value."
R43 = "-" * 43
ExpectedMemo = "A ordem da matriz é 1\n" + R43 + "\na[1,1]= 2\nb[1]= 1\n" + R43 + "\n\n"


def Check(What, Actual, Expected):
    if Actual != Expected:
        Failures.append(What)
        print(f"FAIL {What}: {Actual!r}, expected {Expected!r}")
    else:
        print(f"ok   {What}")


def WaitFor(What, Find, Timeout=20):
    End = time.monotonic() + Timeout
    while time.monotonic() < End:
        Found = Find()
        if Found is not None:
            return Found
        time.sleep(0.05)
    print(f"FAIL waiting for {What}")
    sys.exit(1)


def Showing(Accessible):
    """Whether it is on screen; a closed dialog's object may be gone."""
    try:
        return Accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def Children(Accessible):
    return [Child for Child in Accessible if Child is not None]


# Roles are compared by their AT-SPI constants: the names read differently
# from one AT-SPI release to the next ("push button", later "button").
def Descendant(Root, Role, Name=None):
    for Child in Children(Root):
        if Child.getRole() == Role and (Name is None or Child.name == Name) and Showing(Child):
            return Child
        Found = Descendant(Child, Role, Name)
        if Found is not None:
            return Found
    return None


def Window(Application, Role, Name=None):
    """The application's showing top-level window with this role; a dialog
    once it is active, so that it takes the keys typed."""
    def Ready(W):
        # A window closed meanwhile is gone from the bus: not this one.
        try:
            return (W.getRole() == Role and (Name is None or W.name == Name) and Showing(W)
                    and (Role == pyatspi.ROLE_FRAME
                         or W.getState().contains(pyatspi.STATE_ACTIVE)))
        except Exception:
            return False
    return WaitFor(f"the {Role} {Name or ''}", lambda: next(
        (W for W in Children(Application) if Ready(W)), None))


def Press(Accessible):
    Action = Accessible.queryAction()
    Names = [Action.getName(K) for K in range(Action.nActions)]
    Action.doAction(Names.index("Press"))


def TypeKeys(Text):
    for Char in Text:
        pyatspi.Registry.generateKeyboardEvent(ord(Char), None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(0xFF0D, None, pyatspi.KEY_SYM)  # Return


def Selection(Name, Expected):
    """The X selection Name ("primary": the text selected with the mouse, or
    "clipboard"), once it is Expected or after five seconds."""
    def Read():
        Result = subprocess.run(["xclip", "-selection", Name, "-o"], capture_output=True,
                                timeout=10)
        return Result.stdout.decode("utf-8") if Result.returncode == 0 else None
    End = time.monotonic() + 5
    Text = Read()
    while Text != Expected and time.monotonic() < End:
        time.sleep(0.05)
        Text = Read()
    return Text


def ClickAndCopy(What, X, Y, Clicks, Expected):
    """Clicks at X, Y Clicks times, then presses Ctrl+C: checks that both
    the selection and the copy are Expected."""
    for _ in range(Clicks):
        pyatspi.Registry.generateMouseEvent(X, Y, "b1c")
    Check(f"{What} selects", Selection("primary", Expected), Expected)
    PressKey(ord("c"), pyatspi.MODIFIER_CONTROL)
    Check(f"{What} and Ctrl+C copy", Selection("clipboard", Expected), Expected)


def PressKey(KeySym, Modifier=None):
    """Presses the key KeySym, with Modifier (a pyatspi.MODIFIER_…) held."""
    if Modifier is not None:
        pyatspi.Registry.generateKeyboardEvent(1 << Modifier, None, pyatspi.KEY_LOCKMODIFIERS)
    pyatspi.Registry.generateKeyboardEvent(KeySym, None, pyatspi.KEY_SYM)
    if Modifier is not None:
        pyatspi.Registry.generateKeyboardEvent(1 << Modifier, None, pyatspi.KEY_UNLOCKMODIFIERS)


def AnswerDialog(Application, Caption, EditName, Answer):
    """Checks the dialog's edit box, which has the focus, and types Answer."""
    Dialog = Window(Application, pyatspi.ROLE_DIALOG, Caption)
    Edit = Descendant(Dialog, pyatspi.ROLE_TEXT)
    Check(f"{Caption!r}: the edit box's name", Edit.name, EditName)
    Check(f"{Caption!r}: the edit box has the focus",
          Edit.getState().contains(pyatspi.STATE_FOCUSED), True)
    Labels = [Relation.getTarget(0).name for Relation in Edit.getRelationSet()
              if Relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    Check(f"{Caption!r}: the edit box's labels", Labels, [EditName] if EditName != Caption else [])
    TypeKeys(Answer)
    WaitFor(f"the dialog {Caption!r} to close", lambda: None if Showing(Dialog) else True)


def Main():
    Name = sys.argv[1]
    Application = WaitFor("the application", lambda: next(
        (A for A in Children(pyatspi.Registry.getDesktop(0)) if A.name == Name), None))

    # Step 1: the main window, its memo and its buttons.
    Frame = Window(Application, pyatspi.ROLE_FRAME)
    Check("the window's name", Frame.name, "Método Jacobi")
    Check("the window's children",
          [(Child.getRole(), Child.name) for Child in Children(Frame)],
          [(pyatspi.ROLE_TEXT, "Transcrição"), (pyatspi.ROLE_PUSH_BUTTON, "Limpar"),
           (pyatspi.ROLE_PUSH_BUTTON, "Executar")])
    Memo = Children(Frame)[0]
    Check("the memo has a description", Memo.description != "", True)
    Check("the memo is editable", Memo.getState().contains(pyatspi.STATE_EDITABLE), True)

    # Step 2: "Executar"; the dialogs' edit boxes are named by their prompts,
    # the sweep limit's (no prompt) by its caption.
    Press(Descendant(Frame, pyatspi.ROLE_PUSH_BUTTON, "Executar"))
    AnswerDialog(Application, "Ordem da Matriz = ", "Ordem", "1")
    AnswerDialog(Application, "Matriz", "a[1,1]", "2")
    AnswerDialog(Application, "Vetor b", "b[1]", "1")
    Dialog = Window(Application, pyatspi.ROLE_DIALOG, "Número de iterações")
    Edit = Descendant(Dialog, pyatspi.ROLE_TEXT)
    Check("the sweep limit's edit box's name", Edit.name, "Número de iterações")
    Edit.queryEditableText().insertText(0, LongAnswer, len(LongAnswer))
    Press(Descendant(Dialog, pyatspi.ROLE_PUSH_BUTTON, "OK"))

    # Step 3: the error box reads exactly the message, wrapped on screen.
    Alert = Window(Application, pyatspi.ROLE_ALERT)
    Check("the error box's name", Alert.name, Name)
    Check("the error box's children", [Child.getRole() for Child in Children(Alert)],
          [pyatspi.ROLE_IMAGE, pyatspi.ROLE_LABEL, pyatspi.ROLE_PANEL])
    Label = Descendant(Alert, pyatspi.ROLE_LABEL)
    Check("the error box's text", Label.name, ExpectedMessage)
    Box = Alert.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    Text = Label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    Ok = Descendant(Alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
    OkHeight = Ok.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height
    Check("the text is inside the box",
          Box.x <= Text.x and Text.x + Text.width <= Box.x + Box.width, True)
    Check("the text wraps to several lines", Text.height > OkHeight, True)

    # Step 4: a double click in the answer selects it, a triple click all of
    # the text; Ctrl+C copies the selection.
    X, Y = Text.x + Text.width // 2, Text.y + Text.height // 2
    ClickAndCopy("a double click in the answer", X, Y, 2, LongAnswer)
    time.sleep(1)
    ClickAndCopy("a triple click", X, Y, 3, ExpectedMessage)

    # Step 5: Return, typed with the focus in the text, chooses OK; the memo
    # reads the run's lines.
    Check("the text has the focus after the clicks",
          Label.getState().contains(pyatspi.STATE_FOCUSED), True)
    pyatspi.Registry.generateKeyboardEvent(0xFF0D, None, pyatspi.KEY_SYM)
    WaitFor("the error box to close", lambda: None if Showing(Alert) else True)
    Check("the memo's text", Memo.queryText().getText(0, -1), ExpectedMemo)
    Press(Descendant(Frame, pyatspi.ROLE_PUSH_BUTTON, "Limpar"))
    WaitFor("the memo to be emptied",
            lambda: True if Memo.queryText().characterCount == 0 else None)

    # Step 6: a run that reaches its sweeps (2·x = 1, five sweeps).
    Press(Descendant(Frame, pyatspi.ROLE_PUSH_BUTTON, "Executar"))
    AnswerDialog(Application, "Ordem da Matriz = ", "Ordem", "1")
    AnswerDialog(Application, "Matriz", "a[1,1]", "2")
    AnswerDialog(Application, "Vetor b", "b[1]", "1")
    AnswerDialog(Application, "Número de iterações", "Número de iterações", "5")
    AnswerDialog(Application, "Solução inicial", "x1", "0")
    AnswerDialog(Application, "Tolerância", "Tolerância", "0")

    # Step 7: Shift+F10 in the memo opens its menu, the access key of
    # "Convergência…" the history: a frame with a chart, the check's
    # sentences an item each; Escape closes it.
    Where = Memo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(Where.x + Where.width // 2, Where.y + Where.height // 2,
                                        "b1c")
    WaitFor("the memo's focus",
            lambda: True if Memo.getState().contains(pyatspi.STATE_FOCUSED) else None)
    # The menu is not on the bus (a screen reader hears its items as they
    # are chosen); the key after Shift+F10 reaches it, as keys come in order.
    PressKey(0xFFC7, pyatspi.MODIFIER_SHIFT)  # F10
    PressKey(ord("v"))
    History = Window(Application, pyatspi.ROLE_FRAME, "Convergência")
    Chart = Descendant(History, pyatspi.ROLE_CHART)
    Check("the history's chart is a chart", Chart is not None, True)
    CheckList = WaitFor("the check", lambda: Descendant(History, pyatspi.ROLE_LIST,
                                                        "Verificação do sistema"))

    def Sentences():
        Items = [Item.name for Item in Children(CheckList)
                 if Item.getRole() == pyatspi.ROLE_LIST_ITEM]
        return Items if Items and not Items[0].startswith("Calculando") else None
    Heard = WaitFor("the check's sentences", Sentences)
    Check("the check's first sentence",
          Heard[0].startswith("A matriz é estritamente diagonal dominante"), True)
    Check("the check has a sentence an item", len(Heard) >= 2, True)

    # Step 8: the check laid out: its page's access key, the criteria a
    # table whose cells read as the check writes them, the check's other
    # lines an item each beside it.
    PressKey(ord("c"), pyatspi.MODIFIER_ALT)  # Alt+C
    Criteria = WaitFor("the criteria's table", lambda: Descendant(
        History, pyatspi.ROLE_TABLE, "Critérios de convergência"))
    Cells = [Cell.name for Cell in Children(Criteria)
             if Cell.getRole() == pyatspi.ROLE_TABLE_CELL]
    Check("the criteria's cells", Cells, ["1", "0", "0", "0", "Vale?", "Vale", "Vale", "Vale"])
    Beside = WaitFor("the check's other lines", lambda: Descendant(
        History, pyatspi.ROLE_LIST, "Raios espectrais, ordem das linhas e fim da execução"))
    Lines = [Item.name for Item in Children(Beside) if Item.getRole() == pyatspi.ROLE_LIST_ITEM]
    Check("the ending beside the criteria",
          any(Line.startswith("O limite de 5 iterações foi atingido") for Line in Lines), True)

    # Step 9: the methods' page: a table a method a row; a factor outside
    # (0, 2) typed in the ω field is told in its description.
    PressKey(ord("m"), pyatspi.MODIFIER_ALT)  # Alt+M
    Methods = WaitFor("the methods' table", lambda: Descendant(
        History, pyatspi.ROLE_TABLE, "Métodos comparados"))

    def MethodNames():
        Names = [Cell.name for Cell in Children(Methods)
                 if Cell.getRole() == pyatspi.ROLE_TABLE_CELL]
        return Names if len(Names) >= 12 else None
    Names = WaitFor("the methods compared", MethodNames)
    Check("the methods' rows", [Names[0], Names[4], Names[8].startswith("SOR")],
          ["Gauss–Seidel (a ordem destas iterações)", "Jacobi", True])
    PressKey(ord("f"), pyatspi.MODIFIER_ALT)  # Alt+F: the ω field
    Field = WaitFor("the ω field's focus", lambda: next(
        (Edit for Edit in [Descendant(History, pyatspi.ROLE_TEXT)]
         if Edit is not None and Edit.getState().contains(pyatspi.STATE_FOCUSED)), None))
    Field.queryEditableText().setTextContents("3")
    Check("the ω field says why", WaitFor("the ω field's description", lambda: (
        Field.description if Field.description else None)),
        "ω deve estar entre 0 e 2, sem os extremos (0 < ω < 2).")

    # Step 10: back on the sweeps' page, "Primeira iteração" puts the focus
    # in the table; Down and Right reach sweep 1's x1, Return opens it step
    # by step: a text that reads the row's lines, its numbers a list, the
    # chosen one's exact value a text; digits out of range typed in the
    # decimal replay's field are told in its description.
    PressKey(ord("i"), pyatspi.MODIFIER_ALT)  # Alt+I
    PressKey(ord("p"), pyatspi.MODIFIER_ALT)  # Alt+P
    Table = WaitFor("the history's table's focus", lambda: next(
        (T for T in [Descendant(History, pyatspi.ROLE_TABLE, "Tabela das iterações")]
         if T is not None and T.getState().contains(pyatspi.STATE_FOCUSED)), None))
    PressKey(0xFF54)  # Down
    PressKey(0xFF53)  # Right
    PressKey(0xFF0D)  # Return
    Work = Window(Application, pyatspi.ROLE_FRAME, "Passo a passo")
    Steps = WaitFor("the step view's text", lambda: Descendant(
        Work, pyatspi.ROLE_TEXT, "Passo a passo"))
    StepText = Steps.queryText().getText(0, -1)
    Check("the step view reads sweep 1, row 1",
          StepText.startswith("Iteração 1, linha 1: Gauss–Seidel"), True)
    Check("the step view has the focus", Steps.getState().contains(pyatspi.STATE_FOCUSED), True)
    Numbers = Descendant(Work, pyatspi.ROLE_LIST, "Números do passo")
    Items = [Item.name for Item in Children(Numbers) if Item.getRole() == pyatspi.ROLE_LIST_ITEM]
    Check("the step's numbers", "x1^(1)" in Items and "b[1]" in Items, True)
    Exact = Descendant(Work, pyatspi.ROLE_TEXT, "Valor exato")
    Check("the exact value of x1^(1)",
          Exact.queryText().getText(0, -1).startswith("x1^(1)\nValor exato do double: 0"), True)
    PressKey(ord("a"), pyatspi.MODIFIER_ALT)  # Alt+A: the digits field
    Digits = WaitFor("the digits field's focus", lambda: next(
        (Edit for Edit in [Descendant(Work, pyatspi.ROLE_TEXT, "Algarismos (1 a 15):")]
         if Edit is not None and Edit.getState().contains(pyatspi.STATE_FOCUSED)), None))
    Digits.queryEditableText().setTextContents("16")
    Check("the digits field says why", WaitFor("the digits field's description", lambda: (
        Digits.description if Digits.description else None)),
        "“16” não é um número inteiro de 1 a 15.")
    PressKey(0xFF1B)  # Escape
    WaitFor("the step view to close", lambda: None if Showing(Work) else True)

    History = Window(Application, pyatspi.ROLE_FRAME, "Convergência")
    PressKey(0xFF1B)  # Escape
    WaitFor("the history to close", lambda: None if Showing(History) else True)

    print(f"{len(Failures)} failed" if Failures else "all passed")
    return 1 if Failures else 0


sys.exit(Main())
