// The error box that ends a failed run: its text, icon and title, the
// lines it keeps, and every character of a long answer shown and copied.
#include <QtTest>

#include <QAccessible>

#include <utility>

#include "ErrorBox.h"
#include "Platform.h"
#include "WindowFixture.h"

class ErrorBoxTest : public TWindowFixture {
  Q_OBJECT

private slots:
  void errorBoxReportsAndKeepsTheLines_data()
  {
    QTest::addColumn<QStringList>("Answers");
    QTest::addColumn<QString>("Box");
    QTest::addColumn<int>("Lines");
    QTest::newRow("not an integer")
        << QStringList{"12 "} << "''12 '' is not a valid integer value." << 0;
    QTest::newRow("order above 100")
        << QStringList{"$FF"} << "The order 255 exceeds the maximum of 100." << 0;
    QTest::newRow("point with comma locale")
        << QStringList{"1", "1.5"} << "'1.5' is not a valid floating point value." << 2;
    QTest::newRow("markup is shown as typed")
        << QStringList{"1", "<b>1</b>"} << "'<b>1</b>' is not a valid floating point value." << 2;
    QTest::newRow("overflow") << QStringList{"1", "1e309"} << "Floating point overflow." << 2;
    QTest::newRow("zero diagonal")
        << QStringList{"1", "0", "1", "3", "0", "1"} << "Floating point division by zero." << 11;
    QTest::newRow("escape at a[2,1]") << QStringList{"2", "4", "1", "1", "<Escape>"}
                                      << "'' is not a valid floating point value." << 7;
    QTest::newRow("cancel button")
        << QStringList{"<Cancel>"} << "'''' is not a valid integer value." << 0;
    QTest::newRow("close box") << QStringList{"1", "1", "1", "<Close>"}
                               << "'''' is not a valid integer value." << 6;
  }

  void errorBoxReportsAndKeepsTheLines()
  {
    QFETCH(QStringList, Answers);
    QFETCH(QString, Box);
    QFETCH(int, Lines);
    {
      TUser User(Answers);
      Execute(User);
      QCOMPARE(User.Boxes, 1);
      QCOMPARE(User.ErrorText, Box);
      QCOMPARE(User.ErrorTitle, ApplicationTitle(QCoreApplication::applicationFilePath()));
      QVERIFY(User.ErrorIconIsStop);
      QCOMPARE(User.ErrorButtons, 1);
      // A screen reader reads the message, and a copy holds it, exactly.
      QCOMPARE(User.ErrorRole, QAccessible::AlertMessage);
      QCOMPARE(User.ErrorTextRole, QAccessible::StaticText);
      QCOMPARE(User.ErrorAccessibleText, Box);
      QCOMPARE(User.ErrorCopied, std::pair(Box, Box));
      QCOMPARE(User.ErrorCopiedUnselected, Box);
      QCOMPARE(int(Memo().count(u'\n')), Lines);
    }
    // The window stays usable: the next run completes.
    Form->Button1Click(Form->Button1);
    TUser Next(WorkedAnswers);
    Execute(Next);
    QCOMPARE(Memo(), WorkedTranscript);
  }

  void longAnswerFitsTheErrorBox()
  {
    const QString Answer = "1" + QString(254, u'x');
    TUser User({"1", Answer});
    Execute(User);
    QCOMPARE(User.ErrorText, "'" + Answer + "' is not a valid floating point value.");
    QVERIFY(User.BoxFits);
    // The answer is broken on screen, not in the text: a screen reader and
    // a copy get the message, a double click in the answer copies it alone.
    QVERIFY(User.ErrorLines >= 3);
    QCOMPARE(User.ErrorAccessibleText, User.ErrorText);
    QCOMPARE(User.ErrorCopied, std::pair(User.ErrorText, User.ErrorText));
    QCOMPARE(User.ErrorWordCopied, std::pair(Answer, Answer));
  }

  void errorBoxKeepsEveryCharacter_data()
  {
    QTest::addColumn<QString>("Text");
    QTest::newRow("line breaks") << "'a\r\nb\nc\rd' is not a valid floating point value.";
    QTest::newRow("paragraph separator, noncharacters") << QString("'a\u2029b\uFDD0c\uFDD1d'.");
    QTest::newRow("tab and no-break space")
        << QString("'1\t2\u00A03' is not a valid integer value.");
    QTest::newRow("beyond the basic plane")
        << QString("'\U0001D7CF' is not a valid integer value.");
    QTest::newRow("ampersand and markup") << "'&1 <b>2</b>' is not a valid integer value.";
  }

  void errorBoxKeepsEveryCharacter()
  {
    // What the box holds, copies and gives a screen reader is the text as
    // given, whatever the characters of the answer it quotes.
    QFETCH(QString, Text);
    TErrorBox Box(Form, "Caption", Text);
    Box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Box));
    auto* Message = Box.findChild<QWidget*>("Message");
    QCOMPARE(Box.Text(), Text);
    QCOMPARE(AccessibleName(Message), Text);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Message, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Message, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), Text);
  }
};

int main(int argc, char** argv)
{
  return RunWindowTest<ErrorBoxTest>(argc, argv);
}

#include "ErrorBoxTest.moc"
