#include "Platform.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Errors.h"

namespace {

// Number × Numerator / Denominator, rounded to the nearest integer.
int MulDiv(int Number, int Numerator, int Denominator)
{
  return (Number * Numerator + Denominator / 2) / Denominator;
}

}  // namespace

TInputDialogLayout InputDialogLayout(int X, int Y)
{
  TInputDialogLayout Layout;
  Layout.ClientWidth = MulDiv(180, X, 4);
  Layout.LabelLeft = MulDiv(8, X, 4);
  Layout.LabelTop = MulDiv(8, Y, 8);
  Layout.LabelMaxWidth = MulDiv(164, X, 4);
  Layout.EditWidth = MulDiv(164, X, 4);
  Layout.ButtonWidth = MulDiv(50, X, 4);
  Layout.ButtonHeight = MulDiv(14, Y, 8);
  Layout.OkLeft = MulDiv(38, X, 4);
  Layout.CancelLeft = MulDiv(92, X, 4);
  return Layout;
}

QPoint CentredFrameTopLeft(QSize ClientSize, QMargins Frame, const QRect& Screen)
{
  QRect Outer(QPoint(0, 0), ClientSize.grownBy(Frame));
  Outer.moveCenter(Screen.center());
  return Outer.topLeft();
}

namespace {

// The decorations the window system puts around Window, or none while it
// is not shown.
QMargins FrameMargins(const QWidget* Window)
{
  if (Window == nullptr || !Window->isVisible())
    return {};
  const QRect Frame = Window->frameGeometry(), Client = Window->geometry();
  return {Client.left() - Frame.left(), Client.top() - Frame.top(), Frame.right() - Client.right(),
          Frame.bottom() - Client.bottom()};
}

QScreen* ScreenOf(const QWidget* Window)
{
  if (Window != nullptr && Window->screen() != nullptr)
    return Window->screen();
  return QGuiApplication::primaryScreen();
}

}  // namespace

