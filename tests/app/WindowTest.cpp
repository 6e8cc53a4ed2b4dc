// The real window and the real dialogs, driven as a user would: typing into
// the edit box, pressing Return or Escape, reading the memo.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "Platform.h"
#include "Unit1.h"

namespace {

const QString R43(43, u'-');
const QString R23(23, u'-');

const QStringList WorkedAnswers = {"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"};

QString Joined(const QStringList& Lines)
{
  QString Text;
  for (const QString& Line : Lines)
    Text += Line + u'\n';
  return Text;
}

const QString WorkedTranscript = Joined({
    "A ordem da matriz é 2", R43, "a[1,1]= 4", "a[1,2]= 1", "b[1]= 1", R43, R43,
    "a[2,1]= 2", "a[2,2]= 3", "b[2]= 2", R43, "", "Número de iteraçoes = 25", "",
    "Solução inicial", "x[1]= 0", "x[2]= 0", "Tolerância = 0,0001", R23, "Solução", R23,
    "x1=0,100019290123457", R23, "Foram necessárias 6 iteraçoes com a tolerância dada",
    "x2=0,599987139917695", R23, "Foram necessárias 6 iteraçoes com a tolerância dada"});

// Answers each modal dialog as it opens. "<Escape>", "<Cancel>" and
// "<Close>" decline; any other answer is typed and confirmed with Return.
// Out of answers, dialogs are declined with Escape.
class TUser : public QObject {
public:
  explicit TUser(QStringList Answers) : Answers(std::move(Answers))
  {
    connect(&Timer, &QTimer::timeout, this, &TUser::Look);
    Timer.start(0);
  }

  QStringList Captions, Prompts, Defaults;
  QString ErrorText, ErrorTitle;
  QMessageBox::Icon ErrorIcon = QMessageBox::NoIcon;
  int ErrorButtons = 0;
  int Boxes = 0;

private:
  void Look()
  {
    QWidget* Modal = QApplication::activeModalWidget();
    if (Modal == nullptr || Modal->property("answered").toBool())
      return;
    Modal->setProperty("answered", true);
    if (auto* Box = qobject_cast<QMessageBox*>(Modal)) {
      ++Boxes;
      ErrorText = Box->text();
      ErrorTitle = Box->windowTitle();
      ErrorIcon = Box->icon();
      ErrorButtons = int(Box->buttons().size());
      QTest::keyClick(Box, Qt::Key_Return);
      return;
    }
    auto* Edit = Modal->findChild<QLineEdit*>("Edit");
    QVERIFY(Edit != nullptr);
    Captions << Modal->windowTitle();
    Prompts << Modal->findChild<QLabel*>("Prompt")->text();
    Defaults << Edit->text();
    const QString Answer = Answers.isEmpty() ? QStringLiteral("<Escape>") : Answers.takeFirst();
    if (Answer == "<Escape>")
      QTest::keyClick(Edit, Qt::Key_Escape);
    else if (Answer == "<Cancel>")
      QTest::mouseClick(Modal->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    else if (Answer == "<Close>")
      Modal->close();
    else {
      QTest::keyClicks(Edit, Answer);
      QTest::keyClick(Edit, Qt::Key_Return);
    }
  }

  QStringList Answers;
  QTimer Timer;
};

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

private:
  TForm1* Form = nullptr;

  QString Memo() const { return Form->Memo1->toPlainText(); }

