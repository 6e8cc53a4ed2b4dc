// The box shown during long sweeps: "Parar", Escape and closing the window
// stop them; a click during short sweeps does nothing.
#include <QtTest>

#include "LinearSystem.h"
#include "WindowFixture.h"

class SweepProgressTest : public TWindowFixture {
  Q_OBJECT

private slots:
  void pararStopsLongSweeps_data()
  {
    QTest::addColumn<QString>("Action");
    QTest::newRow("Parar") << "Parar";
    QTest::newRow("Escape") << "Escape";
  }

  void pararStopsLongSweeps()
  {
    QFETCH(QString, Action);
    // Tolerance 0 never passes: only the user ends these sweeps.
    const QStringList Answers = {"1", "2", "1", "2147483647", "0", "0"};
    {
      TUser User(Answers);
      User.ProgressAction = Action;
      User.QueueClickOn = Form->Button1;
      Execute(User);
      QCOMPARE(User.ProgressTitle, QStringLiteral("Iterações"));
      QVERIFY(User.ProgressText.startsWith("Iteração "));
      QVERIFY(User.ProgressText.endsWith(" de 2147483647"));
      QVERIFY(User.AllOwned);
      QCOMPARE(User.Boxes, 1);
      QCOMPARE(User.ErrorText, "The iteration was stopped after " +
                                   QString::number(LinearSystem.SweepCount) + " sweeps.");
      QVERIFY(LinearSystem.SweepCount > 1000);
      // The clicks on "Limpar" did not act: the run's lines are all there.
      QCOMPARE(Memo(), Joined({"A ordem da matriz é 1", R43, "a[1,1]= 2", "b[1]= 1", R43, "",
                               "Número de iteraçoes = 2147483647", "", "Solução inicial", "x[1]= 0",
                               "Tolerância = 0"}));
    }
    // The stopped count is the count of complete sweeps, X the last of them.
    QCOMPARE(LinearSystem.X[1], 0.5);
    // The window is usable again.
    Form->Button1Click(Form->Button1);
    TUser Next(WorkedAnswers);
    Execute(Next);
    QCOMPARE(Memo(), WorkedTranscript);
  }

  void clickDuringShortSweepsDoesNotAct()
  {
    TUser User(WorkedAnswers);
    User.QueueClickOn = Form->Button1;
    Execute(User);
    QCoreApplication::processEvents();
    QCOMPARE(Memo(), WorkedTranscript);
    // Afterwards a click acts again.
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QVERIFY(Memo().isEmpty());
  }

  void closingTheWindowStopsTheSweeps()
  {
    TUser User({"1", "2", "1", "2147483647", "0", "0"});
    User.ProgressAction = "CloseWindow";
    Execute(User);
    QCOMPARE(User.Boxes, 0);
    QVERIFY(!Form->isVisible());
    QVERIFY(Memo().endsWith("Tolerância = 0\n"));
  }
};

int main(int argc, char** argv)
{
  return RunWindowTest<SweepProgressTest>(argc, argv);
}

#include "SweepProgressTest.moc"
