#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QUrl>

#include <memory>

#include "Answers.h"
#include "Convergence.h"
#include "Errors.h"
#include "LinearSystem.h"
#include "ErrorBox.h"
#include "InputDialog.h"
#include "Platform.h"
#include "SweepProgress.h"

TForm1* Form1 = nullptr;

namespace {

// Swallows the user's input to the window and its "Convergência": while the
// run sweeps, a click or a key meant for them must not act, then or
// afterwards.
class TInputBlocker : public QObject {
public:
  explicit TInputBlocker(TForm1& Window) : Window(Window) {}

protected:
  bool eventFilter(QObject* Receiver, QEvent* Event) override
  {
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::Drop:
      if (auto* Widget = qobject_cast<QWidget*>(Receiver);
          Widget && (Widget->window() == &Window ||
                     (Window.Convergence != nullptr && Widget->window() == Window.Convergence)))
        return true;
      break;
    default:
      break;
    }
    return false;
  }

private:
  TForm1& Window;
};

// How long sweeps run before the progress box shows, and how often the
// window then looks at its events and updates the box (milliseconds).
constexpr qint64 ProgressDelay = 500;
constexpr qint64 EventInterval = 25;
constexpr qint64 ProgressInterval = 200;

// The file dialogs' choice of files.
const QString AnswerFileFilter = QStringLiteral("Respostas (*.txt);;Todos os arquivos (*)");

// The path of the one local file that Data carries; empty when it carries
// anything else (text, several files, a remote address).
QString DroppedFile(const QMimeData* Data)
{
  if (Data == nullptr || !Data->hasUrls())
    return {};
  const QList<QUrl> Urls = Data->urls();
  if (Urls.size() != 1 || !Urls.front().isLocalFile())
    return {};
  return Urls.front().toLocalFile();
}

}  // namespace

// The run's platform operations on this window.
class TWindowPlatform : public TPlatform {
public:
  // The run's lines are not the user's edits: nothing the run appends can
  // be undone (the text document keeps no undo history while it runs).
  explicit TWindowPlatform(TForm1& Form) : Form(Form)
  {
    Form.Memo1->document()->setUndoRedoEnabled(false);
  }
  ~TWindowPlatform() override { Form.Memo1->document()->setUndoRedoEnabled(true); }
  TWindowPlatform(const TWindowPlatform&) = delete;
  TWindowPlatform& operator=(const TWindowPlatform&) = delete;

  std::string AskText(std::string_view Caption, std::string_view Prompt,
                      std::string_view Default) override
  {
    return ::AskText(&Form, FromUtf8(Caption), FromUtf8(Prompt), FromUtf8(Default)).toStdString();
  }

  void AddLine(std::string_view Text) override { ::AddLine(Form.Memo1, FromUtf8(Text)); }

  char32_t LocaleDecimalSeparator() override { return Form.DecimalSeparator(); }

  void BeginSweeps() override
  {
    Form.LastStart = CaptureRunStart(LinearSystem);
    Form.Sweeping = true;
    Form.StopSweeps = false;
    QCoreApplication::instance()->installEventFilter(&Blocker);
    Clock.start();
  }

  // Called about once a millisecond: a clock read, and now and then a turn
  // of the event loop once the progress box shows.
  bool ContinueSweeps(std::int32_t SweepCount, std::int32_t MaxIterations) override
  {
    const qint64 Now = Clock.elapsed();
    if (Now < ProgressDelay || Now - LastEvents < EventInterval)
      return !Form.StopSweeps;
    LastEvents = Now;
    if (!Progress) {
      Progress = std::make_unique<TSweepProgress>(&Form);
      QObject::connect(Progress.get(), &TSweepProgress::StopRequested, &Form,
                       [this] { Form.StopSweeps = true; });
    }
    if (!Progress->isVisible() || Now - LastProgress >= ProgressInterval) {
      LastProgress = Now;
      Progress->Show(SweepCount, MaxIterations);
    }
    QCoreApplication::processEvents();
    return !Form.StopSweeps;
  }

  // Input given during the sweeps is delivered now, while it is still
  // swallowed, and so never acts.
  void EndSweeps() override
  {
    Progress.reset();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&Blocker);
    Form.Sweeping = false;
  }

private:
  static QString FromUtf8(std::string_view Text)
  {
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
  }

  TForm1& Form;
  TInputBlocker Blocker{Form};
  QElapsedTimer Clock;
  qint64 LastEvents = 0;
  qint64 LastProgress = 0;
  std::unique_ptr<TSweepProgress> Progress;
};

