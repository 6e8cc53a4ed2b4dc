// The real window and the real dialogs, driven as a user would: typing into
// the edit box, pressing Return or Escape, reading the memo.
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <utility>

#include "Answers.h"
#include "Centring.h"
#include "ErrorBox.h"
#include "InputDialog.h"
#include "LinearSystem.h"
#include "Platform.h"
#include "Unit1.h"

namespace {

const QString R43(43, u'-');
const QString R23(23, u'-');

const QStringList WorkedAnswers = {"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"};

// What a screen reader reads of Widget: its role and name.
QAccessible::Role AccessibleRole(QWidget* Widget)
{
  return QAccessible::queryAccessibleInterface(Widget)->role();
}

QString AccessibleName(QWidget* Widget)
{
  return QAccessible::queryAccessibleInterface(Widget)->text(QAccessible::Name);
}

// Clicks on Text's centre Clicks times in a row, then presses Ctrl+C: the
// text selected, and the clipboard's text.
std::pair<QString, QString> ClickAndCopy(TMessageText* Text, int Clicks)
{
  QGuiApplication::clipboard()->clear();
  const QPoint Centre = Text->rect().center();
  QTest::mouseClick(Text, Qt::LeftButton, {}, Centre);
  if (Clicks >= 2)
    QTest::mouseDClick(Text, Qt::LeftButton, {}, Centre);
  if (Clicks >= 3)
    QTest::mouseClick(Text, Qt::LeftButton, {}, Centre);
  const QString Selected = Text->SelectedText();
  QTest::keyClick(Text, Qt::Key_C, Qt::ControlModifier);
  return {Selected, QGuiApplication::clipboard()->text()};
}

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
  // The edit boxes' names for a screen reader, and the labels that name them.
  QStringList EditNames, EditLabels;
  QString ErrorText, ErrorTitle;
  bool ErrorIconIsStop = false;
  int ErrorButtons = 0;
  // The error box as a screen reader reads it: an alert with a label.
  QAccessible::Role ErrorRole = QAccessible::NoRole, ErrorTextRole = QAccessible::NoRole;
  QString ErrorAccessibleText;
  // Selected and copied with Ctrl+C: after a triple click on the text,
  // after a double click in its middle; copied with nothing selected.
  std::pair<QString, QString> ErrorCopied, ErrorWordCopied;
  QString ErrorCopiedUnselected;
  // The lines the error box's text takes.
  int ErrorLines = 0;
  int Boxes = 0;
  // Every dialog and box seen was owned by the main window.
  bool AllOwned = true;
  // The error box fitted the screen and showed all of its text.
  bool BoxFits = false;
  // When set, a click on this button is queued just before the last answer
  // is confirmed: it reaches the window only during or after the sweeps.
  QWidget* QueueClickOn = nullptr;
  // When the sweeps' progress box shows: what it said, and what to do
  // ("Parar", "Escape" or "CloseWindow").
  QString ProgressAction;
  QString ProgressTitle, ProgressText;
  // When set, these are run while the progress box shows (before the
  // action), and while an input dialog shows (before its answer).
  std::function<void()> DuringSweeps, BeforeAnswer;
  // The command to choose in a context menu (its text without "&"), and
  // the file to give the file dialog; what each showed.
  QString MenuChoice, FileChoice;
  QStringList MenuTexts, FileDialogTitles;
  bool ChoiceEnabled = false;

private:
  void Look()
  {
    if (!ProgressAction.isEmpty())
      LookForProgress();
    if (auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      ChooseFromMenu(Menu);
    QWidget* Modal = QApplication::activeModalWidget();
    if (Modal == nullptr || Modal->property("answered").toBool())
      return;
    Modal->setProperty("answered", true);
    AllOwned = AllOwned && Modal->parentWidget() == Form1;
    if (auto* Files = qobject_cast<QFileDialog*>(Modal)) {
      FileDialogTitles << Files->windowTitle();
      Files->selectFile(FileChoice);
      static_cast<QDialog*>(Files)->accept();
      return;
    }
    if (auto* Box = qobject_cast<TErrorBox*>(Modal)) {
      ++Boxes;
      ErrorText = Box->Text();
      ErrorTitle = Box->windowTitle();
      const QLabel* Icon = Box->findChild<QLabel*>("Icon");
      const QIcon Stop = Box->style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, Box);
      ErrorIconIsStop =
          !Icon->pixmap().isNull() &&
          Icon->pixmap().toImage() == Stop.pixmap(Icon->pixmap().deviceIndependentSize().toSize(),
                                                  Icon->pixmap().devicePixelRatio())
                                          .toImage();
      ErrorButtons = int(Box->findChildren<QPushButton*>().size());
      auto* Text = Box->findChild<TMessageText*>("Message");
      BoxFits = Box->frameGeometry().width() <= Box->screen()->geometry().width() &&
                Text->geometry().right() < Box->width() &&
                Text->heightForWidth(Text->width()) <= Text->height();
      ErrorLines = Text->height() / Text->fontMetrics().lineSpacing();
      ErrorRole = AccessibleRole(Box);
      ErrorTextRole = AccessibleRole(Text);
      ErrorAccessibleText = AccessibleName(Text);
      QGuiApplication::clipboard()->clear();
      QTest::keyClick(Box->findChild<QPushButton*>(), Qt::Key_C, Qt::ControlModifier);
      ErrorCopiedUnselected = QGuiApplication::clipboard()->text();
      ErrorWordCopied = ClickAndCopy(Text, 2);
      ErrorCopied = ClickAndCopy(Text, 3);
      QTest::keyClick(Box, Qt::Key_Return);
      return;
    }
    auto* Edit = Modal->findChild<QLineEdit*>("Edit");
    QVERIFY(Edit != nullptr);
    Captions << Modal->windowTitle();
    Prompts << Modal->findChild<QLabel*>("Prompt")->text();
    Defaults << Edit->text();
    EditNames << AccessibleName(Edit);
    const auto Labels = QAccessible::queryAccessibleInterface(Edit)->relations(QAccessible::Label);
    EditLabels << (Labels.isEmpty() ? QString() : Labels.front().first->text(QAccessible::Name));
    if (BeforeAnswer)
      BeforeAnswer();
    const QString Answer = Answers.isEmpty() ? QStringLiteral("<Escape>") : Answers.takeFirst();
    if (Answer == "<Escape>")
      QTest::keyClick(Edit, Qt::Key_Escape);
    else if (Answer == "<Cancel>")
      QTest::mouseClick(Modal->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    else if (Answer == "<Close>")
      Modal->close();
    else {
      QTest::keyClicks(Edit, Answer);
      if (Answers.isEmpty() && QueueClickOn != nullptr) {
        const QPointF Centre = QRectF(QueueClickOn->rect()).center();
        for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
          QCoreApplication::postEvent(
              QueueClickOn,
              new QMouseEvent(Type, Centre, QueueClickOn->mapToGlobal(Centre), Qt::LeftButton,
                              Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier));
      }
      QTest::keyClick(Edit, Qt::Key_Return);
    }
  }

  // Chooses MenuChoice from Menu when it is there and enabled; closes the
  // menu otherwise.
  void ChooseFromMenu(QMenu* Menu)
  {
    QAction* Chosen = nullptr;
    for (QAction* Action : Menu->actions()) {
      if (Action->isSeparator())
        continue;
      MenuTexts << QString(Action->text()).remove(u'&');
      if (MenuTexts.back() == MenuChoice)
        Chosen = Action;
    }
    ChoiceEnabled = Chosen != nullptr && Chosen->isEnabled();
    if (ChoiceEnabled) {
      Menu->setActiveAction(Chosen);
      QTest::keyClick(Menu, Qt::Key_Return);
    } else {
      QTest::keyClick(Menu, Qt::Key_Escape);
    }
  }

  void LookForProgress()
  {
    for (QWidget* Window : QApplication::topLevelWidgets()) {
      if (Window->objectName() != "SweepProgress" || !Window->isVisible() ||
          Window->property("answered").toBool())
        continue;
      Window->setProperty("answered", true);
      AllOwned = AllOwned && Window->parentWidget() == Form1;
      ProgressTitle = Window->windowTitle();
      ProgressText = Window->findChild<QLabel*>("Count")->text();
      if (DuringSweeps)
        DuringSweeps();
      // A click on the window meanwhile is swallowed.
      if (QueueClickOn != nullptr)
        QTest::mouseClick(QueueClickOn, Qt::LeftButton);
      if (ProgressAction == "Parar")
        QTest::mouseClick(Window->findChild<QPushButton*>("Parar"), Qt::LeftButton);
      else if (ProgressAction == "Escape")
        QTest::keyClick(Window, Qt::Key_Escape);
      else
        Form1->close();
    }
  }

  QStringList Answers;
  QTimer Timer;
};

// ------------------------------------------------------------ answer files

// The answer files that every front end is tested with.
const QString AnswersDir = QStringLiteral(JACOBI_ANSWERS);

QString AnswerFile(const QString& Name)
{
  return AnswersDir + u'/' + Name;
}

// What the console makes of an answer file, with "," as the separator: its
// transcript and its error line without the line break.
struct TConsoleRun {
  QString Out, Err;
  int Status = -1;
};

TConsoleRun RunConsole(const QString& Path)
{
  QProcess Console;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert("LC_ALL", "C");
  Console.setProcessEnvironment(Environment);
  Console.setStandardInputFile(Path);
  Console.start(QStringLiteral(JACOBI_CONSOLE), {"--decimal-separator", ","});
  if (!Console.waitForFinished(120000))
    qFatal("the console did not finish");
  QString Err = QString::fromUtf8(Console.readAllStandardError());
  if (Err.endsWith(u'\n'))
    Err.chop(1);
  return {QString::fromUtf8(Console.readAllStandardOutput()), Err, Console.exitCode()};
}

// Writes Bytes to the file Name in Folder; its path.
QString WriteFile(const QTemporaryDir& Folder, const QString& Name, const QByteArray& Bytes)
{
  const QString Path = Folder.filePath(Name);
  QFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
    qFatal("cannot write %s", qPrintable(Path));
  return Path;
}

QByteArray ReadFile(const QString& Path)
{
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
}

// Drags the file at Path onto Target and drops it there, as a file manager
// does (the file's address, and its path as text): whether the window took
// it. The run that the drop starts runs when the event loop next turns,
// which this does once.
bool DropFile(QWidget* Target, const QString& Path)
{
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Path)});
  Data.setText(Path);
  const QPoint Centre = Target->rect().center();
  const Qt::DropActions Actions = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent Enter(Centre, Actions, &Data, Qt::LeftButton, Qt::NoModifier);
  Enter.ignore();
  QCoreApplication::sendEvent(Target, &Enter);
  if (!Enter.isAccepted())
    return false;
  QDropEvent Drop(QPointF(Centre), Actions, &Data, Qt::LeftButton, Qt::NoModifier);
  Drop.ignore();
  QCoreApplication::sendEvent(Target, &Drop);
  const bool Taken = Drop.isAccepted() && Drop.dropAction() == Qt::CopyAction;
  QCoreApplication::processEvents();
  return Taken;
}

