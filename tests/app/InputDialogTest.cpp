// The input dialog that asks each answer: its look, its layout in dialog
// units, its keys, and every dialog owned by the window and centred.
#include <QtTest>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Centring.h"
#include "InputDialog.h"
#include "WindowFixture.h"

class InputDialogTest : public TWindowFixture {
  Q_OBJECT

private slots:
  void inputDialogAsDescribed()
  {
    struct {
      int MaxLength = 0;
      int ButtonGap = 0;
      QRect Ok, ExpectedOk;
      QSize Size, Expected;
      QString Selected, Typed;
      bool Focused = false, OkDefault = false, Fixed = false, FormBlocked = false;
    } Seen;
    QTimer::singleShot(0, [&] {
      auto* Dialog = QApplication::activeModalWidget();
      if (Dialog == nullptr)
        return;
      auto* Edit = Dialog->findChild<QLineEdit*>("Edit");
      Seen.MaxLength = Edit->maxLength();
      Seen.Selected = Edit->selectedText();
      Seen.Focused = Dialog->focusWidget() == Edit;
      Seen.OkDefault = Dialog->findChild<QPushButton*>("OK")->isDefault();
      Seen.Fixed = Dialog->minimumSize() == Dialog->maximumSize();
      // The layout in units of the dialog font's average letter width and
      // height: the buttons 15 pixels below the edit box, 13 above the edge.
      const QFontMetrics Metrics(Dialog->font());
      const int X =
          Metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
      const TInputDialogLayout Layout = InputDialogLayout(X, Metrics.height());
      const QWidget* OkButton = Dialog->findChild<QPushButton*>("OK");
      Seen.Size = Dialog->size();
      Seen.Expected = QSize(Layout.ClientWidth, OkButton->geometry().bottom() + 1 + 13);
      Seen.ButtonGap = OkButton->y() - (Edit->geometry().bottom() + 1);
      Seen.Ok = OkButton->geometry();
      Seen.ExpectedOk =
          QRect(Layout.OkLeft, OkButton->y(), Layout.ButtonWidth, Layout.ButtonHeight);
      Seen.FormBlocked = QApplication::activeModalWidget() == Dialog && Dialog->isModal();
      // Typing replaces the selected default; spaces are kept.
      QTest::keyClicks(Edit, QString(300, u'7') + "  ");
      Seen.Typed = Edit->text();
      QTest::keyClick(Edit, Qt::Key_Return);
    });
    const QString Answer = AskText(Form, "Caption", "Prompt", "def");
    QCOMPARE(Seen.MaxLength, 255);
    QCOMPARE(Seen.Selected, QStringLiteral("def"));
    QCOMPARE(Seen.Size, Seen.Expected);
    QCOMPARE(Seen.ButtonGap, 15);
    QCOMPARE(Seen.Ok, Seen.ExpectedOk);
    QVERIFY(Seen.Focused);
    QVERIFY(Seen.OkDefault);
    QVERIFY(Seen.Fixed);
    QVERIFY(Seen.FormBlocked);
    QCOMPARE(Answer, QString(255, u'7'));
    QCOMPARE(Answer, Seen.Typed);

    // Escape returns the default, whatever was typed; so does the close box.
    QTimer::singleShot(0, [] {
      QTest::keyClicks(QApplication::activeModalWidget()->findChild<QLineEdit*>("Edit"), "x");
      QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    QCOMPARE(AskText(Form, "Caption", "Prompt", "def"), QStringLiteral("def"));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QCOMPARE(AskText(Form, "Caption", "", "def"), QStringLiteral("def"));
    // Spaces typed around an answer are returned as typed.
    QTimer::singleShot(0, [] {
      auto* Edit = QApplication::activeModalWidget()->findChild<QLineEdit*>("Edit");
      QTest::keyClicks(Edit, " 12 ");
      QTest::keyClick(Edit, Qt::Key_Return);
    });
    QCOMPARE(AskText(Form, "Caption", "Prompt", ""), QStringLiteral(" 12 "));
  }

  void inputDialogLayoutFollowsTheUnits()
  {
    // X = 6, Y = 13 (8 pt Tahoma at 96 dpi).
    const TInputDialogLayout Layout = InputDialogLayout(6, 13);
    QCOMPARE(Layout.ClientWidth, 270);
    QCOMPARE(Layout.LabelLeft, 12);
    QCOMPARE(Layout.LabelTop, 13);
    QCOMPARE(Layout.EditWidth, 246);
    QCOMPARE(Layout.ButtonWidth, 75);
    QCOMPARE(Layout.ButtonHeight, 23);
    QCOMPARE(Layout.OkLeft, 57);
    QCOMPARE(Layout.CancelLeft, 138);
    // 7 × 38 / 4 = 66.5 rounds to 67.
    QCOMPARE(InputDialogLayout(7, 15).OkLeft, 67);
  }

  void returnClicksTheFocusedButton()
  {
    // In the dialog: Tab to OK accepts, Tab on to Cancel cancels.
    const auto Answer = [this](int Tabs, Qt::Key Key) {
      QTimer::singleShot(0, [Tabs, Key] {
        QWidget* Dialog = QApplication::activeModalWidget();
        QTest::keyClicks(Dialog->findChild<QLineEdit*>("Edit"), "7");
        for (int K = 0; K < Tabs; ++K)
          QTest::keyClick(Dialog->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(Dialog->focusWidget(), Key);
      });
      return AskText(Form, "Caption", "Prompt", "def");
    };
    QCOMPARE(Answer(0, Qt::Key_Return), QStringLiteral("7"));
    QCOMPARE(Answer(1, Qt::Key_Return), QStringLiteral("7"));
    QCOMPARE(Answer(2, Qt::Key_Return), QStringLiteral("def"));
    QCOMPARE(Answer(2, Qt::Key_Enter), QStringLiteral("def"));

    // In the window: Return on "Executar", Enter on "Limpar".
    {
      TUser User(WorkedAnswers);
      Form->Button2->setFocus();
      QTest::keyClick(Form->Button2, Qt::Key_Return);
      QCOMPARE(Memo(), WorkedTranscript);
    }
    Form->Button1->setFocus();
    QTest::keyClick(Form->Button1, Qt::Key_Enter);
    QVERIFY(Memo().isEmpty());
  }

  void everyDialogIsOwnedAndCentred()
  {
    {
      TUser User({"2", "4", "1", "1", "x"});
      Execute(User);
      QCOMPARE(User.Boxes, 1);
      QVERIFY(User.AllOwned);
    }
    // The frame, decorations included, is centred on the screen.
    const QRect Screen(0, 0, 1280, 1024);
    const QSize Client(270, 120);
    const QMargins Frame(4, 30, 4, 4);
    const QRect Outer(CentredFrameTopLeft(Client, Frame, Screen), Client.grownBy(Frame));
    QCOMPARE(Outer.center(), Screen.center());
    QPoint Centre;
    QTimer::singleShot(0, [&Centre] {
      QWidget* Dialog = QApplication::activeModalWidget();
      Centre = Dialog->frameGeometry().center();
      QTest::keyClick(Dialog, Qt::Key_Escape);
    });
    AskText(Form, "Caption", "Prompt", "");
    QCOMPARE(Centre, Form->screen()->geometry().center());
  }
};

int main(int argc, char** argv)
{
  return RunWindowTest<InputDialogTest>(argc, argv);
}

#include "InputDialogTest.moc"