TForm1::TForm1(QWidget* Parent) : QWidget(Parent), Separator(::LocaleDecimalSeparator())
{
  // Before anything asks this window for its role: a frame, not a filler.
  InstallAccessibleRoles();
  setObjectName("Form1");
  setWindowTitle(QStringLiteral("Método Jacobi"));
  resize(814, 616);
  QFont FormFont(QStringLiteral("Tahoma"));
  FormFont.setPixelSize(11);
  setFont(FormFont);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(0, 0, 686, 608);
  QFont MemoFont(QStringLiteral("Times New Roman"));
  MemoFont.setPixelSize(16);
  Memo1->setFont(MemoFont);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves the focus to the buttons, as in any form.
  Memo1->setTabChangesFocus(true);
  // What a screen reader says of the memo.
  Memo1->setAccessibleName(QStringLiteral("Transcrição"));
  Memo1->setAccessibleDescription(
      QStringLiteral("Os valores dados em cada execução, a solução e o número de iterações"));

  Button1 = new QPushButton(QStringLiteral("Limpar"), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(690, 8, 116, 89);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
  // Return and Enter click a focused button, as Space does.
  Button1->setAutoDefault(true);

  Button2 = new QPushButton(QStringLiteral("Executar"), this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(690, 112, 116, 89);
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
  Button2->setAutoDefault(true);

  setTabOrder(Memo1, Button1);
  setTabOrder(Button1, Button2);
  Memo1->setFocus();

  // The memo's context menu has the answer files' commands and the last
  // run's history too; a file
  // dropped anywhere on the window, the memo included, is run.
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo1, &QWidget::customContextMenuRequested, this, &TForm1::ShowMemoMenu);
  setAcceptDrops(true);
  Memo1->viewport()->installEventFilter(this);
  // Shift+F10 opens the menu, as the Menu key does.
  Memo1->installEventFilter(this);
}

void TForm1::Button1Click(QObject*)
{
  Memo1->clear();
}

void TForm1::Button2Click(QObject*)
{
  Execute(nullptr);
}

void TForm1::Execute(TAnswerFile* File)
{
  const QScopedValueRollback<bool> Run(Running, true);
  LastStart.reset();
  LastOutcome.reset();
  // However the run ends, its history is the one to show from now on.
  struct TAfterRun {
    TForm1& Form;
    ~TAfterRun()
    {
      Form.LastSweepCount = LinearSystem.SweepCount;
      if (Form.Convergence != nullptr && Form.Convergence->isVisible() && !Form.Closing)
        Form.UpdateConvergence();
    }
  } AfterRun{*this};
  TWindowPlatform Platform(*this);
  // Nothing may unwind through Qt's event loop: the error box reports it
  // here and the window goes on waiting for clicks.
  // A run stopped by closing the window ends with the program: no box.
  // How it ended is taken as jacobi-console takes it, so that the check
  // says the same.
  try {
    ExecuteRun(Platform, File, Answers);
    LastOutcome = RunOutcomeOf(LinearSystem, nullptr, LastStart.has_value());
  } catch (const Exception& Error) {
    LastOutcome = RunOutcomeOf(LinearSystem, &Error, LastStart.has_value());
    if (!Closing)
      ShowErrorBox(this, Error.Message());
  } catch (const std::exception& Error) {
    if (!Closing)
      ShowErrorBox(this, Error.what());
  }
}

void TForm1::ShowConvergence()
{
  if (Convergence == nullptr) {
    Convergence = new TConvergenceWindow(this);
    connect(
        Convergence, &TConvergenceWindow::RunRequested, this,
        [this](const QByteArray& Contents) { RunAnswerText(Contents); },
        // The run starts once the click that asked for it is over.
        Qt::QueuedConnection);
  }
  UpdateConvergence();
  Convergence->show();
  Convergence->raise();
  Convergence->activateWindow();
}

void TForm1::UpdateConvergence()
{
  // The history already shown, or on its way, is not made again.
  const TRunOutcome* Outcome = LastOutcome ? &*LastOutcome : nullptr;
  if (!LastStart) {
    Convergence->ShowNoRun();
    return;
  }
  // The answers as typed, for the decimal replay of a hand computation.
  TRunTexts Texts;
  const TRunTexts* Typed =
      RunTextsOf(Answers, LastStart->Order, DecimalSeparator(), Texts) ? &Texts : nullptr;
  if (!Convergence->Holds(*LastStart, LastSweepCount, DecimalSeparator(), Outcome, Typed))
    Convergence->Load(*LastStart, LastSweepCount, DecimalSeparator(), Outcome, Typed);
}

void TForm1::RunAnswerFile(const QString& Path)
{
  if (Running)
    return;
  const QScopedValueRollback<bool> Run(Running, true);
  // Step 1: the file's bytes, up to one past the most an answer file holds.
  QFile Source(Path);
  QByteArray Bytes;
  if (Source.open(QIODevice::ReadOnly))
    Bytes = Source.read(qint64(MaxAnswerFileSize) + 1);
  if (Source.error() != QFileDevice::NoError) {
    ShowErrorBox(this, EAnswerFileError::Unreadable(Source.errorString().toStdString()).Message());
    return;
  }
  // Step 2: its answers, and the run.
  RunAnswers(Bytes);
}

void TForm1::RunAnswerText(const QByteArray& Contents)
{
  if (Running)
    return;
  const QScopedValueRollback<bool> Run(Running, true);
  RunAnswers(Contents);
}

void TForm1::RunAnswers(const QByteArray& Bytes)
{
  // Step 1: the answers, or why the bytes cannot give them.
  std::unique_ptr<TAnswerFile> Read;
  try {
    Read = std::make_unique<TAnswerFile>(std::string(Bytes.constData(), std::size_t(Bytes.size())));
  } catch (const EAnswerFileError& Error) {
    ShowErrorBox(this, Error.Message());
    return;
  }
  // Step 2: the run.
  Execute(Read.get());
}

bool TForm1::SaveAnswers(const QString& Path)
{
  std::string Text;
  try {
    Text = AnswerFileText(Answers);
  } catch (const EAnswerFileError& Error) {
    ShowErrorBox(this, Error.Message());
    return false;
  }
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly) ||
      File.write(Text.data(), qint64(Text.size())) != qint64(Text.size()) || !File.commit()) {
    ShowWriteError(this, File);
    return false;
  }
  return true;
}

