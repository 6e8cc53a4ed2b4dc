/*
 * Draws a message that wraps to the widget's width and can be selected and copied. Document holds
 * a copy of the text for layout, hit testing and the Selection cursor, while Message keeps the
 * original that is copied out. The mouse handlers move Selection and ask for a repaint, and
 * paintEvent draws from it. Measuring, hit testing and painting share one Document, so each goes
 * through LaidOut with the width it needs.
 */
#include "MessageText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "Platform.h"

TMessageText::TMessageText(const QString& Text, QWidget* Parent) : QWidget(Parent), Message(Text)
{
  InstallAccessibleRoles();
  // A screen reader reads the message as the label's name.
  setAccessibleName(Text);
  // Tab skips the message, but a click gives it the focus, which Ctrl+A needs to reach
  // keyPressEvent.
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
  // "a\r\nb" keeps four positions, with "b" at 3 in both Document and Message.
  for (QChar& Char : Shown)
    if (Char == u'\r' || Char == u'\n' || Char == QChar::ParagraphSeparator)
      Char = QChar::LineSeparator;
  Document.setPlainText(Shown);
  Selection = QTextCursor(&Document);
}

QTextDocument& TMessageText::LaidOut(int Width) const
{
  // Setting the width lays the text out again, so it is skipped where the width is unchanged; -1
  // means no wrapping.
  if (Document.textWidth() != Width)
    Document.setTextWidth(Width);
  return Document;
}

QSize TMessageText::sizeHint() const
{
  // Where a message box wraps its text: half the screen, at most 500 pixels.
  const QScreen* Screen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const int WrapWidth = std::min(Screen->availableGeometry().width() / 2, 500);
  // The unwrapped width is rounded up so that the longest line still fits: 320.4 gives 321. On a
  // screen 800 pixels wide the limit is 400, on one of 1920 it is 500.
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
    // Document does not follow the widget's font by itself, and the parent layout must ask for the
    // size again.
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
  // The document's layout paints with the Text colour, but this text stands on the window's
  // background.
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
  // A fuzzy hit gives the nearest position for a point outside the text, where an exact one would
  // give -1, so a drag may leave the widget.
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
  // A press soon after a double click is the third click and selects everything. With an interval
  // of 400 ms, one after 150 ms does so, and one after 600 ms places the cursor. The timer is read
  // before it is cleared, so a fourth press starts afresh.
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
  // After a double or triple click, a slight move of the mouse must not shrink the selection.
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
  // The cursor must stand in the word before WordUnderCursor can select it.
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
  // Document's offsets serve for Message as well: a selection from 4 to 9 takes five characters
  // from 4, with their original line breaks. With no selection the result is empty.
  return Message.mid(Selection.selectionStart(),
                     Selection.selectionEnd() - Selection.selectionStart());
}

void TMessageText::Copy() const
{
  QGuiApplication::clipboard()->setText(Selection.hasSelection() ? SelectedText() : Message);
}