  void Execute(TUser& User)
  {
    Q_UNUSED(User);
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
  }

private slots:
  void init()
  {
    Form = new TForm1;
    Form1 = Form;
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form));
  }

  void cleanup()
  {
    delete Form;
    Form = Form1 = nullptr;
  }

  void windowLooksAsDescribed()
  {
    QCOMPARE(Form->windowTitle(), QStringLiteral("Método Jacobi"));
    QCOMPARE(Form->size(), QSize(814, 616));
    QCOMPARE(Form->Memo1->geometry(), QRect(0, 0, 686, 608));
    QCOMPARE(Form->Button1->geometry(), QRect(690, 8, 116, 89));
    QCOMPARE(Form->Button2->geometry(), QRect(690, 112, 116, 89));
    QCOMPARE(Form->Button1->text(), QStringLiteral("Limpar"));
    QCOMPARE(Form->Button2->text(), QStringLiteral("Executar"));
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
    QVERIFY(Memo().isEmpty());
  }

  void workedExampleFillsTheMemo()
  {
    TUser User(WorkedAnswers);
    Execute(User);
    QCOMPARE(Memo(), WorkedTranscript);
    QCOMPARE(User.Boxes, 0);
    QCOMPARE(User.Captions,
             QStringList({"Ordem da Matriz = ", "Matriz", "Matriz", "Vetor b", "Matriz", "Matriz",
                          "Vetor b", "Número de iterações", "Solução inicial",
                          "Solução inicial", "Tolerância"}));
    QCOMPARE(User.Prompts, QStringList({"Ordem", "a[1,1]", "a[1,2]", "b[1]", "a[2,1]", "a[2,2]",
                                        "b[2]", "", "x1", "x2", ""}));
    QCOMPARE(User.Defaults, QStringList(11, QString()));
    // The caret ends after the last line and the newest line is in view.
    QVERIFY(Form->Memo1->textCursor().atEnd());

  }

  void errorBoxReportsAndKeepsTheLines_data()
  {
    QTest::addColumn<QStringList>("Answers");
    QTest::addColumn<QString>("Box");
    QTest::addColumn<int>("Lines");
    QTest::newRow("not an integer") << QStringList{"12 "}
                                    << "''12 '' is not a valid integer value." << 0;
    QTest::newRow("order above 100") << QStringList{"$FF"}
                                     << "The order 255 exceeds the maximum of 100." << 0;
    QTest::newRow("point with comma locale") << QStringList{"1", "1.5"}
                                             << "'1.5' is not a valid floating point value." << 2;
    QTest::newRow("markup is shown as typed") << QStringList{"1", "<b>1</b>"}
                                              << "'<b>1</b>' is not a valid floating point value."
                                              << 2;
    QTest::newRow("overflow") << QStringList{"1", "1e309"} << "Floating point overflow." << 2;
    QTest::newRow("zero diagonal") << QStringList{"1", "0", "1", "3", "0", "1"}
                                   << "Floating point division by zero." << 11;
    QTest::newRow("escape at a[2,1]") << QStringList{"2", "4", "1", "1", "<Escape>"}
                                      << "'' is not a valid floating point value." << 7;
    QTest::newRow("cancel button") << QStringList{"<Cancel>"}
                                   << "'''' is not a valid integer value." << 0;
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
      QCOMPARE(User.ErrorIcon, QMessageBox::Critical);
      QCOMPARE(User.ErrorButtons, 1);
      QCOMPARE(int(Memo().count(u'\n')), Lines);
    }
    // The window stays usable: the next run completes.
    Form->Button1Click(Form->Button1);
    TUser Next(WorkedAnswers);
    Execute(Next);
    QCOMPARE(Memo(), WorkedTranscript);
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
           "Tolerância = 1\n" + R23 + "\nSolução\n" + R23 + "\n";
    QTest::newRow("line break")
        << "abc\n"
        << "abc\nA ordem da matriz é 0\n\nNúmero de iteraçoes = 5\n\nSolução inicial\n"
           "Tolerância = 1\n" + R23 + "\nSolução\n" + R23 + "\n";
  }

  void typedTextStaysAboveTheRun()
  {
    QFETCH(QString, Typed);
    QFETCH(QString, Expected);
    Form->Memo1->setFocus();
    for (const QChar C : Typed) {
      if (C == u'\n')
        QTest::keyClick(Form->Memo1, Qt::Key_Return);
      else
        QTest::keyClicks(Form->Memo1, QString(C));
    }
    // A caret left at the start moves to the end with the first line.
    Form->Memo1->moveCursor(QTextCursor::Start);
    TUser User({"0", "5", "1"});
    Execute(User);
    QCOMPARE(Memo(), Expected);
    QVERIFY(Form->Memo1->textCursor().atEnd());
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QVERIFY(Memo().isEmpty());
  }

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
      const int X = Metrics.horizontalAdvance(
                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
      const TInputDialogLayout Layout = InputDialogLayout(X, Metrics.height());
      const QWidget* OkButton = Dialog->findChild<QPushButton*>("OK");
      Seen.Size = Dialog->size();
      Seen.Expected = QSize(Layout.ClientWidth, OkButton->geometry().bottom() + 1 + 13);
      Seen.ButtonGap = OkButton->y() - (Edit->geometry().bottom() + 1);
      Seen.Ok = OkButton->geometry();
      Seen.ExpectedOk = QRect(Layout.OkLeft, OkButton->y(), Layout.ButtonWidth, Layout.ButtonHeight);
      Seen.FormBlocked = QApplication::activeModalWidget() == Dialog && Dialog->isModal();
      // Typing replaces the selected default; spaces are kept.
      QTest::keyClicks(Edit, QString(300, u'7') + "  ");
      Seen.Typed = Edit->text();
      QTest::keyClick(Edit, Qt::Key_Return);
    });
    const QString Answer = AskText("Caption", "Prompt", "def");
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
    QCOMPARE(AskText("Caption", "Prompt", "def"), QStringLiteral("def"));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QCOMPARE(AskText("Caption", "", "def"), QStringLiteral("def"));
    // Spaces typed around an answer are returned as typed.
    QTimer::singleShot(0, [] {
      auto* Edit = QApplication::activeModalWidget()->findChild<QLineEdit*>("Edit");
      QTest::keyClicks(Edit, " 12 ");
      QTest::keyClick(Edit, Qt::Key_Return);
    });
    QCOMPARE(AskText("Caption", "Prompt", ""), QStringLiteral(" 12 "));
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

  void applicationTitleFromTheExecutable_data()
  {
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Title");
    QTest::newRow("plain") << "/usr/bin/jacobi" << "jacobi";
    QTest::newRow("capitals") << "/opt/JACOBI" << "Jacobi";
    QTest::newRow("first dot cuts") << "/x/Metodo.Jacobi.bin" << "Metodo";
    QTest::newRow("dot in folder") << "/a.b/Prog" << "Prog";
    QTest::newRow("no folder") << "Window_Test" << "Window_test";
  }

  void applicationTitleFromTheExecutable()
  {
    QFETCH(QString, Path);
    QFETCH(QString, Title);
    QCOMPARE(ApplicationTitle(Path), Title);
  }

  void newestLineStaysInView()
  {
    for (int K = 1; K <= 200; ++K)
      AddLine(Form->Memo1, QString::number(K));
    QCoreApplication::processEvents();
    QVERIFY(Form->Memo1->textCursor().atEnd());
    QVERIFY(Form->Memo1->verticalScrollBar()->value() > 0);
    const QRect Caret = Form->Memo1->cursorRect();
    QVERIFY(Caret.top() >= 0 && Caret.bottom() < Form->Memo1->viewport()->height());
  }

  void addLineKeepsTheLineRule_data()
  {
    QTest::addColumn<QString>("Before");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("After");
    QTest::newRow("empty memo") << "" << "a" << "a\n";
    QTest::newRow("empty text") << "" << "" << "\n";
    QTest::newRow("after a break") << "a\n" << "b" << "a\nb\n";
    QTest::newRow("empty after a break") << "a\n" << "" << "a\n\n";
    QTest::newRow("no final break") << "a" << "b" << "a\nb";
    QTest::newRow("empty ends the line") << "a" << "" << "a\n";
  }

  void addLineKeepsTheLineRule()
  {
    QFETCH(QString, Before);
    QFETCH(QString, Text);
    QFETCH(QString, After);
    Form->Memo1->setPlainText(Before);
    AddLine(Form->Memo1, Text);
    QCOMPARE(Memo(), After);
  }

  void separatorFollowsTheLocale()
  {
    // The test runs with LC_ALL=pt_BR.UTF-8 (see main): ",".
    QCOMPARE(Form->DecimalSeparator(), U',');
    qputenv("LC_ALL", "en_US.UTF-8");
    const bool Unchanged = Form->DecimalSeparator() == U',';  // until announced
    QEvent Change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(Form, &Change);
    const bool Changed = Form->DecimalSeparator() == U'.';
    qputenv("LC_ALL", "ar_EG.UTF-8");
    QCoreApplication::sendEvent(Form, &Change);
    const bool Arabic = Form->DecimalSeparator() == U'\u066B';
    qputenv("LC_ALL", "pt_BR.UTF-8");
    QCoreApplication::sendEvent(Form, &Change);
    QVERIFY(Unchanged);
    QVERIFY(Changed);
    QVERIFY(Arabic);
    QCOMPARE(Form->DecimalSeparator(), U',');
  }
};

int main(int argc, char** argv)
{
  // The transcript's separator comes from the locale: pin it.
  qputenv("LC_ALL", "pt_BR.UTF-8");
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QApplication Application(argc, argv);
  WindowTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "WindowTest.moc"
