#include "Platform.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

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

QString AskText(const QString& Caption, const QString& Prompt, const QString& Default)
{
  QDialog Dialog(QApplication::activeWindow(),
                 Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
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
  auto* Cancel = new QPushButton(QStringLiteral("Cancel"), &Dialog);
  Cancel->setObjectName("Cancel");
  Cancel->setAutoDefault(false);
  Cancel->setGeometry(Layout.CancelLeft, ButtonTop, Layout.ButtonWidth, Layout.ButtonHeight);
  QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
  QObject::connect(Cancel, &QPushButton::clicked, &Dialog, &QDialog::reject);

  // Step 5: a fixed size, centred on the screen.
  Dialog.setFixedSize(Layout.ClientWidth, ButtonTop + Layout.ButtonHeight + 13);
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    QRect Frame(QPoint(0, 0), Dialog.size());
    Frame.moveCenter(Screen->geometry().center());
    Dialog.move(Frame.topLeft());
  }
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
  // A caret at the end moves along with what is inserted there.
  if (!Memo->textCursor().atEnd())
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

void ShowErrorBox(QWidget* Parent, const std::string& Message)
{
  QMessageBox Box(QMessageBox::Critical,
                  ApplicationTitle(QCoreApplication::applicationFilePath()),
                  QString::fromStdString(ErrorBoxText(Message)), QMessageBox::Ok,
                  Parent);
  Box.setObjectName("ErrorBox");
  // The message quotes the user's answer: never read it as markup.
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}
