// What every test of the window shares: the user who answers each dialog
// as it opens, the worked example, and a fixture that gives each test slot
// a new window, shown, as the program's Form1.
#pragma once

#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ErrorBox.h"
#include "Unit1.h"
#include "WorkedExample.h"

inline const QString R43(43, u'-');
inline const QString R23(23, u'-');

// The worked example (WorkedExample.h) as the window's tests use it.
inline QStringList QtLines(const std::vector<std::string>& Lines)
{
  QStringList Converted;
  for (const std::string& Line : Lines)
    Converted.append(QString::fromStdString(Line));
  return Converted;
}

inline const QStringList WorkedAnswers = QtLines(WorkedExample::Answers);

// What a screen reader reads of Widget: its role and name.
inline QAccessible::Role AccessibleRole(QWidget* Widget)
{
  return QAccessible::queryAccessibleInterface(Widget)->role();
}

inline QString AccessibleName(QWidget* Widget)
{
  return QAccessible::queryAccessibleInterface(Widget)->text(QAccessible::Name);
}

// Clicks on Text's centre Clicks times in a row, then presses Ctrl+C: the
// text selected, and the clipboard's text.
inline std::pair<QString, QString> ClickAndCopy(TMessageText* Text, int Clicks)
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

inline QString Joined(const QStringList& Lines)
{
  QString Text;
  for (const QString& Line : Lines)
    Text += Line + u'\n';
  return Text;
}

inline const QString WorkedTranscript = Joined(QtLines(WorkedExample::Transcript));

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

class TWindowFixture : public QObject {
  Q_OBJECT

protected:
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
};

// Runs the test slots of TTest with the locale pinned, headless unless a
// platform is asked for.
template <class TTest>
int RunWindowTest(int argc, char** argv)
{
  // The transcript's separator comes from the locale: pin it.
  qputenv("LC_ALL", "pt_BR.UTF-8");
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication Application(argc, argv);
  TTest Test;
  return QTest::qExec(&Test, argc, argv);
}
