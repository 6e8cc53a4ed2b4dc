// "Convergência…": the last run's history beside the window, reached through
// the memo's context menu, as a user reaches it.
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Convergence.h"
#include "ErrorBox.h"
#include "Platform.h"
#include "Unit1.h"
#include "WindowFixture.h"
#include "WorkView.h"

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
      if (QString(Action->text()).remove(u'&') == QStringLiteral("Convergência…")) {
        Menu->setActiveAction(Action);
        QTest::keyClick(Menu, Qt::Key_Return);
        return;
      }
    QFAIL("no Convergência… in the menu");
  });
  const QPoint Where = Form.Memo1->viewport()->rect().center();
  emit Form.Memo1->customContextMenuRequested(Where);
}

// Each sweep's largest change and residual (NaN: no change, as sweep 0 has
// none).
using TValues = std::vector<std::pair<double, double>>;

// Sweeps of order 1 with these values, for the chart alone.
std::shared_ptr<const TRunHistory> MadeHistory(const TValues& Values)
{
  auto History = std::make_shared<TRunHistory>();
  History->Order = 1;
  for (const auto& [Change, Residual] : Values) {
    TSweepRecord Sweep;
    Sweep.Sweep = History->SweepCount = std::int32_t(History->Sweeps.size());
    Sweep.X = {0};
    Sweep.Change = Change;
    Sweep.Residual = Residual;
    History->Sweeps.push_back(Sweep);
  }
  return History;
}

// The contrast ratio of two colours as the accessibility guidelines define
// it, from their relative luminances.
double ContrastRatio(QColor One, QColor Other)
{
  const auto Luminance = [](QColor Colour) {
    double Sum = 0;
    const double Weights[] = {0.2126, 0.7152, 0.0722};
    const double Channels[] = {Colour.redF(), Colour.greenF(), Colour.blueF()};
    for (int K = 0; K < 3; ++K)
      Sum += Weights[K] * (Channels[K] <= 0.04045 ? Channels[K] / 12.92
                                                  : std::pow((Channels[K] + 0.055) / 1.055, 2.4));
    return Sum;
  };
  const double A = Luminance(One), B = Luminance(Other);
  return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05);
}

// The schemes the charts are held in: a light and two dark ones, each a
// background and a text colour.
void AddSchemes()
{
  QTest::addColumn<QColor>("Base");
  QTest::addColumn<QColor>("Text");
  QTest::newRow("light") << QColor(255, 255, 255) << QColor(0, 0, 0);
  QTest::newRow("dark") << QColor(30, 30, 30) << QColor(230, 230, 230);
  QTest::newRow("dark blue") << QColor(25, 35, 60) << QColor(220, 225, 235);
}

void UseScheme(QWidget& Widget, QColor Base, QColor Text)
{
  QPalette Palette = Widget.palette();
  Palette.setColor(QPalette::Base, Base);
  Palette.setColor(QPalette::Text, Text);
  Palette.setColor(QPalette::WindowText, Text);
  Widget.setPalette(Palette);
}

// Watches for a box while Act runs: its caption and text (the error box's,
// or any other message box's).
std::pair<QString, QString> ErrorBoxOf(const std::function<void()>& Act)
{
  std::pair<QString, QString> Seen;
  QTimer Timer;
  QObject::connect(&Timer, &QTimer::timeout, [&] {
    auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (Box == nullptr || !Seen.first.isEmpty())
      return;
    const auto* Error = qobject_cast<TErrorBox*>(Box);
    const auto* Message = qobject_cast<QMessageBox*>(Box);
    Seen = {Box->windowTitle(), Error != nullptr     ? Error->Text()
                                : Message != nullptr ? Message->text()
                                                     : QString()};
    Box->close();
  });
  Timer.start(0);
  Act();
  return Seen;
}

// An order-100 system, sweeps until the limit (tolerance 0), as an answer
// file.
QByteArray Order100Sweeps(int Sweeps)
{
  QByteArray Text = "100\n";
  for (int I = 1; I <= 100; ++I) {
    for (int J = 1; J <= 100; ++J)
      Text += I == J ? "200\n" : "1\n";
    Text += QByteArray::number(I) + "\n";
  }
  Text += QByteArray::number(Sweeps) + "\n";
  for (int I = 1; I <= 100; ++I)
    Text += "0\n";
  return Text + "0\n";
}

// Text written into Name in Folder; its path.
QString AnswerFile(const QTemporaryDir& Folder, const QString& Name, const QByteArray& Text)
{
  const QString Path = Folder.filePath(Name);
  QFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
    qFatal("cannot write %s", qPrintable(Path));
  return Path;
}

// The worked example's answers, and systems of the course's exercises.
const QStringList& Worked = WorkedAnswers;
// x1 + 2·x2 = 3, 3·x1 + x2 = 4: dominant with its rows swapped.
const QStringList Diverging = {"2", "1", "2", "3", "3", "1", "4", "100", "0", "0", "0,000001"};
// Sassenfeld's criterion holds, the row criterion does not.
const QStringList SassenfeldAlone = {"2", "1",  "0,5", "1,5", "2",     "2",
                                     "4", "50", "0",   "0",   "0,0001"};
const QStringList ZeroDiagonal = {"2", "0", "1", "1", "2", "3", "2", "25", "0", "0", "0,1"};
// Jacobi converges, the in-place sweeps diverge; then the other way round.
const QStringList JacobiAlone = {"3", "1", "2", "-2", "1",   "1", "1", "1", "3",
                                 "2", "2", "1", "5",  "100", "0", "0", "0", "0,000001"};
const QStringList GaussSeidelAlone = {"3",  "2",  "-1", "1", "1",   "2", "2", "2", "3",
                                      "-1", "-1", "2",  "1", "100", "0", "0", "0", "0,000001"};
// The course's exercise, from its guess (0,7; -1,6; 0,6).
const QStringList Exercise = {"3",  "10", "2",   "1",    "7",   "1",   "5",  "1",    "-8", "2",
                              "3",  "10", "6",   "25",   "0,7", "-1,6", "0,6", "0,001"};

// The console's run of Answers (a line each, "," the separator) with More
// options: what it writes to standard error, and into the file that
// Option (--report, --reorder, --trace) names.
struct TConsoleFiles {
  QString Err;
  QByteArray File;
};

TConsoleFiles RunConsole(const QStringList& Answers, const QString& Option,
                         const QStringList& More = {})
{
  QTemporaryDir Folder;
  const QString Path = Folder.filePath(QStringLiteral("written"));
  QProcess Console;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert("LC_ALL", "C");
  Console.setProcessEnvironment(Environment);
  Console.start(QStringLiteral(JACOBI_CONSOLE), QStringList{"--decimal-separator", ",", "--check"} +
                                                    More + QStringList{Option, Path});
  Console.write((Answers.join(u'\n') + u'\n').toUtf8());
  Console.closeWriteChannel();
  if (!Console.waitForFinished(120000))
    qFatal("the console did not finish");
  TConsoleFiles Result{QString::fromUtf8(Console.readAllStandardError()), {}};
  QFile Written(Path);
  if (Written.open(QIODevice::ReadOnly))
    Result.File = Written.readAll();
  return Result;
}

