// Where the window's dialogs go: centred on the screen that shows their
// owner, frame and all.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window's frame goes so that it is centred on Screen: the top-left
// corner of a frame around ClientSize with the decorations Frame.
QPoint CentredFrameTopLeft(QSize ClientSize, QMargins Frame, const QRect& Screen);

// Moves Window, not yet shown, so that its frame is centred on the screen
// of Owner (the primary screen without one). Window's own decorations are
// known only once it is shown: those of Owner stand in for them.
void CentreOnOwnersScreen(QWidget* Window, const QWidget* Owner);
