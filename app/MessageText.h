// The error box's message: a label's text that can be selected and copied.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

// A label's text, selectable with the mouse, that wraps at spaces and,
// where a word is too long for a line (a pasted answer), inside the word.
// What it shows, copies and gives a screen reader is exactly Text. It is
// as wide as Text on one line, up to the width at which a message box
// wraps its text; a double click selects a word, a triple click all.
class TMessageText : public QWidget {
  Q_OBJECT

public:
  TMessageText(const QString& Text, QWidget* Parent);

  QString Text() const { return Message; }
  // The part of Text selected, empty when nothing is.
  QString SelectedText() const;
  // Puts the selected part of the text, or all of it when nothing is
  // selected, on the clipboard.
  void Copy() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int Width) const override;

protected:
  void changeEvent(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

private:
  // The text laid out Width pixels wide (unwrapped when Width < 0).
  QTextDocument& LaidOut(int Width) const;
  int PositionAt(QPointF Point) const;
  void SelectAll();

  QString Message;
  mutable QTextDocument Document;
  QTextCursor Selection;
  // Started by a double click: a click before it expires is a triple click.
  QElapsedTimer TripleClick;
  // A drag with the button held moves the selection's end: after a single
  // click, not after a double or triple one.
  bool DraggingChars = false;
};