QByteArray ReadAll(const QString& Path)
{
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A table's cells, a row a text, the cells between "|".
QStringList TableRows(const QTableWidget* Table)
{
  QStringList Rows;
  for (int Row = 0; Row < Table->rowCount(); ++Row) {
    QStringList Cells;
    for (int Column = 0; Column < Table->columnCount(); ++Column)
      Cells += Table->item(Row, Column) != nullptr ? Table->item(Row, Column)->text() : QString();
    Rows += Cells.join(u'|');
  }
  return Rows;
}

// A colour as a reader with a kind of colour blindness sees it (Machado,
// Oliveira and Fernandes' matrices at full severity, on linear RGB), as
// sRGB channels between 0 and 1.
using TVision = std::array<std::array<double, 3>, 3>;
const TVision Visions[] = {
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {{{0.152286, 1.052583, -0.204868},
      {0.114503, 0.786281, 0.099216},
      {-0.003882, -0.048116, 1.051998}}},  // protanopia
    {{{0.367322, 0.860646, -0.227968},
      {0.280085, 0.672501, 0.047413},
      {-0.011820, 0.042940, 0.968881}}},  // deuteranopia
    {{{1.255528, -0.076749, -0.178779},
      {-0.078411, 0.930809, 0.147602},
      {0.004733, 0.691367, 0.303900}}},  // tritanopia
};

std::array<double, 3> SeenAs(QColor Colour, const TVision& Vision)
{
  const double Channels[] = {Colour.redF(), Colour.greenF(), Colour.blueF()};
  std::array<double, 3> Linear{}, Seen{};
  for (int K = 0; K < 3; ++K)
    Linear[std::size_t(K)] =
        Channels[K] <= 0.04045 ? Channels[K] / 12.92 : std::pow((Channels[K] + 0.055) / 1.055, 2.4);
  for (std::size_t I = 0; I < 3; ++I) {
    double Sum = 0;
    for (std::size_t J = 0; J < 3; ++J)
      Sum += Vision[I][J] * Linear[J];
    Sum = std::clamp(Sum, 0.0, 1.0);
    Seen[I] = Sum <= 0.0031308 ? 12.92 * Sum : 1.055 * std::pow(Sum, 1 / 2.4) - 0.055;
  }
  return Seen;
}

}  // namespace