// An order-100 system that converges in a few sweeps: 10,203 answers.
QByteArray Order100File()
{
  QByteArray Text = "100\n";
  for (int I = 1; I <= 100; ++I) {
    for (int J = 1; J <= 100; ++J)
      Text += I == J ? "200\n" : "1\n";
    Text += QByteArray::number(I) + "\n";
  }
  Text += "50\n";
  for (int I = 1; I <= 100; ++I)
    Text += "0\n";
  return Text + "1e-12\n";
}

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

  void screenReaderNamesTheWindow()
  {
    QCOMPARE(AccessibleRole(Form), QAccessible::Window);
    QCOMPARE(AccessibleName(Form), QStringLiteral("Método Jacobi"));
    QCOMPARE(AccessibleRole(Form->Memo1), QAccessible::EditableText);
    QCOMPARE(AccessibleName(Form->Memo1), QStringLiteral("Transcrição"));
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
    QCOMPARE(User.Captions,
             QStringList({"Ordem da Matriz = ", "Matriz", "Matriz", "Vetor b", "Matriz", "Matriz",
                          "Vetor b", "Número de iterações", "Solução inicial",
                          "Solução inicial", "Tolerância"}));
    QCOMPARE(User.Prompts, QStringList({"Ordem", "a[1,1]", "a[1,2]", "b[1]", "a[2,1]", "a[2,2]",
                                        "b[2]", "", "x1", "x2", ""}));
    QCOMPARE(User.Defaults, QStringList(11, QString()));
    // A screen reader names each edit box by its prompt, by the caption
    // where the prompt is empty; the prompt's label labels the edit box.
    const QStringList Names = {"Ordem",  "a[1,1]", "a[1,2]",    "b[1]",
                               "a[2,1]", "a[2,2]", "b[2]",      "Número de iterações",
                               "x1",     "x2",     "Tolerância"};
    QCOMPARE(User.EditNames, Names);
    QCOMPARE(User.EditLabels, User.Prompts);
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
    QTest::keyClick(Form->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Memo(), AfterRun);
    // What the user types afterwards is undone as usual.
    QTest::keyClicks(Form->Memo1, "xy");
    QCOMPARE(Memo(), AfterRun + "xy");
    QTest::keyClick(Form->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Form->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Memo(), AfterRun);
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

  // Opens the memo's context menu, as a right click does, and chooses
  // Command there, User answering the menu and the file dialog with Path.
  void FromMemoMenu(TUser& User, const QString& Command, const QString& Path = {})
  {
    User.MenuChoice = Command;
    User.FileChoice = Path;
    const QPoint At(20, 20);
    QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Form->Memo1->viewport()->mapToGlobal(At));
    QCoreApplication::sendEvent(Form->Memo1->viewport(), &Event);
  }

  void memoMenuHasTheAnswerFiles()
  {
    TUser User({});
    FromMemoMenu(User, "Salvar respostas…");
    // The memo's own commands first, then the answer files', then the last
    // run's history.
    QVERIFY(User.MenuTexts.contains("Copy\tCtrl+C") || User.MenuTexts.contains("Copy"));
    QCOMPARE(User.MenuTexts.mid(User.MenuTexts.size() - 3),
             QStringList({"Abrir respostas…", "Salvar respostas…", "Convergência…"}));
    // Nothing to save before the first run.
    QVERIFY(!User.ChoiceEnabled);
    QVERIFY(User.FileDialogTitles.isEmpty());
    QVERIFY(Form->LastAnswers().empty());
  }

  void answerFilesRunAsInTheConsole_data()
  {
    QTest::addColumn<QString>("File");
    QTest::addColumn<QString>("Way");
    const QStringList Files = QDir(AnswersDir).entryList({"*.txt"}, QDir::Files, QDir::Name);
    QVERIFY(Files.size() >= 10);
    for (const QString& File : Files)
      for (const char* Way : {"menu", "drop on the memo", "drop on the window"})
        QTest::newRow(qPrintable(File + ", " + Way)) << File << QString(Way);
  }

  void answerFilesRunAsInTheConsole()
  {
    QFETCH(QString, File);
    QFETCH(QString, Way);
    const TConsoleRun Console = RunConsole(AnswerFile(File));
    TUser User({});
    if (Way == "menu")
      FromMemoMenu(User, "Abrir respostas…", AnswerFile(File));
    else
      QVERIFY(DropFile(Way == "drop on the window" ? static_cast<QWidget*>(Form)
                                                    : Form->Memo1->viewport(),
                       AnswerFile(File)));
    // No dialog asked; the transcript and the error are the console's.
    QCOMPARE(User.Captions, QStringList());
    QCOMPARE(Memo(), Console.Out);
    QCOMPARE(User.Boxes, Console.Status == 0 ? 0 : 1);
    QCOMPARE(User.ErrorText, Console.Err);
    if (Way == "menu")
      QCOMPARE(User.FileDialogTitles, QStringList{"Abrir respostas"});
    QVERIFY(!Form->LastAnswers().empty());
  }

  void order100FileRunsWithoutADialog()
  {
    const QTemporaryDir Folder;
    const QString Path = WriteFile(Folder, "order-100.txt", Order100File());
    const TConsoleRun Console = RunConsole(Path);
    QCOMPARE(Console.Status, 0);
    TUser User({});
    QVERIFY(DropFile(Form, Path));
    QCOMPARE(User.Captions, QStringList());
    QCOMPARE(User.Boxes, 0);
    QCOMPARE(Memo(), Console.Out);
    QCOMPARE(Form->LastAnswers().size(), std::size_t(10203));
  }

  void savedAnswersRunAgain_data()
  {
    QTest::addColumn<QStringList>("Typed");
    QTest::addColumn<QString>("File");
    QTest::addColumn<QByteArray>("Saved");
    const QByteArray Worked = "2\n4\n1\n1\n2\n3\n2\n25\n0\n0\n0,0001\n";
    QTest::newRow("typed") << WorkedAnswers << QString() << Worked;
    QTest::newRow("typed, Escape at a[2,1]")
        << QStringList{"2", "4", "1", "1", "<Escape>"} << QString() << QByteArray("2\n4\n1\n1\n\n");
    QTest::newRow("typed with spaces") << QStringList{" 1", "2 ", "1", "3", "0", "1 "} << QString()
                                       << QByteArray(" 1\n2 \n1\n3\n0\n1 \n");
    QTest::newRow("read with CR LF") << QStringList() << "crlf-lone-cr.txt" << Worked;
    QTest::newRow("read with a byte-order mark") << QStringList() << "bom.txt" << Worked;
    QTest::newRow("read, ending early") << QStringList() << "ends-early.txt"
                                        << QByteArray("2\n4\n1\n1\n\n");
    QTest::newRow("read, empty") << QStringList() << "empty.txt" << QByteArray("\n");
    QTest::newRow("read, long answers") << QStringList() << "long-answers.txt"
                                        << ReadFile(AnswerFile("long-answers.txt"));
    QTest::newRow("read, an order above 100") << QStringList() << "order-101.txt"
                                              << QByteArray("101\n");
  }

  void savedAnswersRunAgain()
  {
    QFETCH(QStringList, Typed);
    QFETCH(QString, File);
    QFETCH(QByteArray, Saved);
    // Step 1: a run, typed or read.
    QString Transcript, Error;
    {
      TUser User(Typed);
      if (File.isEmpty())
        Execute(User);
      else
        QVERIFY(DropFile(Form, AnswerFile(File)));
      Transcript = Memo();
      Error = User.ErrorText;
    }
    // Step 2: its answers saved with "Salvar respostas…".
    const QTemporaryDir Folder;
    const QString Path = Folder.filePath("respostas.txt");
    {
      TUser User({});
      FromMemoMenu(User, "Salvar respostas…", Path);
      QVERIFY(User.ChoiceEnabled);
      QCOMPARE(User.FileDialogTitles, QStringList{"Salvar respostas"});
      QCOMPARE(User.Boxes, 0);
    }
    QCOMPARE(ReadFile(Path), Saved);
    // Step 3: the saved file gives the same transcript and error again.
    Form->Button1Click(Form->Button1);
    TUser Again({});
    FromMemoMenu(Again, "Abrir respostas…", Path);
    QCOMPARE(Again.Captions, QStringList());
    QCOMPARE(Memo(), Transcript);
    QCOMPARE(Again.ErrorText, Error);
  }

  void badFilesAreRefused_data()
  {
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Box");
    QTest::newRow("a NUL byte") << QByteArray("2\n4\n1\0\n", 7)
                                << "The file is not text: line 3 holds a NUL byte.";
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                               << "The file is not text: line 1 is not UTF-8.";
    QTest::newRow("Latin-1") << QByteArray("1\n1,5\xB2\n")
                             << "The file is not text: line 2 is not UTF-8.";
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE" "2\0\n\0", 6)
                            << "The file is not text: line 1 is not UTF-8.";
    QByteArray Large = QByteArray("1\n").repeated(qsizetype(MaxAnswerFileSize / 2));
    QTest::newRow("too large") << Large + "1"
                               << "The file is larger than 16 MiB (16,777,216 bytes), the most "
                                  "an answer file may hold.";
  }

  void badFilesAreRefused()
  {
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Box);
    const QTemporaryDir Folder;
    const QString Path = WriteFile(Folder, "bad.txt", Bytes);
    // Text typed by the user and a run already in the memo.
    QTest::keyClicks(Form->Memo1, "abc");
    {
      TUser User(WorkedAnswers);
      Execute(User);
    }
    const QString Before = Memo();
    const std::vector<std::string> AnswersBefore = Form->LastAnswers();
    for (const char* Way : {"menu", "drop"}) {
      TUser User({});
      if (QByteArray(Way) == "menu")
        FromMemoMenu(User, "Abrir respostas…", Path);
      else
        QVERIFY(DropFile(Form->Memo1->viewport(), Path));
      QCOMPARE(User.Boxes, 1);
      QCOMPARE(User.ErrorText, Box);
      QCOMPARE(User.Captions, QStringList());
      QCOMPARE(Memo(), Before);
      QVERIFY(Form->LastAnswers() == AnswersBefore);
    }
  }

  void unreadableFilesAreRefused()
  {
    const QTemporaryDir Folder;
    for (const auto& [Path, Box] : std::vector<std::pair<QString, QString>>{
             {Folder.filePath("missing.txt"), "The file cannot be read: No such file or directory."},
             {Folder.path(), "The file cannot be read: file to open is a directory."},
         }) {
      TUser User({});
      Form->RunAnswerFile(Path);
      QCOMPARE(User.Boxes, 1);
      QCOMPARE(User.ErrorText, Box);
      QVERIFY(Memo().isEmpty());
    }
  }

  void onlyOneLocalFileIsTaken()
  {
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(AnswerFile("worked.txt")),
                  QUrl::fromLocalFile(AnswerFile("bom.txt"))});
    QDragEnterEvent Several(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    Several.ignore();
    QCoreApplication::sendEvent(Form, &Several);
    QVERIFY(!Several.isAccepted());
    Data.setUrls({QUrl("https://jacobi.example.org/worked.txt")});
    QDragEnterEvent Remote(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    Remote.ignore();
    QCoreApplication::sendEvent(Form, &Remote);
    QVERIFY(!Remote.isAccepted());
    QVERIFY(Memo().isEmpty());
  }

  // Several files dropped on the memo, as a file manager drags them (their
  // addresses, and their paths as text): nothing is run, nothing pasted.
  void severalFilesDroppedOnTheMemoDoNothing()
  {
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(AnswerFile("worked.txt")),
                  QUrl::fromLocalFile(AnswerFile("bom.txt"))});
    Data.setText(AnswerFile("worked.txt") + u'\n' + AnswerFile("bom.txt"));
    QWidget* Target = Form->Memo1->viewport();
    const QPoint Centre = Target->rect().center();
    QDragEnterEvent Enter(Centre, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Enter);
    QDragMoveEvent Move(Centre, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Move);
    QDropEvent Drop(QPointF(Centre), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Drop);
    QCoreApplication::processEvents();
    QVERIFY(!Drop.isAccepted());
    QCOMPARE(Memo(), QString());
    QVERIFY(Form->LastAnswers().empty());
  }

  void noSecondFileDuringARun()
  {
    const QTemporaryDir Folder;
    // Tolerance 0 never passes: only "Parar" ends these sweeps.
    const QString Endless = WriteFile(Folder, "endless.txt", "1\n2\n1\n2147483647\n0\n0\n");
    int Taken = 0;
    {
      TUser User({});
      User.ProgressAction = "Parar";
      User.DuringSweeps = [&] {
        Taken += DropFile(Form->Memo1->viewport(), AnswerFile("worked.txt"));
        Taken += DropFile(Form, AnswerFile("worked.txt"));
        Form->RunAnswerFile(AnswerFile("worked.txt"));
      };
      QVERIFY(DropFile(Form, Endless));
      QCOMPARE(Taken, 0);
      QCOMPARE(User.Boxes, 1);
      QVERIFY(User.ErrorText.startsWith("The iteration was stopped after "));
      QCOMPARE(Memo(), Joined({"A ordem da matriz é 1", R43, "a[1,1]= 2", "b[1]= 1", R43, "",
                               "Número de iteraçoes = 2147483647", "", "Solução inicial", "x[1]= 0",
                               "Tolerância = 0"}));
      QVERIFY(Form->LastAnswers() ==
              (std::vector<std::string>{"1", "2", "1", "2147483647", "0", "0"}));
    }
    // Nor while a typed run asks.
    Form->Button1Click(Form->Button1);
    {
      TUser User(WorkedAnswers);
      User.BeforeAnswer = [&] { Taken += DropFile(Form, AnswerFile("bad-number.txt")); };
      Execute(User);
      QCOMPARE(Taken, 0);
      QCOMPARE(Memo(), WorkedTranscript);
    }
    // Afterwards a drop runs again.
    TUser User({});
    QVERIFY(DropFile(Form, AnswerFile("worked.txt")));
    QCOMPARE(Memo(), WorkedTranscript + WorkedTranscript);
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