void TForm1::OpenAnswersClick()
{
  if (Running)
    return;
  const QString Path = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir respostas"),
                                                    QString(), AnswerFileFilter);
  if (!Path.isEmpty())
    RunAnswerFile(Path);
}

void TForm1::SaveAnswersClick()
{
  if (Answers.empty())
    return;
  const QString Path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Salvar respostas"), QStringLiteral("respostas.txt"), AnswerFileFilter);
  if (!Path.isEmpty())
    SaveAnswers(Path);
}

void TForm1::ShowMemoMenu(const QPoint& Position)
{
  // The command chosen acts once the menu is gone.
  auto Menu = std::unique_ptr<QMenu>(Memo1->createStandardContextMenu());
  Menu->setObjectName("MemoMenu");
  Menu->addSeparator();
  const QAction* Open = Menu->addAction(QStringLiteral("&Abrir respostas…"));
  QAction* Save = Menu->addAction(QStringLiteral("&Salvar respostas…"));
  Save->setEnabled(!Answers.empty());
  Menu->addSeparator();
  const QAction* History = Menu->addAction(QStringLiteral("Con&vergência…"));
  const QAction* Chosen = Menu->exec(Memo1->viewport()->mapToGlobal(Position));
  const bool OpenChosen = Chosen != nullptr && Chosen == Open;
  const bool SaveChosen = Chosen != nullptr && Chosen == Save;
  const bool HistoryChosen = Chosen != nullptr && Chosen == History;
  Menu.reset();
  if (OpenChosen)
    OpenAnswersClick();
  else if (SaveChosen)
    SaveAnswersClick();
  else if (HistoryChosen)
    ShowConvergence();
}

bool TForm1::TakeFileDrag(QDropEvent* Event)
{
  const QString Path = DroppedFile(Event->mimeData());
  if (Path.isEmpty())
    return false;
  // Taken as a copy (the file stays where it is); refused while a run, or
  // any dialog of the window, is open.
  if (Running || QApplication::activeModalWidget() != nullptr ||
      !(Event->possibleActions() & Qt::CopyAction)) {
    Event->ignore();
    return true;
  }
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
  // The run starts once the drop is over, not inside it.
  if (Event->type() == QEvent::Drop)
    QMetaObject::invokeMethod(
        this, [this, Path] { RunAnswerFile(Path); }, Qt::QueuedConnection);
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* Event)
{
  if (!TakeFileDrag(Event))
    QWidget::dragEnterEvent(Event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* Event)
{
  if (!TakeFileDrag(Event))
    QWidget::dragMoveEvent(Event);
}

void TForm1::dropEvent(QDropEvent* Event)
{
  if (!TakeFileDrag(Event))
    QWidget::dropEvent(Event);
}

bool TForm1::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == Memo1->viewport() &&
      (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove ||
       Event->type() == QEvent::Drop)) {
    auto* Drop = static_cast<QDropEvent*>(Event);
    if (TakeFileDrag(Drop))
      return true;
    // Several files are no text for the memo: their drop does nothing.
    if (Drop->mimeData() != nullptr && Drop->mimeData()->urls().size() > 1) {
      Drop->ignore();
      return true;
    }
    return false;
  }
  if (Watched == Memo1 && Event->type() == QEvent::KeyPress) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() == Qt::Key_F10 && Key->modifiers() == Qt::ShiftModifier) {
      // At the caret, or mid-memo when the caret is scrolled out of view.
      const QPoint Caret = Memo1->cursorRect().center();
      const QRect Seen = Memo1->viewport()->rect();
      ShowMemoMenu(Seen.contains(Caret) ? Caret : Seen.center());
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TForm1::closeEvent(QCloseEvent* Event)
{
  // Closing during the sweeps stops them; the program ends as at any other
  // time once the run has unwound.
  if (Sweeping) {
    StopSweeps = true;
    Closing = true;
  }
  // The program ends with this window, its "Convergência" too.
  if (Convergence != nullptr)
    Convergence->close();
  Event->accept();
}

void TForm1::changeEvent(QEvent* Event)
{
  if (Event->type() == QEvent::LocaleChange)
    Separator = ::LocaleDecimalSeparator();
  QWidget::changeEvent(Event);
}