QString AskText(QWidget* Owner, const QString& Caption, const QString& Prompt,
                const QString& Default)
{
  QDialog Dialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  Dialog.setObjectName("InputDialog");
  Dialog.setWindowTitle(Caption);
  Dialog.setModal(true);

  // Step 1: the units, from the dialog font.
  const QFontMetrics Metrics(Dialog.font());
  const int X = Metrics.horizontalAdvance(
                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                52;
  const int Y = Metrics.height();
  const TInputDialogLayout Layout = InputDialogLayout(X, Y);

  // Step 2: the prompt, word-wrapped, as tall as its text needs.
  auto* PromptLabel = new QLabel(&Dialog);
  PromptLabel->setObjectName("Prompt");
  PromptLabel->setTextFormat(Qt::PlainText);
  PromptLabel->setWordWrap(true);
  PromptLabel->setText(Prompt);
  const QRect Needed = Metrics.boundingRect(QRect(0, 0, Layout.LabelMaxWidth, 1 << 20),
                                            Qt::TextWordWrap, Prompt.isEmpty() ? " " : Prompt);
  PromptLabel->setGeometry(Layout.LabelLeft, Layout.LabelTop,
                           std::min(Layout.LabelMaxWidth, std::max(Needed.width(), 1)),
                           Needed.height());

  // Step 3: the edit box, 5 pixels below the label, the default selected.
  auto* Edit = new QLineEdit(&Dialog);
  Edit->setObjectName("Edit");
  Edit->setMaxLength(255);
  Edit->setText(Default);
  Edit->selectAll();
  const int EditTop = Layout.LabelTop + Needed.height() + 5;
  Edit->setGeometry(Layout.LabelLeft, EditTop, Layout.EditWidth, Edit->sizeHint().height());

  // Step 4: the buttons, 15 pixels below the edit box.
  const int ButtonTop = EditTop + Edit->height() + 15;
  auto* Ok = new QPushButton(QStringLiteral("OK"), &Dialog);
  Ok->setObjectName("OK");
  Ok->setDefault(true);
  Ok->setGeometry(Layout.OkLeft, ButtonTop, Layout.ButtonWidth, Layout.ButtonHeight);
  // Both buttons take Return while they have the focus; from the edit box
  // Return goes to OK, the default.
  auto* Cancel = new QPushButton(QStringLiteral("Cancel"), &Dialog);
  Cancel->setObjectName("Cancel");
  Cancel->setGeometry(Layout.CancelLeft, ButtonTop, Layout.ButtonWidth, Layout.ButtonHeight);
  QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
  QObject::connect(Cancel, &QPushButton::clicked, &Dialog, &QDialog::reject);

  // Step 5: a fixed size, the frame centred on the owner's screen. The
  // dialog's own decorations are known only once it is shown: those of its
  // owner stand in for them.
  Dialog.setFixedSize(Layout.ClientWidth, ButtonTop + Layout.ButtonHeight + 13);
  if (const QScreen* Screen = ScreenOf(Owner))
    Dialog.move(CentredFrameTopLeft(Dialog.size(), FrameMargins(Owner), Screen->geometry()));
  Edit->setFocus();

  if (Dialog.exec() == QDialog::Accepted)
    return Edit->text();
  return Default;
}

void AddLine(QPlainTextEdit* Memo, const QString& Text)
{
  QTextDocument* Document = Memo->document();
  // The memo's text ends with a line break when its last block is empty
  // and is not the only one.
  const bool Empty = Document->isEmpty();
  const bool EndsWithBreak = Document->blockCount() > 1 && Document->lastBlock().length() == 1;
  // A caret at the end moves along with what is inserted there; a
  // selection collapses there, so that the next key typed replaces nothing.
  const QTextCursor Caret = Memo->textCursor();
  if (Caret.hasSelection() || !Caret.atEnd())
    Memo->moveCursor(QTextCursor::End);
  QTextCursor Cursor(Document);
  Cursor.movePosition(QTextCursor::End);
  if (Empty || EndsWithBreak)
    Cursor.insertText(Text + QChar(u'\n'));
  else
    Cursor.insertText(QChar(u'\n') + Text);
  // The memo is repainted only when the event loop runs (a dialog, or the
  // end of the run): scroll the newest line into view once, then, rather
  // than scrolling the whole view for every line appended in between.
  if (!Memo->property("ScrollPending").toBool()) {
    Memo->setProperty("ScrollPending", true);
    QMetaObject::invokeMethod(
        Memo,
        [Memo] {
          Memo->setProperty("ScrollPending", false);
          Memo->ensureCursorVisible();
        },
        Qt::QueuedConnection);
  }
}

char32_t LocaleDecimalSeparator()
{
  // Qt reads the numeric locale from the environment once and caches it;
  // reading the same variables here, in the same order, lets a locale
  // change be seen again. With none of them set, the system locale holds.
  QLocale Locale = QLocale::system();
  for (const char* Name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const QByteArray Value = qgetenv(Name);
    if (!Value.isEmpty()) {
      Locale = QLocale(QString::fromLocal8Bit(Value));
      break;
    }
  }
  const QString Point = Locale.decimalPoint();
  const QList<uint> Codes = Point.toUcs4();
  if (Codes.size() != 1)
    return U'.';
  return char32_t(Codes.front());
}

QString ApplicationTitle(const QString& ExecutablePath)
{
  QString Name = ExecutablePath.mid(ExecutablePath.lastIndexOf(u'/') + 1);
  const qsizetype Dot = Name.indexOf(u'.');
  if (Dot >= 0)
    Name.truncate(Dot);
  if (Name.isEmpty())
    return Name;
  return Name.left(1) + Name.mid(1).toLower();
}

QString BreakableText(const QString& Text)
{
  // Words up to this long wrap as words; a longer one (a pasted answer)
  // may break between any two of its characters.
  constexpr qsizetype LongestWord = 30;
  QString Result;
  Result.reserve(Text.size() * 2);
  qsizetype WordBegin = 0;
  for (qsizetype K = 0; K <= Text.size(); ++K) {
    if (K < Text.size() && !Text[K].isSpace())
      continue;
    const QStringView Word = QStringView(Text).mid(WordBegin, K - WordBegin);
    if (Word.size() <= LongestWord) {
      Result += Word;
    } else {
      for (qsizetype C = 0; C < Word.size(); ++C) {
        Result += Word[C];
        // Never between the two halves of a surrogate pair.
        if (C + 1 < Word.size() && !Word[C].isHighSurrogate())
          Result += QChar(0x200B);
      }
    }
    if (K < Text.size())
      Result += Text[K];
    WordBegin = K + 1;
  }
  return Result;
}

void ShowErrorBox(QWidget* Parent, const std::string& Message)
{
  QMessageBox Box(QMessageBox::Critical, ApplicationTitle(QCoreApplication::applicationFilePath()),
                  BreakableText(QString::fromStdString(ErrorBoxText(Message))), QMessageBox::Ok,
                  Parent);
  Box.setObjectName("ErrorBox");
  // The message quotes the user's answer: never read it as markup.
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

TSweepProgress::TSweepProgress(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  setObjectName("SweepProgress");
  setWindowTitle(QStringLiteral("Iterações"));
  Count = new QLabel(this);
  Count->setObjectName("Count");
  Count->setTextFormat(Qt::PlainText);
  Bar = new QProgressBar(this);
  Bar->setObjectName("Bar");
  Bar->setTextVisible(false);
  auto* Stop = new QPushButton(QStringLiteral("Parar"), this);
  Stop->setObjectName("Parar");
  Stop->setDefault(true);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(Stop);
  Buttons->addStretch();
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Count);
  Layout->addWidget(Bar);
  Layout->addLayout(Buttons);
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  Count->setMinimumWidth(
      QFontMetrics(font()).horizontalAdvance(QStringLiteral("Iteração 2147483647 de 2147483647")));
  // Escape and the close box reject the dialog: both stop, as "Parar" does.
  connect(Stop, &QPushButton::clicked, this, &TSweepProgress::StopRequested);
  connect(this, &QDialog::rejected, this, &TSweepProgress::StopRequested);
}

void TSweepProgress::Show(qint32 SweepCount, qint32 MaxIterations)
{
  Count->setText(QStringLiteral("Iteração %1 de %2").arg(SweepCount).arg(MaxIterations));
  Bar->setRange(0, MaxIterations);
  Bar->setValue(SweepCount);
  if (!isVisible()) {
    adjustSize();
    const QWidget* Owner = parentWidget();
    if (const QScreen* Screen = ScreenOf(Owner))
      move(CentredFrameTopLeft(size(), FrameMargins(Owner), Screen->geometry()));
    show();
  }
}
