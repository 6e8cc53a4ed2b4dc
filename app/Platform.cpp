#include "Platform.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDevice>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Errors.h"

#include <algorithm>
#include <cmath>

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
  // A screen reader names the edit box by the prompt, or by the caption
  // where the prompt is empty. The label is its buddy too, unless the
  // prompt has an "&", which a buddy would take for a mnemonic and hide.
  Edit->setAccessibleName(Prompt.isEmpty() ? Caption : Prompt);
  if (!Prompt.isEmpty() && !Prompt.contains(u'&'))
    PromptLabel->setBuddy(Edit);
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

TMessageText::TMessageText(const QString& Text, QWidget* Parent) : QWidget(Parent), Message(Text)
{
  InstallAccessibleRoles();
  // A screen reader reads the message as the label's name.
  setAccessibleName(Text);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::IBeamCursor);
  QSizePolicy Policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  Policy.setHeightForWidth(true);
  setSizePolicy(Policy);
  QTextOption Option;
  Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Document.setDefaultTextOption(Option);
  Document.setDocumentMargin(0);
  Document.setUndoRedoEnabled(false);
  Document.setDefaultFont(font());
  // One position of the document per character of Text, so that a
  // selection is a part of Text: a line break is shown as a line separator
  // (a paragraph break would take "\r\n" as one).
  QString Shown = Text;
  for (QChar& Char : Shown)
    if (Char == u'\r' || Char == u'\n' || Char == QChar::ParagraphSeparator)
      Char = QChar::LineSeparator;
  Document.setPlainText(Shown);
  Selection = QTextCursor(&Document);
}

QTextDocument& TMessageText::LaidOut(int Width) const
{
  if (Document.textWidth() != Width)
    Document.setTextWidth(Width);
  return Document;
}

QSize TMessageText::sizeHint() const
{
  // Where a message box wraps its text: half the screen, at most 500 pixels.
  const QScreen* Screen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const int WrapWidth = std::min(Screen->availableGeometry().width() / 2, 500);
  const int Width = std::min(int(std::ceil(LaidOut(-1).idealWidth())), WrapWidth);
  return {Width, heightForWidth(Width)};
}

int TMessageText::heightForWidth(int Width) const
{
  return int(std::ceil(LaidOut(Width).size().height()));
}

void TMessageText::changeEvent(QEvent* Event)
{
  if (Event->type() == QEvent::FontChange) {
    Document.setDefaultFont(font());
    updateGeometry();
  }
  QWidget::changeEvent(Event);
}

void TMessageText::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  QAbstractTextDocumentLayout::PaintContext Context;
  Context.palette = palette();
  Context.palette.setBrush(QPalette::Text, palette().brush(QPalette::WindowText));
  if (Selection.hasSelection()) {
    QAbstractTextDocumentLayout::Selection Selected;
    Selected.cursor = Selection;
    Selected.format.setBackground(palette().brush(QPalette::Highlight));
    Selected.format.setForeground(palette().brush(QPalette::HighlightedText));
    Context.selections.append(Selected);
  }
  LaidOut(width()).documentLayout()->draw(&Painter, Context);
}

int TMessageText::PositionAt(QPointF Point) const
{
  return LaidOut(width()).documentLayout()->hitTest(Point, Qt::FuzzyHit);
}

void TMessageText::SelectAll()
{
  Selection.select(QTextCursor::Document);
  update();
}

void TMessageText::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(Event);
    return;
  }
  DraggingChars =
      !TripleClick.isValid() || TripleClick.hasExpired(QApplication::doubleClickInterval());
  TripleClick.invalidate();
  if (DraggingChars)
    Selection.setPosition(PositionAt(Event->position()), Event->modifiers() & Qt::ShiftModifier
                                                             ? QTextCursor::KeepAnchor
                                                             : QTextCursor::MoveAnchor);
  else
    Selection.select(QTextCursor::Document);
  update();
}

void TMessageText::mouseMoveEvent(QMouseEvent* Event)
{
  if (!(Event->buttons() & Qt::LeftButton) || !DraggingChars)
    return;
  Selection.setPosition(PositionAt(Event->position()), QTextCursor::KeepAnchor);
  update();
}

void TMessageText::mouseReleaseEvent(QMouseEvent* Event)
{
  // Under X the selection is also the primary selection (a middle click
  // pastes it).
  QClipboard* Clipboard = QGuiApplication::clipboard();
  if (Event->button() == Qt::LeftButton && Selection.hasSelection() &&
      Clipboard->supportsSelection())
    Clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TMessageText::mouseDoubleClickEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton)
    return;
  Selection.setPosition(PositionAt(Event->position()));
  Selection.select(QTextCursor::WordUnderCursor);
  DraggingChars = false;
  TripleClick.start();
  update();
}

void TMessageText::keyPressEvent(QKeyEvent* Event)
{
  if (Event == QKeySequence::SelectAll)
    SelectAll();
  else
    Event->ignore();
}

void TMessageText::contextMenuEvent(QContextMenuEvent* Event)
{
  QMenu Menu(this);
  Menu.addAction(QStringLiteral("&Copy"), QKeySequence::Copy, this, &TMessageText::Copy);
  Menu.addAction(QStringLiteral("Select All"), QKeySequence::SelectAll, this,
                 &TMessageText::SelectAll);
  Menu.exec(Event->globalPos());
}

QString TMessageText::SelectedText() const
{
  return Message.mid(Selection.selectionStart(),
                     Selection.selectionEnd() - Selection.selectionStart());
}

void TMessageText::Copy() const
{
  QGuiApplication::clipboard()->setText(Selection.hasSelection() ? SelectedText() : Message);
}

TErrorBox::TErrorBox(QWidget* Owner, const QString& Caption, const QString& Text)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  InstallAccessibleRoles();
  setObjectName("ErrorBox");
  setWindowTitle(Caption);
  setModal(true);

  // The style's stop icon, at the size of a message box's icon.
  auto* Icon = new QLabel(this);
  Icon->setObjectName("Icon");
  const int IconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  Icon->setPixmap(style()
                      ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                      .pixmap(QSize(IconSize, IconSize), devicePixelRatio()));

  Message = new TMessageText(Text, this);
  Message->setObjectName("Message");

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  Buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
  QPushButton* Ok = Buttons->button(QDialogButtonBox::Ok);
  Ok->setDefault(true);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* Layout = new QGridLayout(this);
  Layout->addWidget(Icon, 0, 0, Qt::AlignTop);
  Layout->addItem(new QSpacerItem(7, 1, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 1);
  Layout->addWidget(Message, 0, 2, Qt::AlignVCenter);
  Layout->addWidget(Buttons, 1, 0, 1, 3);
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  Ok->setFocus();
}

void TErrorBox::keyPressEvent(QKeyEvent* Event)
{
  if (Event == QKeySequence::Copy)
    Message->Copy();
  else
    QDialog::keyPressEvent(Event);
}

void TErrorBox::showEvent(QShowEvent* Event)
{
  // A screen reader announces the box as it opens.
  QAccessibleEvent Alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&Alert);
  QDialog::showEvent(Event);
}

void ShowWriteError(QWidget* Parent, const QFileDevice& File)
{
  ShowErrorBox(Parent, "The file cannot be written: " + File.errorString().toStdString());
}

void ShowErrorBox(QWidget* Parent, const std::string& Message)
{
  // The message quotes the user's answer: it is shown as plain text.
  TErrorBox Box(Parent, ApplicationTitle(QCoreApplication::applicationFilePath()),
                QString::fromStdString(ErrorBoxText(Message)));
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
