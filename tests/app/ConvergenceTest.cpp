// "Convergência…": the last run's history beside the window, reached through
// the memo's context menu, as a user reaches it.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "Convergence.h"
#include "Unit1.h"

namespace {

// The worked example's history, as jacobi-console --trace writes it.
const char* const WorkedCsv =
    "sweep;x1;x2;change;residual;relative_change\n"
    "0;0;0;;2;\n"
    "1;0,25;0,5;0,5;0,5;1\n"
    "2;0,125;0,583333333333333;0,125;0,0833333333333335;0,214285714285714\n"
    "3;0,104166666666667;0,597222222222222;0,0208333333333333;0,0138888888888888;"
    "0,0348837209302326\n"
    "4;0,100694444444444;0,599537037037037;0,00347222222222221;0,00231481481481488;"
    "0,00579150579150577\n"
    "5;0,100115740740741;0,599922839506173;0,000578703703703692;0,000385802469135887;"
    "0,000964630225080367\n"
    "6;0,100019290123457;0,599987139917695;9,64506172839719E-5;6,43004115226109E-5;"
    "0,000160754474332904\n";

// Types each answer into the dialog that asks for it and presses Return;
// out of answers, presses Escape.
class TAnswers : public QObject {
public:
  explicit TAnswers(QStringList Answers) : Answers(std::move(Answers))
  {
    connect(&Timer, &QTimer::timeout, this, [this] {
      QWidget* Modal = QApplication::activeModalWidget();
      if (Modal == nullptr || Modal->property("answered").toBool())
        return;
      Modal->setProperty("answered", true);
      auto* Edit = Modal->findChild<QLineEdit*>();
      if (Edit == nullptr || this->Answers.isEmpty()) {
        QTest::keyClick(Modal, Qt::Key_Escape);
        return;
      }
      QTest::keyClicks(Edit, this->Answers.takeFirst());
      QTest::keyClick(Edit, Qt::Key_Return);
    });
    Timer.start(0);
  }

private:
  QStringList Answers;
  QTimer Timer;
};

// Opens the memo's context menu and picks "Convergência…".
void PickConvergenceFromTheMenu(TForm1& Form)
{
  QTimer::singleShot(0, &Form, [] {
    auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(Menu != nullptr);
    for (QAction* Action : Menu->actions())
      if (Action->text() == QStringLiteral("Convergência…")) {
        Menu->setActiveAction(Action);
        QTest::keyClick(Menu, Qt::Key_Return);
        return;
      }
    QFAIL("no Convergência… in the menu");
  });
  const QPoint Where = Form.Memo1->viewport()->rect().center();
  emit Form.Memo1->customContextMenuRequested(Where);
}

}  // namespace

class ConvergenceTest : public QObject {
  Q_OBJECT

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

  void beforeAnyRunSaysSo()
  {
    PickConvergenceFromTheMenu(*Form);
    QVERIFY(Form->Convergence != nullptr);
    QVERIFY(Form->Convergence->isVisible());
    QCOMPARE(Form->Convergence->CheckText(), QStringLiteral("Nenhuma execução chegou às iterações."));
    QVERIFY(!Form->Convergence->SaveButton->isEnabled());
  }

  void workedExampleHistoryIsTheConsoles()
  {
    Run({"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"});
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    QCOMPARE(QString::fromStdString(Window->Csv()), QString::fromUtf8(WorkedCsv));
    QVERIFY(Window->CheckText().startsWith(
        QStringLiteral("A matriz é estritamente diagonal dominante")));
    // The table: a row a sweep, with its headers; the window is not modal.
    const QAbstractItemModel* Model = Window->Table->model();
    QCOMPARE(Model->rowCount(), 7);
    QCOMPARE(Model->columnCount(), 5);
    QCOMPARE(Model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Iteração"));
    QCOMPARE(Model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Resíduo"));
    QCOMPARE(Model->index(6, 1).data().toString(), QStringLiteral("0,100019290123457"));
    QCOMPARE(Model->index(0, 3).data().toString(), QString());
    QVERIFY(!Window->isModal());
    QVERIFY(Window->SaveButton->isEnabled());

    // Saved, the file holds the same bytes.
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("iteracoes.csv"));
    QVERIFY(Window->SaveCsv(Path));
    QFile Saved(Path);
    QVERIFY(Saved.open(QIODevice::ReadOnly));
    QCOMPARE(Saved.readAll(), QByteArray(WorkedCsv));

    // The next run, open window and all, shows its own history; a run that
    // ends before its sweeps has none.
    Run({"1", "2", "4", "0", "7", "0"});
    QTRY_VERIFY(Window->Ready());
    QCOMPARE(QString::fromStdString(Window->Csv()),
             QStringLiteral("sweep;x1;change;residual;relative_change\n0;7;;10;\n"));
    Run({"x"});
    QCOMPARE(Window->CheckText(), QStringLiteral("Nenhuma execução chegou às iterações."));
  }

  void aRunFromAnAnswerFileHasItsHistory()
  {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("worked.txt"));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write("2\n4\n1\n1\n2\n3\n2\n25\n0\n0\n0,0001\n");
    File.close();
    Form->RunAnswerFile(Path);
    PickConvergenceFromTheMenu(*Form);
    QTRY_VERIFY(Form->Convergence->Ready());
    QCOMPARE(QString::fromStdString(Form->Convergence->Csv()), QString::fromUtf8(WorkedCsv));
  }

  void closingTheWindowClosesTheHistory()
  {
    PickConvergenceFromTheMenu(*Form);
    QVERIFY(Form->Convergence->isVisible());
    Form->close();
    QVERIFY(!Form->Convergence->isVisible());
  }

private:
  void Run(const QStringList& Answers)
  {
    TAnswers User(Answers);
    Form->Button2->click();
  }

  TForm1* Form = nullptr;
};

int main(int argc, char* argv[])
{
  // "," as the decimal separator, as in the worked example.
  qputenv("LC_ALL", "pt_BR.UTF-8");
  QApplication Application(argc, argv);
  ConvergenceTest Test;
  return QTest::qExec(&Test, argc, argv);
}
#include "ConvergenceTest.moc"
