#include "Platform.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

namespace {

QAccessibleInterface* AccessibleWindowPart(const QString& ClassName, QObject* Object)
{
  auto* Widget = qobject_cast<QWidget*>(Object);
  if (Widget == nullptr)
    return nullptr;
  // A plain widget is a filler to a screen reader: these say what they are.
  if (ClassName == QLatin1String("TForm1") || ClassName == QLatin1String("TConvergenceWindow") ||
      ClassName == QLatin1String("TWorkWindow"))
    return new QAccessibleWidget(Widget, QAccessible::Window);
  if (ClassName == QLatin1String("TChangeChart"))
    return new QAccessibleWidget(Widget, QAccessible::Chart);
  if (ClassName == QLatin1String("TErrorBox"))
    return new QAccessibleWidget(Widget, QAccessible::AlertMessage);
  if (ClassName == QLatin1String("TMessageText"))
    return new QAccessibleWidget(Widget, QAccessible::StaticText);
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles()
{
  static const bool Installed = [] {
    QAccessible::installFactory(AccessibleWindowPart);
    return true;
  }();
  Q_UNUSED(Installed);
}