class ConvergenceTest : public TWindowFixture {
  Q_OBJECT

private slots:
  void beforeAnyRunSaysSo()
  {
    PickConvergenceFromTheMenu(*Form);
    QVERIFY(Form->Convergence != nullptr);
    QVERIFY(Form->Convergence->isVisible());
    QCOMPARE(Form->Convergence->CheckText(),
             QStringLiteral("Nenhuma execução chegou às iterações."));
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
    QCOMPARE(Model->columnCount(), 6);
    QCOMPARE(Model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Iteração"));
    QCOMPARE(Model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Resíduo"));
    QCOMPARE(Model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Variação relativa"));
    QCOMPARE(Model->index(6, 1).data().toString(), QStringLiteral("0,100019290123457"));
    QCOMPARE(Model->index(0, 3).data().toString(), QString());
    QCOMPARE(Model->index(0, 5).data().toString(), QString());
    QCOMPARE(Model->index(2, 5).data().toString(), QStringLiteral("0,214285714285714"));
    QVERIFY(Window->OmittedNote->isHidden());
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

  // Every cell fits its column, as the cells' own size hints say, though
  // the widths are set from each column's longest text alone.
  void everyCellFitsItsColumn()
  {
    // The iterate grows by about 2 a sweep: texts of every width.
    Run({"2", "1", "2", "3", "-1,5", "4", "5", "60", "0,1", "-0,3", "0"});
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    const QAbstractItemModel* Model = Window->Table->model();
    QVERIFY(Model->rowCount() > 20);
    const QAbstractItemView* View = Window->Table;
    for (int Column = 0; Column < Model->columnCount(); ++Column)
      QVERIFY2(Window->Table->columnWidth(Column) >= View->sizeHintForColumn(Column),
               qPrintable(QStringLiteral("column %1: %2 < %3")
                              .arg(Column)
                              .arg(Window->Table->columnWidth(Column))
                              .arg(View->sizeHintForColumn(Column))));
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

  // Tab and Shift+Tab leave the table; Escape closes the window, from any
  // part of it; Ctrl+C copies the cells selected.
  void keysOfTheHistory()
  {
    Run({"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"});
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    for (const Qt::Key Key : {Qt::Key_Tab, Qt::Key_Backtab}) {
      Window->Table->setFocus();
      QCOMPARE(Window->focusWidget(), Window->Table);
      QTest::keyClick(Window->Table, Key);
      QVERIFY(Window->focusWidget() != Window->Table);
    }
    const QAbstractItemModel* Model = Window->Table->model();
    Window->Table->selectionModel()->select(QItemSelection(Model->index(1, 1), Model->index(2, 2)),
                                            QItemSelectionModel::ClearAndSelect);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Window->Table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("0,25\t0,5\n0,125\t0,583333333333333"));
    for (QWidget* Part : std::initializer_list<QWidget*>{Window->Table, Window->Check}) {
      PickConvergenceFromTheMenu(*Form);
      QVERIFY(Window->isVisible());
      QTest::keyClick(Part, Qt::Key_Escape);
      QVERIFY(!Window->isVisible());
    }
  }

  // Shift+F10 opens the memo's menu as the Menu key does, and
  // "Convergência…" has an access key of its own there.
  void shiftF10AndTheAccessKeyOpenTheHistory()
  {
    QStringList Keys;
    QChar Key;
    QTimer::singleShot(0, Form, [&] {
      auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (Menu == nullptr)
        return;
      for (QAction* Action : Menu->actions()) {
        const QString Text = Action->text();
        const qsizetype Amp = Text.indexOf(u'&');
        if (Amp < 0 || Amp + 1 >= Text.size())
          continue;
        Keys += Text.mid(Amp + 1, 1).toLower();
        if (QString(Text).remove(u'&') == QStringLiteral("Convergência…"))
          Key = Text[Amp + 1].toLower();
      }
      if (!Key.isNull())
        QTest::keyClick(Menu, char(Key.toLatin1()));
      else
        Menu->close();
    });
    QTest::keyClick(Form->Memo1, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(!Key.isNull());
    QCOMPARE(Keys.count(QString(Key)), 1);
    QVERIFY(Form->Convergence != nullptr);
    QVERIFY(Form->Convergence->isVisible());
  }

  // What a screen reader meets: a window and a chart (not fillers), the
  // check's sentences one by one.
  void screenReaderReadsTheHistory()
  {
    Run({"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"});
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    QCOMPARE(QAccessible::queryAccessibleInterface(Window)->role(), QAccessible::Window);
    QCOMPARE(QAccessible::queryAccessibleInterface(Window->Chart)->role(), QAccessible::Chart);
    QAccessibleInterface* Check = QAccessible::queryAccessibleInterface(Window->Check);
    QCOMPARE(Check->text(QAccessible::Name), QStringLiteral("Verificação do sistema"));
    QStringList Heard;
    for (int K = 0; K < Check->childCount(); ++K)
      Heard += Check->child(K)->text(QAccessible::Name);
    QCOMPARE(Heard.join(u'\n'), Window->CheckText());
    QVERIFY(Heard.size() >= 2);
    QVERIFY(Heard.front().startsWith(QStringLiteral("A matriz é estritamente diagonal dominante")));
  }

  // A run with the window open updates it in place: the main window keeps
  // the focus.
  void aRunLeavesTheFocusWhereItIs()
  {
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->isActiveWindow());
    Form->activateWindow();
    QTRY_VERIFY(Form->isActiveWindow());
    Run({"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"});
    QTRY_VERIFY(Window->Ready());
    QVERIFY(Window->isVisible());
    QVERIFY(!Window->isActiveWindow());
  }

  // Closing the window stops the making of its history; opening it again
  // on the same run shows the history made, without making it again.
  void closingStopsTheReplayAndReopeningKeepsIt()
  {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("long.txt"));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Order100Sweeps(5000));
    File.close();
    Form->RunAnswerFile(Path);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QVERIFY(Window->Replaying());
    Window->close();
    QVERIFY(!Window->Replaying());
    QVERIFY(!Window->Ready());
    PickConvergenceFromTheMenu(*Form);
    QTRY_VERIFY(Window->Ready());
    Window->close();
    PickConvergenceFromTheMenu(*Form);
    QVERIFY(Window->Ready());
    QVERIFY(!Window->Replaying());
  }

  // A file that cannot be written: the error box of the answer files, in
  // English under the application's title.
  void saveErrorIsTheAnswerFilesOne()
  {
    Run({"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"});
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("missing/iteracoes.csv"));
    const auto Csv = ErrorBoxOf([&] { QVERIFY(!Window->SaveCsv(Path)); });
    const auto Answers = ErrorBoxOf([&] { QVERIFY(!Form->SaveAnswers(Path)); });
    QCOMPARE(Csv.first, ApplicationTitle(QCoreApplication::applicationFilePath()));
    QCOMPARE(Csv, Answers);
    QVERIFY(Csv.second.startsWith(QStringLiteral("The file cannot be written: ")));
  }

  // More than 2,000 sweeps: a row between the first and the last ones
  // says which were left out, so does the note below; the first and the
  // last rows a click away.
  void leftOutSweepsAreSaid()
  {
    Run({"1", "2", "1", "2500", "0", "0"});
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    const QAbstractItemModel* Model = Window->Table->model();
    QCOMPARE(Model->rowCount(), 2002);
    QCOMPARE(Model->index(1000, 0).data().toString(), QStringLiteral("1000"));
    QCOMPARE(Model->index(1001, 0).data().toString(),
             QStringLiteral("Iterações 1001 a 1500 omitidas (500)"));
    QCOMPARE(Window->Table->columnSpan(1001, 0), Model->columnCount());
    QCOMPARE(Model->index(1002, 0).data().toString(), QStringLiteral("1501"));
    QCOMPARE(Model->index(2001, 0).data().toString(), QStringLiteral("2500"));
    QVERIFY(!Window->OmittedNote->isHidden());
    QVERIFY(Window->OmittedNote->text().startsWith(
        QStringLiteral("Iterações 1001 a 1500 omitidas (500)")));
    QVERIFY(Window->Table->accessibleDescription().contains(QStringLiteral("omitidas")));
    Window->LastButton->click();
    QCOMPARE(Window->Table->currentIndex().row(), 2001);
    const QRect Last = Window->Table->visualRect(Window->Table->currentIndex());
    QVERIFY(Window->Table->viewport()->rect().intersects(Last));
    QCOMPARE(Window->focusWidget(), Window->Table);
    Window->FirstButton->click();
    QCOMPARE(Window->Table->currentIndex().row(), 0);
    // So do Ctrl+End and Ctrl+Home in the table.
    QTest::keyClick(Window->Table, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Window->Table->currentIndex().row(), 2001);
    QTest::keyClick(Window->Table, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Window->Table->currentIndex().row(), 0);
  }

  // Every value that the table can write has its place on the value axis,
  // between marks written as the transcript writes numbers, each mark
  // whole and apart from the next.
  void chartReadsEveryValue_data()
  {
    QTest::addColumn<TValues>("Values");
    const double Nan = std::numeric_limits<double>::quiet_NaN(), Inf = HUGE_VAL;
    QTest::newRow("the worked example") << TValues{{Nan, 2}, {0.5, 0.5}, {0.125, 0.0833}};
    QTest::newRow("divergence past 1E35") << TValues{{Nan, 1}, {1e10, 1e20}, {1e40, 1e80}};
    QTest::newRow("the whole double range, zero and beyond")
        << TValues{{Nan, 1e-300}, {1e300, Inf}, {Inf, 0}, {0, 5e-324}, {1.7e308, 1}};
    QTest::newRow("millions") << TValues{{Nan, 1e6}, {2.5e6, 3e6}, {1e7, 9.9e6}};
    QTest::newRow("zeros alone") << TValues{{Nan, 0}, {0, 0}};
  }

  void chartReadsEveryValue()
  {
    QFETCH(TValues, Values);
    TChangeChart Chart;
    Chart.resize(Chart.sizeHint());
    Chart.SetHistory(MadeHistory(Values), U',');
    const QRectF Plot = Chart.PlotArea();
    const std::vector<TChartTick> Ticks = Chart.Ticks();
    QVERIFY(Ticks.size() >= 2);
    const QFontMetricsF Metrics(Chart.font());
    const QRegularExpression PowerOfTen(QStringLiteral("^(1E-?[0-9]+|0,0{0,2}1|10{0,15})$"));
    for (std::size_t K = 0; K < Ticks.size(); ++K) {
      const TChartTick& Tick = Ticks[K];
      const bool Band =
          Tick.Text == QStringLiteral("0") || Tick.Text == QStringLiteral(">1,79769313486232E308");
      QVERIFY2(Band || PowerOfTen.match(Tick.Text).hasMatch(), qPrintable(Tick.Text));
      QVERIFY2(Metrics.horizontalAdvance(Tick.Text) <= Plot.left() - 6, qPrintable(Tick.Text));
      QVERIFY(Tick.Y >= Plot.top() && Tick.Y <= Plot.bottom());
      if (K > 0)
        QVERIFY(Tick.Y - Ticks[K - 1].Y >= Metrics.height());
      const double Value =
          Tick.Text.startsWith(u'>') ? HUGE_VAL : QString(Tick.Text).replace(u',', u'.').toDouble();
      QCOMPARE(Chart.ValueY(Value), Tick.Y);
    }
    // Each value inside the plot, a larger one higher.
    std::vector<double> Shown;
    for (const auto& Sweep : Values)
      for (const double Value : {Sweep.first, Sweep.second})
        if (!std::isnan(Value))
          Shown.push_back(Value);
    std::sort(Shown.begin(), Shown.end());
    for (std::size_t K = 0; K < Shown.size(); ++K) {
      const double Y = Chart.ValueY(Shown[K]);
      QVERIFY(Y >= Plot.top() && Y <= Plot.bottom());
      if (K > 0 && Shown[K] > Shown[K - 1])
        QVERIFY(Y < Chart.ValueY(Shown[K - 1]));
    }
  }

  // In a light and a dark scheme, read from the pixels drawn: the axes and
  // their texts at least 4.5:1 against the background, every other colour
  // drawn at least 3:1.
  void chartColoursStandOut_data() { AddSchemes(); }

  void chartColoursStandOut()
  {
    QFETCH(QColor, Base);
    QFETCH(QColor, Text);
    TChangeChart Chart;
    UseScheme(Chart, Base, Text);
    Chart.resize(Chart.sizeHint());
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    Chart.SetHistory(MadeHistory({{Nan, 2}, {0.5, 0.5}, {0.125, 0.0833}, {0.02, 0.0139}}), U',');
    const QImage Image = Chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> Pixels;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        ++Pixels[Image.pixel(X, Y)];
    const QRgb Background =
        std::max_element(Pixels.begin(), Pixels.end(), [](const auto& A, const auto& B) {
          return A.second < B.second;
        })->first;
    QCOMPARE(QColor(Background), Base);
    // The colours drawn most, after the background's: the axes' (the frame,
    // the marks, the texts), then the two series'.
    std::vector<std::pair<int, QRgb>> Drawn;
    for (const auto& [Colour, Count] : Pixels)
      if (Colour != Background)
        Drawn.push_back({Count, Colour});
    std::sort(Drawn.rbegin(), Drawn.rend());
    QVERIFY(Drawn.size() >= 3);
    QCOMPARE(QColor(Drawn[0].second), Chart.AxisColour());
    QVERIFY(ContrastRatio(QColor(Drawn[0].second), QColor(Background)) >= 4.5);
    for (int Series = 1; Series <= 2; ++Series)
      QVERIFY2(ContrastRatio(QColor(Drawn[std::size_t(Series)].second), QColor(Background)) >= 3,
               qPrintable(QColor(Drawn[std::size_t(Series)].second).name()));
  }

  // On a 1024×600 screen all of the window shows, "Salvar CSV…" too; made
  // smaller than its parts, it scrolls rather than laying the table over
  // the chart's labels.
  void smallScreens()
  {
    Run({"2", "4", "1", "1", "2", "3", "2", "25", "0", "0", "0,0001"});
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    const QRect Free = Window->screen()->availableGeometry();
    QCOMPARE(Free.size(), QSize(1024, 600));
    QVERIFY(Window->frameGeometry().height() <= Free.height());
    const auto Showing = [&](QWidget* Part) {
      const QRect Where(Part->mapTo(Window, QPoint(0, 0)), Part->size());
      const QRect Seen(Window->Scroll->viewport()->mapTo(Window, QPoint(0, 0)),
                       Window->Scroll->viewport()->size());
      return Window->rect().contains(Where) && Seen.contains(Where);
    };
    QVERIFY(Showing(Window->SaveButton));
    QVERIFY(Showing(Window->Chart));
    Window->resize(500, 340);
    QApplication::processEvents();
    QCOMPARE(Window->size(), QSize(500, 340));
    QVERIFY(Window->Chart->geometry().bottom() < Window->Table->geometry().top());
    QVERIFY(Window->Chart->height() >= Window->Chart->minimumHeight());
  }

  // The check's page: α, α' and β a row, as the check writes them, each
  // criterion's verdict below; beside them the check's other lines. The
  // check is the console's for the same run, every line of it on the page.
  void checkLaidOut_data()
  {
    QTest::addColumn<QStringList>("Answers");
    QTest::addColumn<QStringList>("Rows");
    QTest::newRow("the worked example")
        << Worked
        << QStringList{"1|0,25|0,5|0,25",
                       "2|≈ 0,666666666666667|≈ 0,333333333333333|≈ 0,166666666666667",
                       "Vale?|Vale|Vale|Vale"};
    QTest::newRow("Sassenfeld's alone")
        << SassenfeldAlone
        << QStringList{"1|0,5|2|0,5", "2|1|0,25|0,5", "Vale?|Não vale|Não vale|Vale"};
    QTest::newRow("a zero diagonal")
        << ZeroDiagonal
        << QStringList{"1|sem valor|sem valor|sem valor",
                       "2|≈ 0,666666666666667|≈ 0,333333333333333|sem valor",
                       "Vale?|Não vale|Não vale|Não vale"};
    QTest::newRow("order 1, no sweeps") << QStringList{"1", "2", "4", "0", "7", "0"}
                                        << QStringList{"1|0|0|0", "Vale?|Vale|Vale|Vale"};
    QTest::newRow("order 0") << QStringList{"0", "5", "0"} << QStringList{};
  }

  void checkLaidOut()
  {
    QFETCH(QStringList, Answers);
    QFETCH(QStringList, Rows);
    Run(Answers);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    QCOMPARE(TableRows(Window->Criteria), Rows);
    const QString Text = Window->CheckText();
    QVERIFY(RunConsole(Answers, "--report").Err.endsWith(Text + u'\n'));
    QStringList CriteriaLines, Others;
    for (const QString& Line : Text.split(u'\n'))
      (Line.startsWith(QStringLiteral("Critério ")) ? CriteriaLines : Others) += Line;
    QCOMPARE(CriteriaLines.size(), Rows.isEmpty() ? 0 : 3);
    QCOMPARE(Window->Criteria->accessibleDescription(), CriteriaLines.join(u'\n'));
    QCOMPARE(Window->CheckBeside->Lines(), Others);
  }

  // How the main window says the run ended is what the check tells: a run
  // stopped before a sweep that would have failed is a stopped one, not
  // that failure; the same start with another ending is another history.
  void theOutcomeGivenIsTheChecks()
  {
    TRunStart Start;
    Start.Order = 1;
    Start.MaxIterations = 10;
    Start.Tolerance = 0.1;
    Start.A = {0};
    Start.B = {1};
    Start.X = {0};
    TRunOutcome Stopped;
    Stopped.Kind = TRunEndKind::Stopped;
    TConvergenceWindow Window;
    Window.Load(Start, 0, U',', &Stopped);
    QTRY_VERIFY(Window.Ready());
    QVERIFY2(Window.CheckText().contains(QStringLiteral("As iterações foram paradas após 0")),
             qPrintable(Window.CheckText()));
    QVERIFY(Window.Holds(Start, 0, U',', &Stopped));
    QVERIFY(!Window.Holds(Start, 0, U','));
    Window.Load(Start, 0, U',');
    QTRY_VERIFY(Window.Ready());
    QVERIFY(Window.CheckText().contains(QStringLiteral("terminou com um erro de ponto flutuante")));
  }

  // "Salvar relatório…": the console's --report, byte for byte, for the
  // same run and ω; saved, the same bytes.
  void reportIsTheConsoles_data()
  {
    QTest::addColumn<QStringList>("Answers");
    QTest::addColumn<QString>("Omega");
    QTest::newRow("the worked example") << Worked << QString();
    QTest::newRow("the worked example, ω typed") << Worked << QStringLiteral("1,5");
    QTest::newRow("Sassenfeld's alone") << SassenfeldAlone << QString();
    QTest::newRow("a limit of 2 with ρ = 0,1")
        << QStringList{"2", "1", "10", "0", "0,01", "1", "1", "2", "0", "0", "0,0001"} << QString();
    QTest::newRow("slow, cut to 100 sweeps")
        << QStringList{"2", "100", "99", "199", "99", "100", "199", "100", "0", "0", "1E-12"}
        << QString();
    QTest::newRow("diverging") << Diverging << QString();
    QTest::newRow("an overflow") << QStringList{"2", "1",    "2", "3", "3", "1",
                                                "4", "1000", "0", "0", "0"}
                                 << QString();
    QTest::newRow("a zero diagonal") << ZeroDiagonal << QString();
    QTest::newRow("order 1, no sweeps") << QStringList{"1", "2", "4", "0", "7", "0"} << QString();
    QTest::newRow("order 0") << QStringList{"0", "5", "0"} << QString();
    QTest::newRow("Jacobi alone converges") << JacobiAlone << QStringLiteral("0,75");
  }

  void reportIsTheConsoles()
  {
    QFETCH(QStringList, Answers);
    QFETCH(QString, Omega);
    Run(Answers);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->MethodsReady());
    QStringList More;
    if (!Omega.isEmpty()) {
      Window->Pages->setCurrentIndex(2);
      Window->OmegaEdit->clear();
      QTest::keyClicks(Window->OmegaEdit, Omega);
      QTest::keyClick(Window->OmegaEdit, Qt::Key_Return);
      QVERIFY(Window->Comparing());
      QTRY_VERIFY(Window->MethodsReady());
      More = QStringList{"--omega", Omega};
    }
    const QByteArray Console = RunConsole(Answers, "--report", More).File;
    QVERIFY(Console.endsWith("}\n"));
    QCOMPARE(QByteArray::fromStdString(Window->ReportText()), Console);
    QVERIFY(Window->ReportButton->isEnabled());
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("relatorio.json"));
    QVERIFY(Window->SaveReport(Path));
    QCOMPARE(ReadAll(Path), Console);
  }

  // Where the rows can be reordered, the reordered system is the console's
  // --reorder file; "Executar com as linhas reordenadas" runs it at once,
  // and the window shows that run.
  void reorderedSystemRunsAtOnce()
  {
    Run(Diverging);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    QVERIFY(Window->CheckText().contains(QStringLiteral(
        "Trocando as linhas 1 e 2, a matriz fica estritamente diagonal dominante.")));
    const QByteArray Reordered = RunConsole(Diverging, "--reorder").File;
    QCOMPARE(QByteArray::fromStdString(Window->ReorderedText()), Reordered);
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("reordenado.txt"));
    QVERIFY(Window->SaveReordered(Path));
    QCOMPARE(ReadAll(Path), Reordered);
    Window->Pages->setCurrentIndex(1);
    QVERIFY(Window->RunReorderedButton->isEnabled());
    Window->RunReorderedButton->click();
    QTRY_VERIFY(Form->Memo1->toPlainText().contains(QStringLiteral("a[1,1]= 3")));
    QTRY_VERIFY(Window->Ready());
    QVERIFY(Window->CheckText().startsWith(
        QStringLiteral("A matriz é estritamente diagonal dominante")));
    QVERIFY(
        Window->CheckText().contains(QStringLiteral("A tolerância foi atingida na iteração 9")));
    // Dominant already: nothing to reorder.
    QVERIFY(!Window->RunReorderedButton->isEnabled());
    QVERIFY(!Window->SaveReorderedButton->isEnabled());
    QVERIFY(Window->ReorderedText().empty());
  }

  // The methods side by side: how each ended, its last iterate, its
  // observed rate beside its radius; the table of the one chosen, the
  // console's --trace --method.
  void methodsSideBySide_data()
  {
    QTest::addColumn<QStringList>("Answers");
    QTest::addColumn<QStringList>("Endings");
    QTest::newRow("the worked example")
        << Worked
        << QStringList{"tolerância atingida na iteração 6", "tolerância atingida na iteração 11",
                       "tolerância atingida na iteração"};
    QTest::newRow("Jacobi alone converges")
        << JacobiAlone << QStringList{"limite de 100", "tolerância", "limite de 100"};
    QTest::newRow("the in-place sweeps alone converge")
        << GaussSeidelAlone << QStringList{"tolerância", "limite de 100", "tolerância"};
    QTest::newRow("a zero diagonal")
        << ZeroDiagonal
        << QStringList{"erro na iteração 1, linha 1: Floating point division by zero",
                       "erro na iteração 1, linha 1: Floating point division by zero",
                       "erro na iteração 1, linha 1: Floating point division by zero"};
  }

  void methodsSideBySide()
  {
    QFETCH(QStringList, Answers);
    QFETCH(QStringList, Endings);
    Run(Answers);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->MethodsReady());
    const QTableWidget* Methods = Window->Methods;
    QCOMPARE(Methods->rowCount(), 3);
    const TMethodComparison& Comparison = *Window->Comparison();
    for (int Row = 0; Row < 3; ++Row) {
      const TMethodResult& Method = Comparison.Methods[std::size_t(Row)];
      QVERIFY2(Methods->item(Row, 1)->text().startsWith(Endings[Row]),
               qPrintable(Methods->item(Row, 1)->text()));
      for (std::size_t I = 0; I < Method.Replay.X.size(); ++I)
        QCOMPARE(Window->LastIterates->item(int(I), Row + 1)->text(),
                 QString::fromStdString(HistoryNumberText(Method.Replay.X[I], U',')));
      if (Method.HasRadius && Method.Radius.State == TRadiusState::Computed)
        QCOMPARE(Methods->item(Row, 3)->text(),
                 QStringLiteral("≈ ") +
                     QString::fromStdString(HistoryNumberText(Method.Radius.Value, U',')));
    }
    // The comparison's lines, as the console's --check --method writes them.
    const QString Err = RunConsole(Answers, "--trace", {"--method", "jacobi"}).Err;
    QVERIFY(Err.endsWith(Window->MethodLines->Lines().join(u'\n') + u'\n'));
    // The chart has the three, in their colours and dashes.
    QCOMPARE(Window->MethodsChart->Series().size(), std::size_t(3));
    for (const int Chosen : {1, 2}) {
      Window->MethodChoice->setCurrentIndex(Chosen);
      const QString Name = Chosen == 1 ? QStringLiteral("jacobi") : QStringLiteral("sor");
      QCOMPARE(QByteArray::fromStdString(Window->MethodCsv()),
               RunConsole(Answers, "--trace", {"--method", Name}).File);
    }
  }

  // The worked example's first two Jacobi sweeps in the method's table; the
  // plane: the solution where the lines cross, the in-place sweeps'
  // staircase, Jacobi's straight steps.
  void workedExampleJacobiAndThePlane()
  {
    Run(Worked);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->MethodsReady());
    Window->MethodChoice->setCurrentIndex(1);
    const QAbstractItemModel* Model = Window->MethodTable->model();
    QCOMPARE(Model->index(1, 1).data().toString(), QStringLiteral("0,25"));
    QCOMPARE(Model->index(1, 2).data().toString(), QStringLiteral("0,666666666666667"));
    QCOMPARE(Model->index(2, 1).data().toString(), QStringLiteral("0,0833333333333333"));
    QCOMPARE(Model->index(2, 2).data().toString(), QStringLiteral("0,5"));

    QVERIFY(!Window->Plane->isHidden());
    double X1 = 0, X2 = 0;
    QVERIFY(Window->Plane->Solution(X1, X2));
    QCOMPARE(X1, 0.1);
    QCOMPARE(X2, 0.6);
    const std::vector<QPointF> Staircase = Window->Plane->PathPoints(0);
    QCOMPARE(Staircase[0], QPointF(0, 0));
    QCOMPARE(Staircase[1], QPointF(0.25, 0));
    QCOMPARE(Staircase[2], QPointF(0.25, 0.5));
    const std::vector<QPointF> Zigzag = Window->Plane->PathPoints(1);
    QCOMPARE(Zigzag[1], QPointF(0.25, 2.0 / 3));
    QCOMPARE(Zigzag[2], QPointF(1.0 / 12, 0.5));
    const QRectF Plot = Window->Plane->PlotArea();
    for (const QPointF& Point : {QPointF(0, 0), QPointF(X1, X2), Staircase.back(), Zigzag.back()})
      QVERIFY(Plot.contains(Window->Plane->PointAt(Point.x(), Point.y())));
    QVERIFY(Window->Plane->accessibleDescription().contains(QStringLiteral("x1 ≈ 0,1, x2 ≈ 0,6")));
    // No plane beyond order 2.
    Run(JacobiAlone);
    QTRY_VERIFY(Window->MethodsReady());
    QVERIFY(Window->Plane->isHidden());
  }

  // The ω field: the optimum estimate offered, labelled so; a text that is
  // no factor of SOR says why beside the field and nothing runs.
  void omegaField_data()
  {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Why");
    QTest::addColumn<double>("Omega");
    QTest::newRow("1,5") << "1,5" << QString() << 1.5;
    QTest::newRow("with a point and spaces") << " 0.25 " << QString() << 0.25;
    QTest::newRow("an exponent") << "125e-2" << QString() << 1.25;
    QTest::newRow("2") << "2"
                       << "entre 0 e 2" << 0.0;
    QTest::newRow("0") << "0"
                       << "entre 0 e 2" << 0.0;
    QTest::newRow("negative") << "-0,5"
                              << "entre 0 e 2" << 0.0;
    QTest::newRow("rounds to 2") << "1,99999999999999999999"
                                 << "entre 0 e 2" << 0.0;
    QTest::newRow("beyond the range") << "1e400"
                                      << "entre 0 e 2" << 0.0;
    QTest::newRow("a word") << "abc"
                            << "não é um número" << 0.0;
    QTest::newRow("nan") << "nan"
                         << "não é um número" << 0.0;
    QTest::newRow("two separators") << "1,2,3"
                                    << "não é um número" << 0.0;
    QTest::newRow("empty") << ""
                           << "Digite o fator" << 0.0;
  }

  void omegaField()
  {
    QFETCH(QString, Typed);
    QFETCH(QString, Why);
    QFETCH(double, Omega);
    Run(Worked);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->MethodsReady());
    // Offered: the optimum estimate, exactly, and labelled an estimate.
    const TMethodComparison* Offered = Window->Comparison();
    QVERIFY(Offered->HasOptimumOmega);
    const double Optimum = Offered->OptimumOmega;
    QCOMPARE(Offered->Methods[2].Replay.Omega, Optimum);
    QCOMPARE(ReadOmegaField(Window->OmegaEdit->text(), U',').Omega, Optimum);
    QVERIFY(Window->OptimumNote->text().startsWith(QStringLiteral("Estimativa do ω ótimo")));

    Window->Pages->setCurrentIndex(2);
    Window->OmegaEdit->clear();
    QTest::keyClicks(Window->OmegaEdit, Typed);
    QTest::keyClick(Window->OmegaEdit, Qt::Key_Return);
    QCOMPARE(Window->OmegaError->isHidden(), Why.isEmpty());
    QVERIFY2(Window->OmegaError->text().contains(Why), qPrintable(Window->OmegaError->text()));
    QCOMPARE(Window->OmegaEdit->accessibleDescription(), Window->OmegaError->text());
    if (!Why.isEmpty()) {
      QVERIFY(!Window->Comparing());
      QCOMPARE(Window->Comparison(), Offered);
      QVERIFY(!Window->CompareButton->isEnabled());
      return;
    }
    QTRY_VERIFY(Window->MethodsReady());
    QCOMPARE(Window->Comparison()->Methods[2].Replay.Omega, Omega);
    // "Usar a estimativa" brings the optimum back.
    Window->OptimumButton->click();
    QTRY_VERIFY(Window->MethodsReady());
    QCOMPARE(Window->Comparison()->Methods[2].Replay.Omega, Optimum);
  }

  // The replays run away from the window: a new run and closing the window
  // cancel them; reopened, the window compares them again.
  void replaysAreCancelled()
  {
    QTemporaryDir Folder;
    Form->RunAnswerFile(AnswerFile(Folder, QStringLiteral("long.txt"), Order100Sweeps(20000)));
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY_WITH_TIMEOUT(Window->Comparing(), 60000);
    Window->close();
    QVERIFY(!Window->Comparing());
    QVERIFY(!Window->MethodsReady());
    PickConvergenceFromTheMenu(*Form);
    QVERIFY(Window->Ready());
    QVERIFY(Window->Comparing());
    Run(Worked);
    QTRY_VERIFY(Window->MethodsReady());
    QCOMPARE(Window->Comparison()->Methods[0].Replay.SweepCount, 6);
  }

  // The methods' colours: at least 3:1 against the background in a light
  // and a dark scheme, as the run's chart holds them, and apart from each
  // other for readers of every kind of colour blindness; their dashes
  // differ too.
  void methodColoursStandApart_data() { AddSchemes(); }

  void methodColoursStandApart()
  {
    QFETCH(QColor, Base);
    QFETCH(QColor, Text);
    TChangeChart Chart;
    UseScheme(Chart, Base, Text);
    std::vector<TChartSeries> Lines;
    for (int Method = 0; Method < 3; ++Method)
      Lines.push_back(MethodSeries(Method));
    Chart.SetSeries(Lines, U',');
    for (int One = 0; One < 3; ++One) {
      QVERIFY(ContrastRatio(Chart.SeriesColour(One), Base) >= 3);
      for (int Other = One + 1; Other < 3; ++Other) {
        QVERIFY(Lines[std::size_t(One)].Style != Lines[std::size_t(Other)].Style);
        for (const TVision& Vision : Visions) {
          const auto A = SeenAs(Chart.SeriesColour(One), Vision);
          const auto B = SeenAs(Chart.SeriesColour(Other), Vision);
          const double Apart = std::hypot(A[0] - B[0], A[1] - B[1], A[2] - B[2]);
          QVERIFY2(Apart >= 0.3,
                   qPrintable(QStringLiteral("%1 and %2: %3").arg(One).arg(Other).arg(Apart)));
        }
      }
    }
  }

  // Return on the worked example's sweep 1, x2 opens that row step by
  // step, as jacobi-console --explain 1:2 writes it; the cell's value and
  // the typed tolerance have their exact values, which a screen reader
  // reads; the plain-double sweeps are the console's.
  void stepOfACellByKeyboard()
  {
    TConvergenceWindow* Window = HistoryOf(Worked);
    QVERIFY(Window != nullptr);
    Window->Table->setFocus();
    Window->Table->setCurrentIndex(Window->Table->model()->index(0, 0));
    QTest::keyClick(Window->Table, Qt::Key_Down);
    QTest::keyClick(Window->Table, Qt::Key_Right);
    QTest::keyClick(Window->Table, Qt::Key_Right);
    QTest::keyClick(Window->Table, Qt::Key_Return);
    TWorkWindow* Work = Window->Work;
    QVERIFY(Work != nullptr);
    QVERIFY(Work->isVisible());
    const TConsoleFiles Console =
        RunConsole(Worked, "--explain-file", {"--explain", "1:2", "--plain-double"});
    QVERIFY(Console.File.startsWith("Iteração 1, linha 2:"));
    QCOMPARE(Work->StepText(), QString::fromUtf8(Console.File));
    // A window to a screen reader, not a filler.
    QCOMPARE(QAccessible::queryAccessibleInterface(Work)->role(), QAccessible::Window);
    QAccessibleInterface* Reader = QAccessible::queryAccessibleInterface(Work->Steps);
    QVERIFY(Reader != nullptr && Reader->textInterface() != nullptr);
    QCOMPARE(Reader->text(QAccessible::Name), QStringLiteral("Passo a passo"));
    QCOMPARE(Reader->textInterface()->text(0, Reader->textInterface()->characterCount()),
             Work->StepText());

    QCOMPARE(Work->Numbers->currentItem()->text(), QStringLiteral("x2^(1)"));
    QVERIFY(Work->Exact->toPlainText().contains(QStringLiteral("Valor exato do double: 0,5\n")));
    QVERIFY(Work->Exact->toPlainText().contains(QStringLiteral("Hexadecimal: 0x1p-1\n")));
    Work->Numbers->setCurrentRow(Work->Numbers->count() - 1);
    QCOMPARE(Work->Exact->toPlainText(),
             QStringLiteral("tolerância\n"
                            "Valor exato do double: "
                            "0,000100000000000000004792173602385929598312941379845142364501953125\n"
                            "Hexadecimal: 0x1.a36e2eb1c432dp-14\n"
                            "Double anterior: "
                            "0,0000999999999999999912396464463171241732197813689708709716796875\n"
                            "Double seguinte: "
                            "0,00010000000000000001834470075845473502340610139071941375732421875\n"
                            "ulp: 0,000000000000000000013552527156068805425093160010874271392822265625\n"
                            "Digitado: 0,0001\n"
                            "Erro da conversão (armazenado − digitado): "
                            "0,000000000000000000004792173602385929598312941379845142364501953125"));
    QTRY_VERIFY(Work->PlainReady());
    QVERIFY(Console.Err.contains(Work->PlainLine->text() + u'\n'));
    QTest::keyClick(Work->Steps, Qt::Key_Escape);
    QVERIFY(!Work->isVisible());
    QVERIFY(Window->isVisible());
  }

  // A cell whose number no step makes has its exact value first: the
  // initial guess as typed, with the error of storing it; the residual.
  void cellsOutsideTheStepsHaveTheirValues_data()
  {
    QTest::addColumn<int>("Row");
    QTest::addColumn<int>("Column");
    QTest::addColumn<QString>("Exact");
    QTest::newRow("x1 of the guess")
        << 0 << 1
        << QStringLiteral("x1^(0)\n"
                          "Valor exato do double: 0,6999999999999999555910790149937383830547332763671875");
    // As jacobi-console --exact --trace writes it.
    QTest::newRow("the residual of sweep 0")
        << 0 << 5
        << QStringLiteral("Resíduo da iteração 0\n"
                          "Valor exato do double: 3,4000000000000003552713678800500929355621337890625");
  }

  void cellsOutsideTheStepsHaveTheirValues()
  {
    QFETCH(int, Row);
    QFETCH(int, Column);
    QFETCH(QString, Exact);
    TConvergenceWindow* Window = HistoryOf(Exercise);
    QVERIFY(Window != nullptr);
    Window->OpenStep(Window->Table->model()->index(Row, Column));
    TWorkWindow* Work = Window->Work;
    QCOMPARE(Work->Numbers->currentRow(), 0);
    QVERIFY2(Work->Exact->toPlainText().startsWith(Exact + u'\n'),
             qPrintable(Work->Exact->toPlainText()));
    if (Column == 1)
      QVERIFY(Work->Exact->toPlainText().endsWith(
          QStringLiteral("Digitado: 0,7\nErro da conversão (armazenado − digitado): "
                         "-0,0000000000000000444089209850062616169452667236328125")));
  }

  // An order-100 row: its formula compact, a line for every term; a click
  // on a cell of the methods' table shows that method's sweep.
  void longRowsAndTheMethodsTable()
  {
    QTemporaryDir Folder;
    Form->RunAnswerFile(AnswerFile(Folder, QStringLiteral("long.txt"), Order100Sweeps(3)));
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY_WITH_TIMEOUT(Window->MethodsReady(), 60000);
    Window->OpenStep(Window->Table->model()->index(2, 50));
    const QStringList Lines = Window->Work->StepText().split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(Lines[0].startsWith(QStringLiteral("Iteração 2, linha 50:")));
    QVERIFY(Lines[1].contains(QStringLiteral("… (95 termos) …")));
    QCOMPARE(Lines.filter(QRegularExpression(QStringLiteral("^  termo j = "))).size(), 99);
    Window->MethodChoice->setCurrentIndex(1);
    Window->OpenStep(Window->MethodTable->model()->index(1, 3), true);
    QVERIFY(Window->Work->Heading->text().contains(QStringLiteral("Jacobi")));
    QVERIFY(Window->Work->StepText().startsWith(QStringLiteral("Iteração 1, linha 3: Jacobi")));
  }

  // The course's exercise at 3 decimal places in each rounding: the
  // decimal replay's table and ending are the console's --digits ones.
  void decimalReplayIsTheConsoles_data()
  {
    QTest::addColumn<int>("Rounding");
    QTest::addColumn<QString>("Name");
    QTest::newRow("arredondamento padrão") << 0 << QStringLiteral("half-up");
    QTest::newRow("meio para o par") << 1 << QStringLiteral("half-even");
    QTest::newRow("corte") << 2 << QStringLiteral("truncate");
  }

  void decimalReplayIsTheConsoles()
  {
    QFETCH(int, Rounding);
    QFETCH(QString, Name);
    TConvergenceWindow* Window = HistoryOf(Exercise);
    QVERIFY(Window != nullptr);
    Window->OpenStep(Window->Table->model()->index(1, 1));
    TWorkWindow* Work = Window->Work;
    Work->ModeChoice->setCurrentIndex(0);
    Work->RoundingChoice->setCurrentIndex(Rounding);
    Work->DigitsEdit->clear();
    QTest::keyClicks(Work->DigitsEdit, QStringLiteral("3"));
    QTest::keyClick(Work->DigitsEdit, Qt::Key_Return);
    QTRY_VERIFY(Work->DecimalReady());
    const TConsoleFiles Console = RunConsole(
        Exercise, "--trace", {"--digits", "3", "--digits-mode", "places", "--rounding", Name});
    QCOMPARE(QByteArray::fromStdString(Work->DecimalCsv()), Console.File);
    QVERIFY(Console.Err.endsWith(Work->DecimalLine->text() + u'\n'));
    // x1 of sweep 1 by hand: (7 - 2·(-1,6) - 1·0,6) / 10 = 0,960.
    QCOMPARE(Work->DecimalTable->item(1, 1)->text(), QStringLiteral("0,960"));
    QCOMPARE(Work->ExactTable->rowCount(), Window->Table->model()->rowCount());
  }

  // A digits field that is no number of 1 to 15 says why beside it and
  // replays nothing.
  void digitsFieldRefuses_data()
  {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Why");
    QTest::newRow("zero") << "0" << QStringLiteral("“0” não é um número inteiro de 1 a 15.");
    QTest::newRow("16") << "16" << QStringLiteral("“16” não é um número inteiro de 1 a 15.");
    QTest::newRow("a fraction") << "3,5" << QStringLiteral("“3,5” não é um número inteiro de 1 a 15.");
    QTest::newRow("a word") << "abc" << QStringLiteral("“abc” não é um número inteiro de 1 a 15.");
    QTest::newRow("negative") << "-3" << QStringLiteral("“-3” não é um número inteiro de 1 a 15.");
    QTest::newRow("empty") << "" << QStringLiteral("Digite o número de algarismos, de 1 a 15.");
    QTest::newRow("15 with spaces") << " 15 " << QString();
  }

  void digitsFieldRefuses()
  {
    QFETCH(QString, Text);
    QFETCH(QString, Why);
    TConvergenceWindow* Window = HistoryOf(Worked);
    QVERIFY(Window != nullptr);
    Window->OpenStep(Window->Table->model()->index(1, 1));
    TWorkWindow* Work = Window->Work;
    QTRY_VERIFY(Work->DecimalReady());
    const TDecimalReplay* Before = Work->DecimalResult();
    Work->DigitsEdit->clear();
    QTest::keyClicks(Work->DigitsEdit, Text);
    QTest::keyClick(Work->DigitsEdit, Qt::Key_Return);
    QCOMPARE(Work->DigitsError->text(), Why);
    QCOMPARE(Work->DigitsError->isVisible(), !Why.isEmpty());
    QCOMPARE(Work->DecimalRunning() || Work->DecimalResult() != Before, Why.isEmpty());
    QCOMPARE(Work->ReplayButton->isEnabled(), Why.isEmpty());
    QCOMPARE(ReadDigitsField(Text).Why, Why);
  }

  // "Copiar tabela" copies the console's --table-latex, --table-markdown
  // and --table-tsv bytes.
  void copiedTablesAreTheConsoles_data()
  {
    QTest::addColumn<QStringList>("Answers");
    QTest::addColumn<int>("Kind");
    QTest::addColumn<QString>("Option");
    for (const auto& [Name, Answers] :
         {std::pair{"the worked example", Worked}, std::pair{"the exercise", Exercise}}) {
      QTest::addRow("%s, LaTeX", Name) << Answers << 0 << QStringLiteral("--table-latex");
      QTest::addRow("%s, Markdown", Name) << Answers << 1 << QStringLiteral("--table-markdown");
      QTest::addRow("%s, spreadsheet", Name) << Answers << 2 << QStringLiteral("--table-tsv");
    }
  }

  void copiedTablesAreTheConsoles()
  {
    QFETCH(QStringList, Answers);
    QFETCH(int, Kind);
    QFETCH(QString, Option);
    TConvergenceWindow* Window = HistoryOf(Answers);
    QVERIFY(Window != nullptr);
    Window->TableKindChoice->setCurrentIndex(Kind);
    QGuiApplication::clipboard()->clear();
    Window->CopyTableButton->click();
    const QByteArray Console = RunConsole(Answers, Option).File;
    QVERIFY(!Console.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), Console);
  }

  // The chart saved as SVG keeps its lines and its texts; as PNG, its
  // picture at its size.
  void chartSavedAsSvgAndPng()
  {
    TConvergenceWindow* Window = HistoryOf(Worked);
    QVERIFY(Window != nullptr);
    QTemporaryDir Folder;
    const QString Svg = Folder.filePath(QStringLiteral("grafico.svg"));
    QVERIFY(Window->SaveChart(Svg));
    const QString Text = QString::fromUtf8(ReadAll(Svg));
    QVERIFY(Text.startsWith(QStringLiteral("<?xml")));
    QVERIFY(Text.contains(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\"")
                              .arg(Window->Chart->width())));
    QVERIFY(Text.contains(QStringLiteral(">Maior variação</text>")));
    QVERIFY(Text.contains(QStringLiteral(">Resíduo</text>")));
    QVERIFY(Text.contains(QStringLiteral(">Iteração</text>")));
    QVERIFY(Text.contains(QStringLiteral("<path d=\"M")));
    QVERIFY(Text.trimmed().endsWith(QStringLiteral("</svg>")));
    const QString Png = Folder.filePath(QStringLiteral("grafico.png"));
    QVERIFY(Window->SaveChart(Png));
    QImage Picture;
    QVERIFY(Picture.load(Png, "PNG"));
    QCOMPARE(Picture.size(), Window->Chart->size() * Window->Chart->devicePixelRatio());
  }

  // The plain-double example: the extended intermediates change the sweep
  // count, and the view says both counts as the console does.
  void plainDoubleExampleCounts()
  {
    const QString Path = QStringLiteral(JACOBI_EXAMPLES "/plain-double.txt");
    Form->RunAnswerFile(Path);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY(Window->Ready());
    Window->OpenStep(Window->Table->model()->index(1, 1));
    QTRY_VERIFY(Window->Work->PlainReady());
    QVERIFY(Window->Work->PlainLine->text().contains(QStringLiteral("35")));
    QVERIFY(Window->Work->PlainLine->text().contains(QStringLiteral("34")));
  }

  // A long decimal replay is stopped by closing the step view and by a new
  // run.
  void decimalReplayIsCancelled()
  {
    QTemporaryDir Folder;
    Form->RunAnswerFile(AnswerFile(Folder, QStringLiteral("long.txt"), Order100Sweeps(2000)));
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    QTRY_VERIFY_WITH_TIMEOUT(Window->Ready(), 60000);
    for (const bool ByRun : {false, true}) {
      Window->OpenStep(Window->Table->model()->index(1, 1));
      TWorkWindow* Work = Window->Work;
      Work->ModeChoice->setCurrentIndex(1);
      Work->DigitsEdit->setText(QStringLiteral("15"));
      QVERIFY(Work->ReplayWithFields());
      QVERIFY(Work->DecimalRunning());
      if (ByRun)
        Run(Worked);
      else
        Work->close();
      QVERIFY(!Work->DecimalRunning());
      QVERIFY(!Work->DecimalReady());
      QVERIFY(!Work->PlainRunning());
    }
  }

private:
  // Runs Answers and opens "Convergência" on their history; null where it
  // does not show.
  TConvergenceWindow* HistoryOf(const QStringList& Answers)
  {
    Run(Answers);
    PickConvergenceFromTheMenu(*Form);
    TConvergenceWindow* Window = Form->Convergence;
    return QTest::qWaitFor([Window] { return Window->Ready(); }) ? Window : nullptr;
  }

  void Run(const QStringList& Answers)
  {
    TAnswers User(Answers);
    Form->Button2->click();
  }
};

int main(int argc, char* argv[])
{
  // "," as the decimal separator, as in the worked example.
  qputenv("LC_ALL", "pt_BR.UTF-8");
  // A small screen: 1024×600, as on a netbook.
  QTemporaryDir Folder;
  const QString Screen = Folder.filePath(QStringLiteral("screen.json"));
  QFile Config(Screen);
  if (!Config.open(QIODevice::WriteOnly) ||
      Config.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024,)"
                   R"( "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
    qFatal("cannot write %s", qPrintable(Screen));
  Config.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + Screen).toLocal8Bit());
  QApplication Application(argc, argv);
  ConvergenceTest Test;
  return QTest::qExec(&Test, argc, argv);
}
#include "ConvergenceTest.moc"
