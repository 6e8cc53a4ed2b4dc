// Answer files, opened from the memo's menu or dropped on the window: run
// as the console runs them, saved and run again, bad ones refused.
#include <QtTest>

#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>

#include <utility>

#include "Answers.h"
#include "WindowFixture.h"

namespace {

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

class AnswerFilesTest : public TWindowFixture {
  Q_OBJECT

private:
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

private slots:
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
    QTest::newRow("read, ending early")
        << QStringList() << "ends-early.txt" << QByteArray("2\n4\n1\n1\n\n");
    QTest::newRow("read, empty") << QStringList() << "empty.txt" << QByteArray("\n");
    QTest::newRow("read, long answers")
        << QStringList() << "long-answers.txt" << ReadFile(AnswerFile("long-answers.txt"));
    QTest::newRow("read, an order above 100")
        << QStringList() << "order-101.txt" << QByteArray("101\n");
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
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "2\0\n\0",
                                          6)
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
             {Folder.filePath("missing.txt"),
              "The file cannot be read: No such file or directory."},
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
};

int main(int argc, char** argv)
{
  return RunWindowTest<AnswerFilesTest>(argc, argv);
}

#include "AnswerFilesTest.moc"
