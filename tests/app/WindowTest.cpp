// The window itself, driven as a user would: its layout, its names for a
// screen reader, the runs' lines in the memo, typing and undo beside them.
#include <QtTest>

#include <QAccessible>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "Platform.h"
#include "WindowFixture.h"

// Drives a real, shown window with simulated mouse clicks and keys, then compares the memo's text
// and the widgets' state with fixed expectations. The fixture's init and cleanup run around each
// slot and each data row, so every case starts with a new form and an empty memo. For a run, a
// TUser must exist before Button2 is pressed: its zero-interval timer fires inside the dialogs'
// own event loops and answers them there. The press returns once the run has ended, so the checks
// can follow it directly.
class WindowTest : public TWindowFixture {
  Q_OBJECT

private slots:
  // The geometry is fixed in pixels and fits together: the memo ends at 686, the buttons start 4
  // pixels later at 690 and end at 690 + 116 = 806, 8 short of the window's 814.
  void windowLooksAsDescribed()
  {
    QCOMPARE(Form->windowTitle(), QStringLiteral("Método Jacobi"));
    QCOMPARE(Form->size(), QSize(814, 616));
    QCOMPARE(Form->Memo1->geometry(), QRect(0, 0, 686, 608));
    QCOMPARE(Form->Button1->geometry(), QRect(690, 8, 116, 89));
    QCOMPARE(Form->Button2->geometry(), QRect(690, 112, 116, 89));
    QCOMPARE(Form->Button1->text(), QStringLiteral("Limpar"));
    QCOMPARE(Form->Button2->text(), QStringLiteral("Executar"));
    // QFont::pixelSize() gives -1 for a font sized in points, so this also requires the size to
    // have been set in pixels.
    QCOMPARE(Form->Memo1->font().pixelSize(), 16);
    QCOMPARE(Form->Button1->font().pixelSize(), 11);
    QCOMPARE(Form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(Form->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!Form->Memo1->isReadOnly());
    QVERIFY(Memo().isEmpty());
    QVERIFY(Form->Memo1->hasFocus());
    // Tab leaves the memo for "Limpar", then "Executar".
    QTest::keyClick(Form->Memo1, Qt::Key_Tab);
    QVERIFY(Form->Button1->hasFocus());
    QTest::keyClick(Form->Button1, Qt::Key_Tab);
    QVERIFY(Form->Button2->hasFocus());
    // A plain text edit inserts a tab character by default, so an empty memo shows that the Tab
    // key only moved the focus.
    QVERIFY(Memo().isEmpty());
  }

  void screenReaderNamesTheWindow()
  {
    QCOMPARE(AccessibleRole(Form), QAccessible::Window);
    QCOMPARE(AccessibleName(Form), QStringLiteral("Método Jacobi"));
    QCOMPARE(AccessibleRole(Form->Memo1), QAccessible::EditableText);
    QCOMPARE(AccessibleName(Form->Memo1), QStringLiteral("Transcrição"));
    // The description only has to exist; its wording can change without touching this test.
    QVERIFY(!QAccessible::queryAccessibleInterface(Form->Memo1)
                 ->text(QAccessible::Description)
                 .isEmpty());
    QCOMPARE(AccessibleRole(Form->Button1), QAccessible::Button);
    QCOMPARE(AccessibleName(Form->Button1), QStringLiteral("Limpar"));
    QCOMPARE(AccessibleRole(Form->Button2), QAccessible::Button);
    QCOMPARE(AccessibleName(Form->Button2), QStringLiteral("Executar"));
  }

  void workedExampleFillsTheMemo()
  {
    TUser User(WorkedAnswers);
    Execute(User);
    QCOMPARE(Memo(), WorkedTranscript);
    QCOMPARE(User.Boxes, 0);
    // Eleven dialogs for order 2: the order, then for each row its two coefficients followed by
    // its b, then the iteration limit, two starting values and the tolerance.
    QCOMPARE(User.Captions, QStringList({"Ordem da Matriz = ", "Matriz", "Matriz", "Vetor b",
                                         "Matriz", "Matriz", "Vetor b", "Número de iterações",
                                         "Solução inicial", "Solução inicial", "Tolerância"}));
    QCOMPARE(User.Prompts, QStringList({"Ordem", "a[1,1]", "a[1,2]", "b[1]", "a[2,1]", "a[2,2]",
                                        "b[2]", "", "x1", "x2", ""}));
    QCOMPARE(User.Defaults, QStringList(11, QString()));
    // A screen reader names each edit box by its prompt, by the caption
    // where the prompt is empty; the prompt's label labels the edit box.
    const QStringList Names = {"Ordem",  "a[1,1]", "a[1,2]",    "b[1]",
                               "a[2,1]", "a[2,2]", "b[2]",      "Número de iterações",
                               "x1",     "x2",     "Tolerância"};
    QCOMPARE(User.EditNames, Names);
    // Prompts holds two empty strings. TUser records an empty string both for a missing label and
    // for a label without text, so either satisfies those two entries.
    QCOMPARE(User.EditLabels, User.Prompts);
    // The caret ends after the last line and the newest line is in view.
    QVERIFY(Form->Memo1->textCursor().atEnd());
  }

  void limparEmptiesTheMemo()
  {
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QVERIFY(Memo().isEmpty());
    {
      TUser User(WorkedAnswers);
      Execute(User);
    }
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QVERIFY(Memo().isEmpty());
  }

  void twoRunsInARowAppend()
  {
    {
      // The block ends First before Second exists. Two users alive together would compete for each
      // dialog, and one that is out of answers declines with Escape.
      TUser First(WorkedAnswers);
      Execute(First);
    }
    TUser Second(WorkedAnswers);
    Execute(Second);
    QCOMPARE(Memo(), WorkedTranscript + WorkedTranscript);
  }

  void typedTextStaysAboveTheRun_data()
  {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Expected");
    // Without a final line break the first line ends the typed one, and the
    // empty line after it only ends that line.
    QTest::newRow("no line break")
        << "abc"
        << "abc\nA ordem da matriz é 0\nNúmero de iteraçoes = 5\n\nSolução inicial\n"
           "Tolerância = 1\n" +
               R23 + "\nSolução\n" + R23 + "\n";
    // The typed break has already closed the line, so the run's first line gets its own break and
    // the empty line after it shows as a blank one.
    QTest::newRow("line break")
        << "abc\n"
        << "abc\nA ordem da matriz é 0\n\nNúmero de iteraçoes = 5\n\nSolução inicial\n"
           "Tolerância = 1\n" +
               R23 + "\nSolução\n" + R23 + "\n";
  }

  void typedTextStaysAboveTheRun()
  {
    QFETCH(QString, Typed);
    QFETCH(QString, Expected);
    Form->Memo1->setFocus();
    // A line break has to be sent as the Return key, so the text is typed one character at a time.
    for (const QChar C : Typed) {
      if (C == u'\n')
        QTest::keyClick(Form->Memo1, Qt::Key_Return);
      else
        QTest::keyClicks(Form->Memo1, QString(C));
    }
    // A caret left at the start moves to the end with the first line.
    Form->Memo1->moveCursor(QTextCursor::Start);
    // With order 0 there are no coefficients, b values or starting values to ask for, so three
    // answers are enough: order, iteration limit and tolerance.
    TUser User({"0", "5", "1"});
    Execute(User);
    QCOMPARE(Memo(), Expected);
    QVERIFY(Form->Memo1->textCursor().atEnd());
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QVERIFY(Memo().isEmpty());
  }

  // The expected title is the file name up to its first dot, with its first letter kept as it is
  // and the rest in lower case: "JACOBI" gives "Jacobi", while "jacobi" keeps its small j.
  void applicationTitleFromTheExecutable_data()
  {
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Title");
    QTest::newRow("plain") << "/usr/bin/jacobi"
                           << "jacobi";
    QTest::newRow("capitals") << "/opt/JACOBI"
                              << "Jacobi";
    QTest::newRow("first dot cuts") << "/x/Metodo.Jacobi.bin"
                                    << "Metodo";
    // The folder has to be removed before the cut at the dot; the other order would leave only
    // "/a".
    QTest::newRow("dot in folder") << "/a.b/Prog"
                                   << "Prog";
    QTest::newRow("no folder") << "Window_Test"
                               << "Window_test";
  }

  void applicationTitleFromTheExecutable()
  {
    QFETCH(QString, Path);
    QFETCH(QString, Title);
    QCOMPARE(ApplicationTitle(Path), Title);
  }

  void newestLineStaysInView()
  {
    // At 16 pixels a line, fewer than 40 lines fit in the memo's 608 pixels, so 200 are sure to
    // overflow it.
    for (int K = 1; K <= 200; ++K)
      AddLine(Form->Memo1, QString::number(K));
    QCoreApplication::processEvents();
    QVERIFY(Form->Memo1->textCursor().atEnd());
    // The scroll bar is never displayed, but its value still holds the scroll position.
    QVERIFY(Form->Memo1->verticalScrollBar()->value() > 0);
    const QRect Caret = Form->Memo1->cursorRect();
    QVERIFY(Caret.top() >= 0 && Caret.bottom() < Form->Memo1->viewport()->height());
  }

  // The rows state one rule: in a memo that is empty or ends in a break, the text is added with a
  // break after it; otherwise a break comes first and none follows.
  void addLineKeepsTheLineRule_data()
  {
    QTest::addColumn<QString>("Before");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("After");
    QTest::newRow("empty memo") << ""
                                << "a"
                                << "a\n";
    QTest::newRow("empty text") << ""
                                << ""
                                << "\n";
    QTest::newRow("after a break") << "a\n"
                                   << "b"
                                   << "a\nb\n";
    QTest::newRow("empty after a break") << "a\n"
                                         << ""
                                         << "a\n\n";
    QTest::newRow("no final break") << "a"
                                    << "b"
                                    << "a\nb";
    QTest::newRow("empty ends the line") << "a"
                                         << ""
                                         << "a\n";
  }

  void addLineKeepsTheLineRule()
  {
    QFETCH(QString, Before);
    QFETCH(QString, Text);
    QFETCH(QString, After);
    // setPlainText leaves the caret at the start, so the rows with earlier text also require the
    // new text to go to the end and not to the caret.
    Form->Memo1->setPlainText(Before);
    AddLine(Form->Memo1, Text);
    QCOMPARE(Memo(), After);
  }

  void selectionCollapsesAfterARun()
  {
    // Ctrl+A in the memo, then "Executar" from the keyboard.
    QTest::keyClicks(Form->Memo1, "abc");
    QTest::keyClick(Form->Memo1, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(Form->Memo1->textCursor().hasSelection());
    Form->Button2->setFocus();
    {
      TUser User({"0", "5", "1"});
      QTest::keyClick(Form->Button2, Qt::Key_Space);
      QCOMPARE(User.Boxes, 0);
    }
    QVERIFY(!Form->Memo1->textCursor().hasSelection());
    const QString AfterRun = Memo();
    QVERIFY(AfterRun.startsWith("abc\nA ordem da matriz é 0\n"));
    // Typing replaces a selection, so a "z" added after intact text confirms that nothing was
    // still selected.
    QTest::keyClicks(Form->Memo1, "z");
    QCOMPARE(Memo(), AfterRun + "z");
  }

  void undoKeepsTheRunsLines()
  {
    QTest::keyClicks(Form->Memo1, "abc");
    QTest::keyClick(Form->Memo1, Qt::Key_Return);
    {
      TUser User(WorkedAnswers);
      Execute(User);
    }
    const QString AfterRun = Memo();
    QCOMPARE(AfterRun, "abc\n" + WorkedTranscript);
    Form->Memo1->setFocus();
    // Undo straight after a run must change nothing: neither the run's lines nor the "abc" typed
    // before it may go.
    QTest::keyClick(Form->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Memo(), AfterRun);
    // What the user types afterwards is undone as usual.
    QTest::keyClicks(Form->Memo1, "xy");
    QCOMPARE(Memo(), AfterRun + "xy");
    // Two undos cover "xy" whether its letters are undone together or one by one; a spare one must
    // stop at the run's lines.
    QTest::keyClick(Form->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Form->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Memo(), AfterRun);
  }
};

// RunWindowTest sets the locale and platform variables before it creates the QApplication, and
// returns qExec's result, which is 0 when every test passes.
int main(int argc, char** argv)
{
  return RunWindowTest<WindowTest>(argc, argv);
}

#include "WindowTest.moc"
