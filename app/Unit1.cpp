#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

#include "Convergence.h"
#include "Errors.h"
#include "LinearSystem.h"
#include "Platform.h"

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

  // Beside the memo's own menu, the last run's history.
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
    std::unique_ptr<QMenu> Menu(Memo1->createStandardContextMenu(Position));
    Menu->addSeparator();
    Menu->addAction(QStringLiteral("Convergência…"), this, &TForm1::ShowConvergence);
    Menu->exec(Memo1->viewport()->mapToGlobal(Position));
  });

  setTabOrder(Memo1, Button1);
  setTabOrder(Button1, Button2);
  Memo1->setFocus();
}

void TForm1::Button1Click(QObject*)
{
  Memo1->clear();
}

void TForm1::Button2Click(QObject*)
{
  LastStart.reset();
  // However the run ends, its history is the one to show from now on.
  struct TAfterRun {
    TForm1& Form;
    ~TAfterRun()
    {
      Form.LastSweepCount = LinearSystem.SweepCount;
      if (Form.Convergence != nullptr && Form.Convergence->isVisible() && !Form.Closing)
        Form.ShowConvergence();
    }
  } AfterRun{*this};
  TWindowPlatform Platform(*this);
  // Nothing may unwind through Qt's event loop: the error box reports it
  // here and the window goes on waiting for clicks.
  // A run stopped by closing the window ends with the program: no box.
  try {
    ExecuteRun(Platform);
  } catch (const Exception& Error) {
    if (!Closing)
      ShowErrorBox(this, Error.Message());
  } catch (const std::exception& Error) {
    if (!Closing)
      ShowErrorBox(this, Error.what());
  }
}

void TForm1::ShowConvergence()
{
  if (Convergence == nullptr)
    Convergence = new TConvergenceWindow(this);
  if (LastStart)
    Convergence->Load(*LastStart, LastSweepCount, DecimalSeparator());
  else
    Convergence->ShowNoRun();
  Convergence->show();
  Convergence->raise();
  Convergence->activateWindow();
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
